#!/usr/bin/env bash
# Takes the list screens' figures for bench/README.md, before and after, in
# one run: builds list_screens_bench in a release build of its own twice,
# once from this tree and once from a commit before the lists were built
# lazily (in a temporary worktree, with this tree's benchmark source put in),
# runs both one after the other on the same cores and prints one table.
#
#   bench/list_figures.sh [--base <commit>] [--limit <seconds>] [--cores <list>]
#
# --base     the tree of the old screens (default ac5aacb, main just before the
#            shared lazy list landed)
# --limit    how long a case may take before it counts as not done (120 s)
# --cores    the cores both runs are pinned to (taskset -c; default 2-7)
#
# Builds go to build-bench (this tree) and $HC_OLD_TREE/build-bench (default
# /tmp/hc-list-base); the JSON of both runs and the table to
# build-bench/list-figures/<date and time>.
set -euo pipefail
cd "$(dirname "$0")/.."

base=ac5aacb
limit=120
cores=2-7
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

jobs=${HC_BENCH_JOBS:-6}
old=${HC_OLD_TREE:-/tmp/hc-list-base}
if [ ! -d "$old/.git" ] && [ ! -f "$old/.git" ]; then
  git worktree add --detach "$old" "$base" >/dev/null
fi
git -C "$old" checkout --quiet --detach "$base"
cp bench/list_screens_bench.cpp "$old/bench/"
if ! grep -q list_screens_bench "$old/bench/CMakeLists.txt"; then
  sed -n '/^# Four list screens/,$p' bench/CMakeLists.txt >>"$old/bench/CMakeLists.txt"
fi

for tree in . "$old"; do
  cmake -S "$tree" -B "$tree/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DHC_BUILD_BENCH=ON -DHC_BUILD_TESTS=OFF >/dev/null
  taskset -c "$cores" ninja -C "$tree/build-bench" -j "$jobs" list_screens_bench >/dev/null
done

out=build-bench/list-figures/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)" | tee "$out/load.txt"
for side in old new; do
  tree=.
  [ "$side" = old ] && tree=$old
  echo "running the $side screens..." >&2
  taskset -c "$cores" "$tree/build-bench/bench/list_screens_bench" --limit="$limit" \
    --benchmark_out="$out/$side.json" --benchmark_out_format=json >"$out/$side.txt" 2>"$out/$side.log"
done
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/load.txt"

python3 - "$out/old.json" "$out/new.json" <<'PY' | tee "$out/table.md"
import json, sys

def load(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    return {b["name"]: b for b in runs}

old, new = load(sys.argv[1]), load(sys.argv[2])

def cell(b, key, unit):
    if b is None:
        return "-"
    if b.get("error_occurred"):
        return "not done (" + b.get("error_message", "") + ")"
    value = b.get(key)
    if value is None or value < 0:
        return "-"
    return f"{value:,.0f} {unit}" if value >= 100 else f"{value:,.1f} {unit}"

print("| screen | rows | first paint before | after | scroll (drag) before | after "
      "| scroll (a view at a time) before | after | memory added before | after |")
print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
for name in new:
    _, screen, rows = name.split("/")[:3]
    o, n = old.get(name), new[name]
    print(f"| {screen} | {int(rows):,} | {cell(o, 'first_paint_ms', 'ms')} | {cell(n, 'first_paint_ms', 'ms')} "
          f"| {cell(o, 'scroll_ms', 'ms')} | {cell(n, 'scroll_ms', 'ms')} "
          f"| {cell(o, 'page_scroll_ms', 'ms')} | {cell(n, 'page_scroll_ms', 'ms')} "
          f"| {cell(o, 'added_MiB', 'MiB')} | {cell(n, 'added_MiB', 'MiB')} |")
PY
