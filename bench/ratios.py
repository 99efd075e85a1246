#!/usr/bin/env python3
"""Turns a store_bench JSON run into the figures and ratios of bench/README.md.

  build/bench/store_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
      --benchmark_out=run.json --benchmark_out_format=json
  bench/ratios.py run.json
"""
import json
import sys
from collections import defaultdict

ENGINES = ["zorel", "zorel_aes", "sqlite", "leveldb", "lmdb"]
PEERS = ["sqlite", "leveldb", "lmdb"]
OPERATIONS = ["BatchWrite", "PointReads", "Reopen", "SinglePuts", "Compaction"]


def load(path):
    with open(path) as f:
        data = json.load(f)
    times = defaultdict(list)
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        operation, engine = b["run_name"].split("/")[:2]
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times[(operation, engine)].append(b["real_time"] * unit)
    # the median when repetitions were aggregated, else the only figure
    return {k: sorted(v)[len(v) // 2] for k, v in times.items()}


def main():
    t = load(sys.argv[1])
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
