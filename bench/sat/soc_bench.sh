#!/bin/sh
# Sum of costs of solve --solver sat --objective makespan-soc (compact, in-process CaDiCaL,
# strict rule) against the sum of the robots' distances (soc_lb), on open 8x8 grids (4-16
# robots) and 16x16 grids (20 robots open, 30 robots with 10 % obstacles), seeds 1-3; each run
# bounded by 60 s and 2 GB. Usage: soc_bench.sh TOOL WORK_DIR [RULE]
TOOL=$1; WORK=$2; RULE=${3:-strict}
mkdir -p "$WORK" && cd "$WORK" || exit 1
run() { # name grid obstacles robots seed
    "$TOOL" generate --grid "$2" --obstacles "$3" --robots "$4" --seed "$5" -o "$1.inst" >/dev/null 2>&1
    start=$(date +%s.%N)
    out=$( (ulimit -v 2097152; timeout 70 "$TOOL" solve "$1.inst" --solver sat --rule "$RULE" --time-limit 60 \
        -o "$1.sol") 2>/dev/null)
    rc=$?
    end=$(date +%s.%N)
    ms=$(printf '%s\n' "$out" | grep '^optimal:' | sed 's/optimal: //')
    socp=$(printf '%s\n' "$out" | grep '^sum of costs:' | sed 's/sum of costs: //; s/ at that makespan//')
    soc=$(printf '%s\n' "$out" | grep '^soc:' | head -1 | awk '{print $2}')
    lb=$(printf '%s\n' "$out" | grep '^soc_lb:' | head -1 | awk '{print $2}')
    ratio=$(echo "scale=3; $soc / $lb" | bc 2>/dev/null)
    printf '| %s | %s | rc %d | %.1f s | %s | %s | %s | %s | %s |\n' "$1" "$RULE" "$rc" "$(echo "$end - $start" | bc)" \
        "$ms" "$socp" "$soc" "$lb" "$ratio"
}
for seed in 1 2 3; do
    for n in 4 8 12 16; do run g8-$n-$seed 8x8 0 $n $seed; done
    run g16-20-$seed 16x16 0 20 $seed
    run g16o-30-$seed 16x16 10 30 $seed
done
