#!/usr/bin/env python3
"""Prints the benchmark report's table from bench_report's lines (one JSON
object per figure and round) and casement_bench's JSON output:
bench-table.py PAGE_FIGURES NATIVE_JSON. Each row gives the medians over the
rounds, the spread (lowest to highest), and the median of the per-round
ratios shell / bare against the figure's target. Figures measured on the
peer library too (bench_report's "peer" member) also give the peer's median
and spread, and whether the shell beats the peer (the median of the
per-round ratios shell / peer): lower microseconds and milliseconds, more
per second."""

import json
import statistics
import sys

TARGETS = {
    # figure: (label, target ratio, "max" when the ratio must stay at or under it, "min" at or over it,
    # "shell_min" when the shell's own median must reach it, None to report)
    "round_trip_us": ("page round trip of the app version call vs a bare relayed script message with reply (us)", 1.25, "max"),
    "native_ns": ("native time per call, bridge vs bare handler (ns)", 2.5, "max"),
    "concurrent_10000_ms": ("10,000 concurrent calls vs the bare relayed reply (ms)", None, None),
    "binary_1mib_mb_per_s": ("binary result of a call, 1 MiB (MB/s)", 0.90, "min"),
    "binary_16mib_mb_per_s": ("binary result of a call, 15.9 MiB (MB/s)", 0.90, "min"),
    "events_per_s": ("10,000 events emitted to the page's own listener, in order (per s)", 30000, "shell_min"),
    # Both columns are the shell's: one event to 1,000 listeners against one to a single listener.
    "event_to_1000_listeners_ms": ("one event to 1,000 listeners vs to 1 listener, shell (ms)", 3.0, "max"),
    "launch_to_loaded_ms": ("launch to page loaded (ms)", 1.2, "max"),
    "rss_kib": ("resident memory after load, program (KiB)", 1.2, "max"),
    "rss_with_engine_kib": ("resident memory after load, with web processes (KiB)", 1.2, "max"),
    "first_script_ms": ("document start to the page's first script (ms)", 1.15, "max"),
    # Candidate carriers in the bare window: the "shell" column is the candidate, "bare" the custom scheme.
    "reply_direct_round_trip_us": ("candidate: script message with reply, page-world handler, round trip (us)", None, None),
    "reply_relayed_round_trip_us": ("candidate: script message with reply through an isolated-world relay, round trip (us)", None, None),
    "reply_relayed_concurrent_10000_ms": ("candidate: the relayed reply, 10,000 concurrent calls (ms)", None, None),
}

rows = {}
# The peer's values of a figure, one a round, where it was measured.
peer_rows = {}
with open(sys.argv[1]) as page_figures:
    for line in page_figures:
        line = line.strip()
        if line.startswith("{"):
            entry = json.loads(line)
            rows.setdefault(entry["figure"], []).append((entry["shell"], entry["bare"]))
            if "peer" in entry:
                peer_rows.setdefault(entry["figure"], []).append((entry["shell"], entry["peer"]))
with open(sys.argv[2]) as native:
    runs = {}
    for benchmark in json.load(native)["benchmarks"]:
        if benchmark.get("run_type") == "iteration":
            runs.setdefault(benchmark["run_name"], []).append(benchmark["real_time"])
    shell = runs.get("custom_protocol_call_to_app_version", [])
    bare = runs.get("bare_answer_to_the_same_request", [])
    rows["native_ns"] = list(zip(shell, bare))


def spread(values):
    return f"{min(values):.0f}-{max(values):.0f}" if max(values) >= 100 else f"{min(values):.1f}-{max(values):.1f}"


def against_peer(figure):
    """The peer's columns: its median, its spread, and the shell against it
    (the median of the per-round ratios shell / peer)."""
    pairs = peer_rows.get(figure)
    if not pairs:
        return "- | - | -"
    peer = [pair[1] for pair in pairs]
    # Judged on the per-round ratios, as the bare column is: a drift in the
    # machine's speed falls on both contestants of a round alike.
    ratio = statistics.median(s / p for s, p in pairs if p)
    more_is_better = figure.endswith("_per_s")
    beats = ratio > 1 if more_is_better else ratio < 1
    return f"{statistics.median(peer):.1f} | {spread(peer)} | {'yes' if beats else 'NO'} (shell/peer {ratio:.2f})"


print(f"| figure | shell | bare | shell spread | bare spread | ratio | target | peer | peer spread | shell beats peer |")
print(f"|---|---|---|---|---|---|---|---|---|---|")
for figure, (label, target, sense) in TARGETS.items():
    pairs = rows.get(figure)
    if not pairs:
        print(f"| {label} | - | - | - | - | not measured | {target or 'report'} | - | - | - |")
        continue
    shell = [pair[0] for pair in pairs]
    bare = [pair[1] for pair in pairs]
    ratio = statistics.median(s / b for s, b in pairs if b)
    if target is None:
        verdict = "report"
    elif sense == "shell_min":
        met = statistics.median(shell) >= target
        verdict = f"shell >= {target} {'met' if met else 'NOT met'}"
    else:
        met = ratio <= target if sense == "max" else ratio >= target
        verdict = f"{'<=' if sense == 'max' else '>='} {target:.2f} {'met' if met else 'NOT met'}"
    print(
        f"| {label} | {statistics.median(shell):.1f} | {statistics.median(bare):.1f} | {spread(shell)} | {spread(bare)} | {ratio:.2f} | {verdict} | {against_peer(figure)} |"
    )
print(f"\n{len(next(iter(rows.values())))} rounds; page figures alternate bare, shell and (where measured) peer launches.")
