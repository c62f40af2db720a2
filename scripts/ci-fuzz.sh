#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time from its seed corpus in fuzz/corpus/<target>/. Fails when any
# target reports a finding: a crash, a sanitizer report, a broken promise of a reader, an input
# that runs longer than FUZZ_TIMEOUT seconds, or memory above FUZZ_RSS_MB.
#
#   scripts/ci-fuzz.sh                    every target, FUZZ_SECONDS each
#   scripts/ci-fuzz.sh graph console      only these
#
# Environment (all optional):
#   FUZZ_SECONDS   time per target in seconds (default 60)
#   FUZZ_PARALLEL  targets run at the same time (default 2)
#   FUZZ_TIMEOUT   longest time one input may take, in seconds (default 10)
#   FUZZ_RSS_MB    memory limit of one target in MB (default 2048)
#   FUZZ_BUILD     build directory (default build-fuzz-ci)
#   FUZZ_JOBS      parallel compile jobs (default: the number of cores)
#   FUZZ_OUT       where logs, grown corpora and crash inputs go (default $FUZZ_BUILD/runs)
#
# The committed corpus is only read; what a run adds stays under FUZZ_OUT. A crash input is
# written to FUZZ_OUT/<target>-crash-… and can be replayed with: $FUZZ_BUILD/fuzz_<target> FILE
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${FUZZ_SECONDS:-60}
parallel=${FUZZ_PARALLEL:-2}
timeout=${FUZZ_TIMEOUT:-10}
rss_mb=${FUZZ_RSS_MB:-2048}
build=${FUZZ_BUILD:-build-fuzz-ci}
case $build in /*) ;; *) build=$root/$build ;; esac
out=${FUZZ_OUT:-$build/runs}
case $out in /*) ;; *) out=$root/$out ;; esac

cxx=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
cc=${FUZZ_CC:-$(command -v clang || command -v clang-14 || true)}
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "ci-fuzz: clang is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" >/dev/null
cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz_targets.txt"
fi

rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# run_target NAME: one bounded run; its exit status is the fuzzer's.
run_target() {
  local name=$1
  local work=$out/$name
  mkdir -p "$work"
  "$build/fuzz_$name" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_mb" \
    -print_final_stats=1 -artifact_prefix="$out/$name-" \
    "$work" "$root/fuzz/corpus/$name" >"$out/$name.log" 2>&1
}

declare -A names=()
running=0
failed=()
# wait_one: waits for any running target and records it when it failed.
wait_one() {
  local pid status=0
  wait -n -p pid || status=$?
  if [ "$status" -ne 0 ]; then
    failed+=("${names[$pid]}")
  fi
  running=$((running - 1))
}

for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz_$name" ]; then
    echo "ci-fuzz: no target $name" >&2
    failed+=("$name")
    continue
  fi
  while [ "$running" -ge "$parallel" ]; do wait_one; done
  run_target "$name" &
  names[$!]=$name
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do wait_one; done

for name in "${targets[@]}"; do
  [ -f "$out/$name.log" ] || continue
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log" | tail -1)
  echo "fuzz $name: ${runs:-?} inputs in ${seconds}s"
done
if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "== fuzz $name FAILED; the end of its log ($out/$name.log):"
    tail -n 40 "$out/$name.log" 2>/dev/null || true
    ls "$out/$name-"* 2>/dev/null || true
  done
  echo "ci-fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
echo "ci-fuzz: all ${#targets[@]} targets ran clean"
