#!/usr/bin/env bash
# Takes the box store's figures for bench/README.md: builds store_bench in a
# release build of its own, runs it five times in a row (three repetitions
# each, in random order; HC_FIGURE_RUNS sets another number), pinned to the
# processors of HC_BENCH_CPUS (default 2-7, through taskset), and turns each
# run into its own tables with bench/ratios.py.
#
#   bench/take_figures.sh                 tables to standard output (and the folder below)
#   bench/take_figures.sh --write-readme  the same, also put into bench/README.md
#   bench/take_figures.sh --force         run although the machine is busy
#
# Figures only mean something on a quiet machine: the script refuses to start
# while the one-minute load average is 2 or more (unless --force, and then the
# tables say so through the load they record). The JSON runs and the tables
# are kept in $HC_FIGURES_DIR (default: build-bench/figures/<date and time>).
set -euo pipefail
cd "$(dirname "$0")/.."

write_readme=0
force=0
for arg in "$@"; do
  case "$arg" in
    --write-readme) write_readme=1 ;;
    --force) force=1 ;;
    *) echo "unknown option $arg" >&2; exit 2 ;;
  esac
done

load1=$(cut -d' ' -f1 /proc/loadavg)
if [ "$force" -eq 0 ] && awk -v l="$load1" 'BEGIN { exit !(l >= 2) }'; then
  echo "The load average is $load1 (2 or more): the figures would not be a quiet machine's." >&2
  echo "Wait until nothing else runs, or pass --force." >&2
  exit 1
fi

build=${HC_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHC_BUILD_BENCH=ON \
  -DHC_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${HC_BENCH_JOBS:-2}" --target store_bench

out=${HC_FIGURES_DIR:-$build/figures/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
runs=${HC_FIGURE_RUNS:-5}
cpus=${HC_BENCH_CPUS:-2-7}
names=()
for run in $(seq 1 "$runs"); do
  echo "Run $run of $runs (load average: $(cut -d' ' -f1-3 /proc/loadavg))..." >&2
  names+=("run$run.json")
  taskset -c "$cpus" "$build/bench/store_bench" --benchmark_repetitions=3 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$out/run$run.json" --benchmark_out_format=json >"$out/run$run.txt"
done

{
  echo "Machine: $(nproc) processors ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'))," \
    "$(free -g | awk '/^Mem:/ { print $2 }') GiB of memory, $(uname -sr); runs pinned to processors $cpus."
  echo
  echo "Elapsed time:"
  echo
  (cd "$out" && python3 "$OLDPWD/bench/ratios.py" "${names[@]}")
  echo "Processor time (bench/ratios.py --cpu), for reference:"
  echo
  (cd "$out" && python3 "$OLDPWD/bench/ratios.py" --cpu "${names[@]}")
} >"$out/tables.md"
cat "$out/tables.md"

if [ "$write_readme" -eq 1 ]; then
  python3 - "$out/tables.md" bench/README.md <<'EOF'
import sys
tables, readme = sys.argv[1], sys.argv[2]
begin, end = "<!-- figures:begin -->", "<!-- figures:end -->"
text = open(readme).read()
if begin not in text or end not in text:
    sys.exit("bench/README.md has no figures markers")
head, rest = text.split(begin, 1)
_, tail = rest.split(end, 1)
open(readme, "w").write(head + begin + "\n" + open(tables).read().rstrip() + "\n" + end + tail)
EOF
  echo "bench/README.md updated (figures between the markers)." >&2
fi
