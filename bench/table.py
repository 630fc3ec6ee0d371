#!/usr/bin/env python3
"""Prints the goals of bench/goals.json against the benchmark results in a folder of JSON files
(one per program, Google Benchmark's --benchmark_out format): goal, median, ratio, pass or miss."""
import json
import os
import statistics
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def medians(path):
    """{benchmark name: {field: median in ms (times) or as reported (counters)}}"""
    with open(path) as f:
        doc = json.load(f)
    runs = {}
    for b in doc.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        # "BM_X/60/min_time:2.000/manual_time" is goal "BM_X/60": the run's options are dropped.
        name = "/".join(p for p in b.get("run_name", b["name"]).split("/")
                        if ":" not in p and p not in ("manual_time", "real_time"))
        scale = UNIT_MS.get(b.get("time_unit", "ns"), 1e-6)
        fields = runs.setdefault(name, {})
        for k, v in b.items():
            if not isinstance(v, (int, float)) or isinstance(v, bool):
                continue
            fields.setdefault(k, []).append(v * scale if k in ("real_time", "cpu_time") else v)
    return {n: {k: statistics.median(v) for k, v in f.items()} for n, f in runs.items()}


def main():
    results, goals_path = sys.argv[1], sys.argv[2]
    with open(goals_path) as f:
        goals = json.load(f)["goals"]
    cache = {}
    rows = []
    for g in goals:
        path = os.path.join(results, g["program"] + ".json")
        if path not in cache:
            cache[path] = medians(path) if os.path.exists(path) else {}
        field = g.get("field", "real_time")
        value = cache[path].get(g["benchmark"], {}).get(field)
        if value is None:
            rows.append((g["goal"], f"<= {g['most_ms']:g} ms", "-", "-", "not run"))
            continue
        ratio = value / g["most_ms"]
        rows.append((g["goal"], f"<= {g['most_ms']:g} ms", f"{value:.3f} ms", f"{ratio:.2f}", "pass" if ratio <= 1.0 else "miss"))
    head = ("goal", "goal value", "median", "ratio", "result")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(5)]
    line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths))
    print(line(head))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r))
    return 0


if __name__ == "__main__":
    sys.exit(main())
