#!/usr/bin/env bash
# What running a study costs beyond the solving: one suite of tiny runs (the shipped map,
# 30 runs of 2-10 agents) measured side by side in one go as
#   - the bare commands (import + solve, one after another, from a shell loop),
#   - bench --jobs 1 and --jobs 2,
#   - job lines through GNU parallel -j 2 and collect,
#   - job lines as a Slurm array on the one-node test cluster (root only; skipped otherwise),
# printing wall-clock seconds and the ratio to the bare commands. Run by hand:
#   bench/experiments/batch_runs.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
tool=$root/${1:-build}/tools/varno-tool/varno-tool
[ -x "$tool" ] || { echo "no varno-tool at $tool (build first)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/varno-batch-XXXXXX")
chmod 0755 "$work"
cluster=$work/cluster
trap '"$root/scripts/slurm-local.sh" stop "$cluster" >/dev/null 2>&1 || true; rm -rf -- "$work"' EXIT

map=$root/examples/random-32-32-10.map
scen=$root/examples/random-32-32-10-gen-1.scen
cat >"$work/suite.json" <<SUITE
{"maps": [{"map": "$map", "scen": ["$scen"]}], "agents": [2, 4, 6, 8, 10], "seeds": [0, 1],
 "time_limit": 20, "solvers": ["whca", "hca", "lacam"]}
SUITE
now() { date +%s.%N; }
declare -a names times

start=$(now)
for seed in 0 1; do
  for agents in 2 4 6 8 10; do
    for solver in whca hca lacam; do
      "$tool" --quiet import "$map" "$scen" --agents "$agents" -o "$work/i.inst" >/dev/null
      "$tool" --quiet solve "$work/i.inst" --solver "$solver" -o "$work/i.sol" >/dev/null
    done
  done
done
names+=("bare import + solve, sequential"); times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")

for jobs in 1 2; do
  rm -f "$work/local.csv"
  start=$(now)
  "$tool" --quiet bench "$work/suite.json" -o "$work/local.csv" --jobs "$jobs" >/dev/null
  names+=("bench --jobs $jobs"); times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
done

start=$(now)
"$tool" --quiet bench "$work/suite.json" --emit-jobs "$work/jobs.txt" --results-dir "$work/rows" >/dev/null
parallel --will-cite -j 2 <"$work/jobs.txt"
"$tool" --quiet bench --collect "$work/rows" -o "$work/parallel.csv" >/dev/null
names+=("emit + GNU parallel -j 2 + collect"); times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")

if [ "$(id -u)" -eq 0 ] && command -v slurmctld >/dev/null; then
  start=$(now)
  environment=$("$root/scripts/slurm-local.sh" start "$cluster")
  eval "$environment"
  names+=("Slurm: one-node cluster up (node idle)"); times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
  rm -rf "$work/rows"
  start=$(now)
  "$tool" --quiet bench "$work/suite.json" --emit-jobs "$work/jobs.txt" --results-dir "$work/rows" >/dev/null
  "$root/scripts/slurm-array.sh" "$work/jobs.txt" --wait >/dev/null
  "$tool" --quiet bench --collect "$work/rows" -o "$work/slurm.csv" >/dev/null
  names+=("emit + Slurm array (30 tasks) + collect"); times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
  start=$(now)
  "$root/scripts/slurm-local.sh" stop "$cluster"
  names+=("Slurm: cluster stopped"); times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")
fi

printf "| %-42s | %9s | %8s |\n" "30 runs" "seconds" "ratio"
printf "|%s|%s|%s|\n" "--------------------------------------------" "-----------" "----------"
for k in "${!names[@]}"; do
  awk -v n="${names[$k]}" -v t="${times[$k]}" -v b="${times[0]}" \
    'BEGIN { printf "| %-42s | %9.2f | %8.2f |\n", n, t, t / b }'
done
