#!/usr/bin/env python3
"""Turns store_bench JSON runs into the figures and ratios of bench/README.md.

  build-bench/bench/store_bench --benchmark_repetitions=3 \
      --benchmark_enable_random_interleaving=true \
      --benchmark_out=run.json --benchmark_out_format=json
  bench/ratios.py [--cpu] run.json [more-runs.json ...]

Each figure is the median of every repetition in the given runs: elapsed time, or with
--cpu the processor time of the measured stretch (the process's, all threads, for the
operations measured in a fresh process; the benchmark thread's for point reads).
"""
import json
import statistics
import sys
from collections import defaultdict

ENGINES = ["zorel", "zorel_aes", "sqlite", "leveldb", "lmdb"]
PEERS = ["sqlite", "leveldb", "lmdb"]
OPERATIONS = ["BatchWrite", "PointReads", "Reopen", "SinglePuts", "Compaction"]


def load(paths, cpu):
    times = defaultdict(list)
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate":
                continue
            operation, engine = b["run_name"].split("/")[:2]
            unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            if not cpu:
                figure = b["real_time"] * unit
            elif "cpu_ms" in b:
                figure = b["cpu_ms"]
            else:
                figure = b["cpu_time"] * unit
            times[(operation, engine)].append(figure)
    return {k: statistics.median(v) for k, v in times.items()}


def main():
    args = sys.argv[1:]
    cpu = "--cpu" in args
    t = load([a for a in args if a != "--cpu"], cpu)
    print("| operation | " + " | ".join(ENGINES) + " |")
    print("|---|" + "---:|" * len(ENGINES))
    for op in OPERATIONS:
        cells = [f"{t[(op, e)]:.1f}" if (op, e) in t else "-" for e in ENGINES]
        print(f"| {op} (ms) | " + " | ".join(cells) + " |")
    print()

    def ratio(op, a, b):
        return t[(op, a)] / t[(op, b)]

    def fastest_peer(op):
        return min(PEERS, key=lambda p: t[(op, p)])

    rows = []
    for op in OPERATIONS:
        p = fastest_peer(op)
        rows.append((op, f"box store / fastest peer ({p})", ratio(op, "zorel", p)))
    rows.append(("PointReads", "SQLite / box store", ratio("PointReads", "sqlite", "zorel")))
    rows.append(("Reopen", "box store / LevelDB", ratio("Reopen", "zorel", "leveldb")))
    for op in OPERATIONS:
        rows.append((op, "encrypted / plain box store", ratio(op, "zorel_aes", "zorel")))
    print("| operation | ratio | value |")
    print("|---|---|---:|")
    for op, what, value in rows:
        print(f"| {op} | {what} | {value:.2f} |")


if __name__ == "__main__":
    main()
