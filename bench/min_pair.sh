#!/usr/bin/env bash
# Times the in-process interpreter workloads of one or more Interpreter_Bench
# programs (say, the builds before and after a change) and of
# interpreter_workloads.lua, in turn, ROUNDS times, and prints for each
# workload the least CPU time of each (ms) and its ratio to Lua's. On a busy
# machine the least of several interleaved runs is the figure other load
# disturbs least; the load average is printed at the start and the end.
#
# Every run is on one processor (the first this script may use, or CPU from
# the environment), as in compare_lua.sh: the processors of a shared virtual
# machine can run at quite different speeds at the same moment.
#
# Usage: [CPU=n] bench/min_pair.sh ROUNDS BENCH_PROGRAM...
#   e.g. bench/min_pair.sh 8 /tmp/before/Interpreter_Bench build-bench/bench/Interpreter_Bench
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rounds="${1:?rounds}"
shift
[ "$#" -ge 1 ] || { echo "give at least one Interpreter_Bench program" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }
command -v taskset >/dev/null || { echo "taskset (util-linux) is not installed" >&2; exit 1; }
cpu="${CPU:-$(taskset -cp $$ | sed 's/.*: //; s/[,-].*//')}"
echo "load average: $(cut -d' ' -f1 /proc/loadavg) at the start; processor $cpu"
for ((r = 0; r < rounds; ++r)); do
  for i in $(seq "$#"); do
    taskset -c "$cpu" "${!i}" --benchmark_filter='^[a-z_0-9]+$' --benchmark_min_time=0.2 --benchmark_format=csv \
      2>/dev/null | awk -F, -v b="$i" 'NR > 1 {
        gsub(/"/, "", $1); gsub(/"/, "", $5)
        m = $5 == "ns" ? 1e-6 : $5 == "us" ? 1e-3 : $5 == "s" ? 1e3 : 1
        print b, $1, $4 * m }'
  done
  taskset -c "$cpu" lua5.4 "$here/interpreter_workloads.lua" 3 | awk '{ print "lua", $1, $2 }'
done | awk -v n="$#" '
  { key = $1 SUBSEP $2; if (!(key in best) || $3 < best[key]) best[key] = $3
    if (!($2 in seen)) { seen[$2] = 1; order[++count] = $2 } }
  END {
    printf "| workload |"; for (b = 1; b <= n; ++b) printf " program %d (ms) | / Lua |", b
    print " Lua 5.4 (ms) |"
    printf "|---|"; for (b = 1; b <= n; ++b) printf "---|---|"; print "---|"
    for (i = 1; i <= count; ++i) {
      w = order[i]; lua = best["lua" SUBSEP w]; if (lua == "") continue
      printf "| %s |", w
      for (b = 1; b <= n; ++b) printf " %.2f | %.2fx |", best[b SUBSEP w], best[b SUBSEP w] / lua
      printf " %.2f |\n", lua
    }
  }'
echo "load average: $(cut -d' ' -f1 /proc/loadavg) at the end"
