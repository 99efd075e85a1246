#!/usr/bin/env python3
"""Turns store_bench JSON runs into the figures and ratio tables of bench/README.md.

  build-bench/bench/store_bench --benchmark_repetitions=3 \\
      --benchmark_enable_random_interleaving=true \\
      --benchmark_out=run1.json --benchmark_out_format=json
  bench/ratios.py [--cpu] run1.json [run2.json ...]

Every run gets tables of its own: the load average the run started at, each figure as
the median of that run's repetitions (elapsed time, or with --cpu the processor time of
the measured stretch: the whole process's, all threads, for the operations measured in a
fresh process; the benchmark thread's for point reads), and each ratio with its target.
With several runs a last table says whether each target was met in every run. Runs are
never pooled: a figure from a loaded run says little about a quiet one.
"""
import json
import statistics
import sys
from collections import defaultdict

ENGINES = ["zorel", "zorel_aes", "sqlite", "leveldb", "lmdb"]
PEERS = ["sqlite", "leveldb", "lmdb"]
OPERATIONS = [
    ("BatchWrite", "BatchWrite (100,000 records)"),
    ("PointReads", "PointReads (10,000 reads)"),
    ("Reopen", "Reopen with full replay"),
    ("SinglePuts", "SinglePuts (10,000 puts)"),
    ("Compaction", "Compaction"),
    ("DurablePuts", "DurablePuts (10,000 synced puts)"),
    ("DurableBatches", "DurableBatches (100 synced batches of 100)"),
    ("DurableThreads", "DurableThreads (4 threads, 10,000 synced puts)"),
]
# (operation, the peer the box store is set against ("fastest peer": the fastest of
# SQLite, LevelDB and LMDB in that run), target text, test of the ratio)
RATIOS = [
    ("BatchWrite", "fastest peer", "at most 1", lambda r: r <= 1.0),
    ("PointReads", "fastest peer", "at most 0.5 (2 x faster)", lambda r: r <= 0.5),
    ("Reopen", "leveldb", "at most 2", lambda r: r <= 2.0),
    ("SinglePuts", "fastest peer", "below 1", lambda r: r < 1.0),
    ("Compaction", "fastest peer", None, None),
    ("DurablePuts", "fastest peer", "below 1", lambda r: r < 1.0),
    ("DurableBatches", "fastest peer", None, None),
    ("DurableThreads", "fastest peer", "below 1", lambda r: r < 1.0),
]


def load(path, cpu):
    with open(path) as f:
        data = json.load(f)
    times = defaultdict(list)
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
    medians = {k: statistics.median(v) for k, v in times.items()}
    repetitions = max((len(v) for v in times.values()), default=0)
    return data.get("context", {}), medians, repetitions


def ratio_rows(t):
    """(operation, description, value, target text, met) for each ratio the run allows."""
    rows = []

    def has(op, *engines):
        return all((op, e) in t for e in engines)

    for op, against, target, test in RATIOS:
        if against == "fastest peer":
            present = [p for p in PEERS if (op, p) in t]
            if not present or not has(op, "zorel"):
                continue
            peer = min(present, key=lambda p: t[(op, p)])
            what = f"box store / fastest peer ({peer})"
        else:
            if not has(op, "zorel", against):
                continue
            peer = against
            what = f"box store / {peer}"
        value = t[(op, "zorel")] / t[(op, peer)]
        rows.append((op, what, value, target, test(value) if test else None))
    if has("PointReads", "sqlite", "zorel"):
        value = t[("PointReads", "sqlite")] / t[("PointReads", "zorel")]
        rows.append(("PointReads", "SQLite / box store", value, "at least 10", value >= 10))
    for op, _ in OPERATIONS:
        if has(op, "zorel", "zorel_aes"):
            value = t[(op, "zorel_aes")] / t[(op, "zorel")]
            rows.append((op, "encrypted / plain box store", value, "at most 1.5", value <= 1.5))
    return rows


def figure(ms):
    return f"{ms / 1000:.2f} s" if ms >= 10_000 else f"{ms:.1f}"


def print_run(index, path, context, t, repetitions, cpu):
    load_avg = context.get("load_avg")
    load_text = ", ".join(f"{x:.2f}" for x in load_avg) if load_avg else "not recorded"
    print(f"#### Run {index}: {path}")
    print()
    print(f"Started {context.get('date', '?')}; load average (1, 5, 15 min) at the start: "
          f"{load_text}; {repetitions} repetitions; "
          f"{'processor time' if cpu else 'elapsed time'}, milliseconds, median of the "
          f"run's repetitions.")
    print()
    print("| operation | " + " | ".join(ENGINES) + " |")
    print("|---|" + "---:|" * len(ENGINES))
    for op, label in OPERATIONS:
        if not any((op, e) in t for e in ENGINES):
            continue
        cells = [figure(t[(op, e)]) if (op, e) in t else "-" for e in ENGINES]
        print(f"| {label} | " + " | ".join(cells) + " |")
    print()
    print("| operation | ratio | value | target | met |")
    print("|---|---|---:|---|---|")
    rows = ratio_rows(t)
    for op, what, value, target, met in rows:
        met_text = "-" if met is None else ("yes" if met else "**no**")
        print(f"| {op} | {what} | {value:.2f} | {target or '-'} | {met_text} |")
    print()
    return rows


def main():
    args = sys.argv[1:]
    cpu = "--cpu" in args
    paths = [a for a in args if a != "--cpu"]
    if not paths:
        print(__doc__)
        return 2
    all_rows = []
    for i, path in enumerate(paths, 1):
        context, t, repetitions = load(path, cpu)
        all_rows.append(print_run(i, path, context, t, repetitions, cpu))
    if len(paths) > 1:
        print(f"#### Targets over the {len(paths)} runs")
        print()
        print("| operation | ratio | target | values | met in every run |")
        print("|---|---|---|---|---|")
        keyed = defaultdict(list)
        order = []
        for rows in all_rows:
            for op, what, value, target, met in rows:
                key = (op, what.split(" (")[0], target)
                if key not in keyed:
                    order.append(key)
                keyed[key].append((value, met))
        for key in order:
            op, what, target = key
            if target is None:
                continue
            values = keyed[key]
            every = len(values) == len(paths) and all(m for _, m in values)
            text = ", ".join(f"{v:.2f}" for v, _ in values)
            print(f"| {op} | {what} | {target} | {text} | {'yes' if every else '**no**'} |")
        print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
