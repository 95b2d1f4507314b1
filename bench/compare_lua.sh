#!/usr/bin/env bash
# Times the interpreter workloads of Interpreter_Workloads.h in Encore (the
# Interpreter_Bench program: CPU time per run in process, and CPU time of a
# whole headless game running the workload many times, less that of an empty
# game, divided by the number of runs)
# and the same work in Lua 5.4 (interpreter_workloads.lua), side by side, and
# prints a Markdown table with the ratios of the in-process time and of the
# whole-game time to Lua's, and the machine's load average at the start and
# the end of the measure.
#
# Every side is given the same statistic, the least of REPEATS runs, and the
# runs are interleaved workload by workload (Encore in process, Lua, Encore
# as a whole game, in turn), so that both sides meet the same state of a
# shared machine; the least of several runs is the figure that other load
# disturbs least. Lua's run is the best of three in one process, so that its
# memory is as warm as Encore's is in process. A whole game's figure is the
# least play of the workload's game less the least play of the empty game.
#
# Both sides run on one processor (the first this script may use, or CPU
# from the environment): the processors of a shared virtual machine can run
# at quite different speeds at the same moment (1.6 to 1.9 times apart
# here), and a pair split across two of them compares the processors rather
# than the interpreters.
#
# Usage: [CPU=n] bench/compare_lua.sh [BUILD_DIR] [REPEATS]   (default:
#        build-bench, configured with -DCMAKE_BUILD_TYPE=Release
#        -DENCORE_BENCH=ON; 5)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-bench}"
repeats="${2:-5}"
bench="$build/bench/Interpreter_Bench"
[ -x "$bench" ] || { echo "no $bench: build the Interpreter_Bench target first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }

command -v taskset >/dev/null || { echo "taskset (util-linux) is not installed" >&2; exit 1; }
cpu="${CPU:-$(taskset -cp $$ | sed 's/.*: //; s/[,-].*//')}"

load_before="$(cut -d' ' -f1 /proc/loadavg)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
names="$(lua5.4 "$here/interpreter_workloads.lua" 0 | cut -f1)"
encore() { taskset -c "$cpu" "$bench" --benchmark_format=csv --benchmark_min_time=0.1 --benchmark_filter="$1" 2>/dev/null; }
for ((r = 0; r < repeats; ++r)); do
  for name in $names; do
    encore "^$name\$" >>"$tmp/encore.csv"
    taskset -c "$cpu" lua5.4 "$here/interpreter_workloads.lua" 3 "$name" >>"$tmp/lua.txt"
    encore "^game/$name/" >>"$tmp/encore.csv"
  done
  encore '^game/empty/' >>"$tmp/encore.csv"
done

echo "load average: $load_before at the start, $(cut -d' ' -f1 /proc/loadavg) at the end; processor $cpu"
echo
echo "| workload | Encore (ms) | Encore, whole game (ms) | Lua 5.4 (ms) | Encore / Lua | whole game / Lua |"
echo "|---|---|---|---|---|---|"
awk -F'\t' 'function ms(t, unit) {
    if (unit == "ns") return t / 1e6; if (unit == "us") return t / 1e3; if (unit == "s") return t * 1e3
    return t
  }
  NR == FNR {
    if (!($1 in lua)) order[++count] = $1
    if (!($1 in lua) || $2 < lua[$1]) lua[$1] = $2
    next
  }
  !/^name,/ {
    split($0, f, ",")
    name = f[1]; gsub(/"/, "", name)
    if (name ~ /_(mean|median|stddev|cv)$/) next  # aggregates: only the runs count
    sub(/\/(real|manual)_time$/, "", name)
    unit = f[5]; gsub(/"/, "", unit)
    if (name ~ /^game\//) {  # game/<name>/<runs>: the least play
      n = split(name, part, "/"); t = ms(f[3], unit); runs[part[2]] = n > 2 ? part[3] : 1
      if (!(part[2] in game) || t < game[part[2]]) game[part[2]] = t
    }
    else { t = ms(f[4], unit); if (!(name in cpu) || t < cpu[name]) cpu[name] = t }
  }
  END {
    for (i = 1; i <= count; ++i) {
      name = order[i]
      whole = "-"; whole_ratio = "-"
      if (name in game) {
        net = (game[name] - game["empty"]) / runs[name]
        whole = sprintf("%.2f", net); whole_ratio = sprintf("%.2fx", net / lua[name])
      }
      printf "| %s | %.2f | %s | %.2f | %.2fx | %s |\n", name, cpu[name], whole, lua[name], cpu[name] / lua[name], whole_ratio
    }
  }' "$tmp/lua.txt" "$tmp/encore.csv"
