#!/bin/sh
# Proved optimal makespans of solve --solver sat (compact encoding, in-process CaDiCaL) on the
# MovingAI 32x32 maps and random 16x16 grids, both rules, each run bounded by 60 s and 2 GB.
# Usage: optimal_bench.sh TOOL MOVINGAI_DIR WORK_DIR [OBJECTIVE [RULES]]; one line per run.
TOOL=$1; MAI=$2; WORK=$3; OBJECTIVE=${4:-makespan}; RULES=${5:-strict standard}
mkdir -p "$WORK" && cd "$WORK" || exit 1
run() { # name instance rule
    start=$(date +%s.%N)
    out=$( (ulimit -v 2097152; timeout 70 "$TOOL" solve "$2" --solver sat --rule "$3" --objective "$OBJECTIVE" \
        --time-limit 60 -o "$1.$3.sol") 2>/dev/null)
    rc=$?
    end=$(date +%s.%N)
    line=$(printf '%s\n' "$out" | grep '^optimal:')
    soc=$(printf '%s\n' "$out" | grep '^soc:' | head -1)
    soclb=$(printf '%s\n' "$out" | grep '^soc_lb:' | head -1)
    printf '%-24s %-8s rc=%d %6.1f s  %s  %s %s\n' "$1" "$3" "$rc" "$(echo "$end - $start" | bc)" "$line" "$soc" "$soclb"
}
for map in random-32-32-10 room-32-32-4 maze-32-32-2; do
    for n in 10 20 30 40 50; do
        "$TOOL" import "$MAI/$map.map" "$MAI/$map-gen-1.scen" --agents $n -o "$map-$n.inst" >/dev/null 2>&1
    done
done
for seed in 1 2 3; do
    "$TOOL" generate --grid 16x16 --obstacles 10 --robots 30 --seed $seed -o grid16-$seed.inst >/dev/null 2>&1
done
for rule in $RULES; do
    for f in grid16-1 grid16-2 grid16-3; do run $f $f.inst $rule; done
    for map in random-32-32-10 room-32-32-4 maze-32-32-2; do
        for n in 10 20 30 40 50; do run $map-$n $map-$n.inst $rule; done
    done
done
