#!/usr/bin/env bash
# Runs a file of job lines (one shell command a line, as "varno-tool bench SUITE --emit-jobs
# JOBS.txt --results-dir DIR" writes it) as Slurm job arrays:
#
#   scripts/slurm-array.sh JOBS.txt [SBATCH OPTION …]
#
# The lines are cut into chunks of at most CHUNK lines (default 1000, below Slurm's default
# MaxArraySize of 1001) in JOBS.txt.chunks/; each chunk is one array whose task K runs line
# K + 1 of its chunk. The options go to every sbatch call (e.g. --time=10, --partition=…);
# --wait submits every array first and then returns when all of them have ended, with status 1
# unless every task ran and succeeded. THROTTLE=K
# runs at most K tasks of an array at once. Task output goes to JOBS.txt.chunks/slurm-%A_%a.out unless an --output is given.
# Prints one line per array: the chunk and its job id. Collect the rows afterwards with
# "varno-tool bench --collect DIR -o RESULTS.csv".
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 JOBS.txt [SBATCH OPTION ...]" >&2
  exit 1
fi
jobs=$1
shift
chunk=${CHUNK:-1000}
case "$chunk" in '' | *[!0-9]* | 0) echo "$0: CHUNK must be a positive number" >&2; exit 1 ;; esac
if [ "$chunk" -gt 1000 ]; then
  echo "$0: CHUNK above 1000 exceeds the default MaxArraySize" >&2
  exit 1
fi
throttle=""
if [ -n "${THROTTLE:-}" ]; then
  case "$THROTTLE" in *[!0-9]* | 0) echo "$0: THROTTLE must be a positive number" >&2; exit 1 ;; esac
  throttle="%$THROTTLE"
fi
[ -f "$jobs" ] || { echo "$0: no job file '$jobs'" >&2; exit 1; }
command -v sbatch >/dev/null || { echo "$0: sbatch is missing" >&2; exit 1; }

jobs=$(cd "$(dirname "$jobs")" && pwd)/$(basename "$jobs")
chunks="$jobs.chunks"
rm -rf -- "$chunks"
mkdir -p "$chunks"
# Blank lines would make tasks that do nothing.
grep -v '^[[:space:]]*$' "$jobs" | split -l "$chunk" -d -a 4 - "$chunks/chunk-" || true

# The task script reads its own line: the command text never passes through sbatch. It leaves
# its exit status in status/, so that --wait can tell whether every task ran and succeeded.
mkdir -p "$chunks/status"
cat >"$chunks/task.sh" <<'TASK'
#!/usr/bin/env bash
set -uo pipefail
line=$(sed -n "$((SLURM_ARRAY_TASK_ID + 1))p" "$1") || exit 1
bash -c "$line"
status=$?
echo "$status" >"$2/$(basename "$1").$SLURM_ARRAY_TASK_ID"
exit "$status"
TASK
chmod +x "$chunks/task.sh"

# Slurm expands % in file name patterns: a % of the path itself is written %%.
output=(--output="${chunks//%/%%}/slurm-%A_%a.out")
options=()
wait=0
for option in "$@"; do
  case "$option" in
    -o | -o* | --output | --output=*) output=() ;;
  esac
  # --wait is kept for the end: the arrays are submitted at once, then one waits for all.
  case "$option" in
    -W | --wait) wait=1 ;;
    *) options+=("$option") ;;
  esac
done

ids=()
total=0
for file in "$chunks"/chunk-*; do
  [ -e "$file" ] || continue
  lines=$(wc -l <"$file")
  [ "$lines" -gt 0 ] || continue
  id=$(sbatch --parsable --job-name=varno-bench --array="0-$((lines - 1))$throttle" "${output[@]}" \
    ${options[@]+"${options[@]}"} "$chunks/task.sh" "$file" "$chunks/status")
  id=${id%%;*}
  echo "$(basename "$file"): $lines tasks, job $id"
  total=$((total + lines))
  ids+=("$id")
done
if [ ${#ids[@]} -eq 0 ]; then
  echo "$0: '$jobs' holds no job lines" >&2
  exit 1
fi
if [ "$wait" -eq 1 ]; then
  # A job that runs once every array has ended, whatever their tasks' results.
  dependency=afterany$(printf ':%s' "${ids[@]}")
  sbatch --wait --quiet --job-name=varno-bench-wait --dependency="$dependency" --output=/dev/null \
    ${options[@]+"${options[@]}"} --wrap true
  # A task that never started (its output could not be opened, the node failed) leaves no status.
  done_ok=$(cat "$chunks"/status/* 2>/dev/null | grep -c '^0$' || true)
  if [ "$done_ok" -ne "$total" ]; then
    echo "$0: $((total - done_ok)) of $total tasks failed or did not run; their output is in $chunks/" >&2
    exit 1
  fi
fi
