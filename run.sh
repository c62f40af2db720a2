#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs the demonstration of varno-tool: a
# random 12x12 grid with 10 % obstacles and 16 robots (fixed seed), planned by WHCA*, shortened
# by deflation on 4 threads through minisat, verified and rendered to build/demo/plan.svg.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh build

tool=./build/tools/varno-tool/varno-tool
demo=build/demo
mkdir -p "$demo"
step() {
  echo
  echo "\$ varno-tool $*"
  "$tool" "$@"
}
figure() { sed -n "s/^$1: //p" "$2" | head -n 1; }

step generate --grid 12x12 --obstacles 10 --robots 16 --seed 9 -o "$demo/grid.inst"
step solve "$demo/grid.inst" --solver whca --window 16 -o "$demo/whca.sol" | tee "$demo/solve.txt"
step --quiet compress "$demo/grid.inst" "$demo/whca.sol" --method deflate --threads 4 --sat-solver minisat \
  --encoding heuristic-differential --max-makespan 3 -o "$demo/deflated.sol" | tee "$demo/compress.txt"
step verify "$demo/grid.inst" "$demo/deflated.sol"
step render "$demo/grid.inst" "$demo/deflated.sol" -o "$demo/plan.svg"

echo
echo "makespan before: $(figure makespan "$demo/solve.txt")"
echo "makespan after:  $(figure makespan "$demo/compress.txt" | sed 's/.*-> //')"
echo "animation:       $demo/plan.svg"
