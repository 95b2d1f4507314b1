#!/usr/bin/env bash
# Times the interpreter workloads of Interpreter_Workloads.h in Encore (the
# Interpreter_Bench program, CPU time per run) and the same work in Lua 5.4
# (interpreter_workloads.lua, best CPU time of several runs), side by side,
# and prints a Markdown table with the ratio of the two.
#
# Usage: bench/compare_lua.sh [BUILD_DIR]   (default: build-bench, configured
#        with -DCMAKE_BUILD_TYPE=Release -DENCORE_BENCH=ON)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build-bench}"
bench="$build/bench/Interpreter_Bench"
[ -x "$bench" ] || { echo "no $bench: build the Interpreter_Bench target first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$bench" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null >"$tmp/encore.csv"
lua5.4 "$here/interpreter_workloads.lua" 5 >"$tmp/lua.txt"

echo "| workload | Encore (ms) | Lua 5.4 (ms) | Encore / Lua |"
echo "|---|---|---|---|"
awk -F'\t' 'NR == FNR { lua[$1] = $2; next }
  FNR > 1 {
    n = split($0, f, ",")
    name = f[1]; gsub(/"/, "", name)
    if (!(name in lua)) next
    cpu = f[4]; unit = f[5]; gsub(/"/, "", unit)
    if (unit == "ns") cpu /= 1e6; else if (unit == "us") cpu /= 1e3; else if (unit == "s") cpu *= 1e3
    printf "| %s | %.1f | %.1f | %.1fx |\n", name, cpu, lua[name], cpu / lua[name]
  }' "$tmp/lua.txt" "$tmp/encore.csv"
