#!/usr/bin/env bash
# CI: a one-node Slurm cluster (scripts/slurm-local.sh) runs a small benchmark suite as a job
# array from "bench --emit-jobs"; the collected rows must equal those of a local "bench" run,
# the measured columns (runtime_s, peak_rss_mb) aside. Every daemon is stopped on the way
# out, whatever happened. Needs root and the build in build/ (or VARNO_TOOL).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tool=${VARNO_TOOL:-$root/build/tools/varno-tool/varno-tool}
[ -x "$tool" ] || { echo "ci-slurm: no varno-tool at $tool (build first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varno-ci-slurm-XXXXXX")
# The munge user must reach the cluster's socket below it.
chmod 0755 "$work"
cluster=$work/cluster
cleanup() {
  "$root/scripts/slurm-local.sh" stop "$cluster" || true
  rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A directory name that would run code through the documented eval, or break slurm.conf, is
# refused before anything starts.
for bad in 'c$(touch PWNS)' 'with space'; do
  if (cd "$work" && "$root/scripts/slurm-local.sh" start "$bad" 2>/dev/null); then
    echo "ci-slurm: slurm-local.sh started a cluster in $(printf %q "$bad")" >&2
    exit 1
  fi
  if [ -e "$work/PWNS" ] || [ -e "$work/$bad" ]; then
    echo "ci-slurm: slurm-local.sh acted on $(printf %q "$bad")" >&2
    exit 1
  fi
done

since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
start=$(date +%s.%N)
environment=$("$root/scripts/slurm-local.sh" start "$cluster")
eval "$environment"
echo "ci-slurm: node idle after $(since "$start") s"

# 4 agent counts x 3 solvers: 12 tasks.
cat >"$work/suite.json" <<SUITE
{
  "maps": [{"map": "$root/examples/random-32-32-10.map", "scen": ["$root/examples/random-32-32-10-gen-1.scen"]}],
  "agents": [4, 8, 12, 16],
  "time_limit": 20,
  "solvers": ["whca", "hca", {"name": "whca", "options": ["--window", "8"], "label": "whca-8"}]
}
SUITE

"$tool" --quiet bench "$work/suite.json" -o "$work/local.csv" --jobs 2 >/dev/null
# A % in the jobs path is no file name pattern for Slurm.
jobs_dir="$work/jobs%1"
mkdir -p "$jobs_dir"
"$tool" --quiet bench "$work/suite.json" --emit-jobs "$jobs_dir/jobs.txt" --results-dir "$work/rows" >/dev/null
array_start=$(date +%s.%N)
"$root/scripts/slurm-array.sh" "$jobs_dir/jobs.txt" --wait --time=5
echo "ci-slurm: array of $(wc -l <"$jobs_dir/jobs.txt") tasks done in $(since "$array_start") s"

# --wait reports a failed task.
printf 'true\nfalse\n' >"$work/failing.txt"
if "$root/scripts/slurm-array.sh" "$work/failing.txt" --wait --time=5 >/dev/null 2>"$work/failing.err"; then
  echo "ci-slurm: an array with a failing task ended with status 0" >&2
  exit 1
fi
grep -q '1 of 2 tasks failed' "$work/failing.err" || { cat "$work/failing.err" >&2; exit 1; }
"$tool" --quiet bench --collect "$work/rows" -o "$work/slurm.csv" >/dev/null

python3 - "$work/local.csv" "$work/slurm.csv" <<'PY'
import csv, sys
def rows(path):
    with open(path, newline="") as f:
        table = list(csv.DictReader(f))
    return sorted(tuple(v for k, v in r.items() if k not in ("runtime_s", "peak_rss_mb")) for r in table)
local, slurm = rows(sys.argv[1]), rows(sys.argv[2])
if local != slurm or not local:
    print("ci-slurm: the Slurm rows differ from the local rows", file=sys.stderr)
    for r in sorted(set(local) ^ set(slurm)):
        print("  ", r, file=sys.stderr)
    sys.exit(1)
print(f"ci-slurm: {len(local)} rows, the same from Slurm as from a local run")
PY
echo "ci-slurm: whole cycle $(since "$start") s"
