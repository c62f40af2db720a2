#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs the path a multi-agent path finding
# user takes with varno-tool, all in build/demo/: the shipped MovingAI map and scenario
# imported at 100 agents, planned by LaCAM, improved through CaDiCaL in process for a bounded time,
# verified, exported for the common MAPF visualiser and rendered to SVG; then a tiny
# benchmark suite (three solvers, four agent counts) through bench, and its charts.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build

tool=./build/tools/varno-tool/varno-tool
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
step() {
  echo
  echo "\$ varno-tool $*"
  "$tool" "$@"
}
figure() { sed -n "s/^$1: //p" "$2" | head -n 1; }

step import examples/random-32-32-10.map examples/random-32-32-10-gen-1.scen --agents 100 -o "$demo/mapf.inst"
step solve "$demo/mapf.inst" --solver lacam --time-limit 20 -o "$demo/lacam.sol" --json "$demo/solve.json" |
  tee "$demo/solve.txt"
# A bounded pass: it writes the best valid plan it has when the time is up.
step --quiet compress "$demo/mapf.inst" "$demo/lacam.sol" --method improve --threads 4 --timeout 10 \
  -o "$demo/short.sol" --json "$demo/compress.json" | tee "$demo/compress.txt"
step verify "$demo/mapf.inst" "$demo/short.sol"
step export "$demo/mapf.inst" "$demo/short.sol" --format visualizer --map-file random-32-32-10.map \
  -o "$demo/plan.vis"
step render "$demo/mapf.inst" "$demo/short.sol" -o "$demo/plan.svg"
step bench examples/suite.json -o "$demo/results.csv" --jobs 2
step plot "$demo/results.csv" -o "$demo/charts"

echo
echo "makespan (lower bound):   $(figure makespan "$demo/solve.txt") ($(figure makespan_lb "$demo/solve.txt"))"
echo "sum of costs (bound):     $(figure soc "$demo/solve.txt") ($(figure soc_lb "$demo/solve.txt"))"
echo "after compress:           makespan $(figure makespan "$demo/compress.txt" | sed 's/.*-> //')"
echo "visualiser file:          $demo/plan.vis"
echo "animation:                $demo/plan.svg"
echo "benchmark table, charts:  $demo/results.csv, $demo/charts/"
