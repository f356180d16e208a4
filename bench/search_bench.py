#!/usr/bin/env python3
"""Full-text search benchmark of the viewer on a generated ten-year archive.

    python3 bench/search_bench.py --bench build-bench/bench/hexlore-bench-search \\
        --sample build-bench/bin/hxlr32.bch [--archive DIR] [--runs 3] [--qthelp]

Generates the archive with make_archive.py (250 issues, unless --archive
names one made before), runs hexlore-bench-search on it --runs times (each
in a fresh cache, so each builds the index) and once on the sample
newsletter for the memory baseline, and prints a Markdown table with the
median of each figure. --qthelp adds QtHelp's own QHelpSearchEngine on the
same archive, measured the same way. See bench/README.md, "Search".

Exits 0 when every target is met, 1 when one is missed, 2 when a program
could not be measured. Python 3 standard library only.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The manifest's kinds of query typed as readers remember text: words from an
# article unquoted, volume and number in either order, words together against
# the same words apart. Each must find its topic first.
READERS_KINDS = ("phrase unquoted", "word order", "words near")


def run(bench, help_file, manifest, engine="own"):
    # A fresh cache each time: the index is built, not found.
    with tempfile.TemporaryDirectory(prefix="hexlore-search-bench-") as home:
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run([bench, "--engine", engine, help_file, manifest],
                                env=env, capture_output=True, text=True, timeout=900)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (bench, result.stderr.strip()[-400:]))
    return json.loads(result.stdout.strip().splitlines()[-1])


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", required=True, help="the hexlore-bench-search program")
    parser.add_argument("--sample", required=True, help="the sample newsletter, hxlr32.bch")
    parser.add_argument("--archive", help="folder made by make_archive.py (default: make one)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--qthelp", action="store_true",
                        help="also measure QtHelp's QHelpSearchEngine")
    args = parser.parse_args()

    scratch = None
    archive_dir = args.archive
    try:
        if not archive_dir:
            scratch = tempfile.TemporaryDirectory(prefix="hexlore-archive-")
            archive_dir = scratch.name
            print("search bench: generating the archive ...", file=sys.stderr, flush=True)
            subprocess.run([sys.executable, os.path.join(HERE, "make_archive.py"), archive_dir],
                           check=True)
        archive = os.path.join(archive_dir, "archive.bch")
        manifest = os.path.join(archive_dir, "manifest.json")
        with open(manifest, encoding="utf-8") as f:
            topics = json.load(f)["topics"]

        runs, sample = [], []
        for i in range(args.runs):
            print("search bench: archive, run %d ..." % (i + 1), file=sys.stderr, flush=True)
            runs.append(run(args.bench, archive, manifest))
            sample.append(run(args.bench, args.sample, "-"))
        qthelp = None
        if args.qthelp:
            print("search bench: QtHelp's search engine ...", file=sys.stderr, flush=True)
            qthelp = run(args.bench, archive, manifest, "qthelp")
    except (RuntimeError, subprocess.SubprocessError, OSError, ValueError) as e:
        print("search bench: %s" % e, file=sys.stderr)
        return 2
    finally:
        if scratch:
            scratch.cleanup()

    rss_ratio = statistics.median(a["peak_rss_kib"] / b["peak_rss_kib"]
                                  for a, b in zip(runs, sample))
    scored = runs[0]["relevance_queries"]
    by_kind = runs[0]["relevance_by_kind"]
    readers = tuple(sum(by_kind.get(kind, [0, 0])[i] for kind in READERS_KINDS) for i in (0, 1))
    rows = [
        ("Index build, %d topics, wall" % topics, "%.0f ms" % median(runs, "build_ms"),
         "≤ 3000 ms", median(runs, "build_ms") <= 3000),
        ("Index build, CPU of the indexing thread", "%.0f ms" % median(runs, "build_cpu_ms"),
         "–", None),
        ("Longest event-loop stall during the build", "%.1f ms" % median(runs, "build_max_stall_ms"),
         "≤ 50 ms", median(runs, "build_max_stall_ms") <= 50),
        ("Longest stall of the same probe, idle loop", "%.1f ms" % median(runs, "idle_max_stall_ms"),
         "–", None),
        ("Query p95, %d queries × 2, wall" % runs[0]["queries"], "%.1f ms" % median(runs, "query_p95_ms"),
         "≤ 30 ms", median(runs, "query_p95_ms") <= 30),
        ("Query p95, CPU", "%.1f ms" % median(runs, "query_cpu_p95_ms"), "–", None),
        ("Search pane p95, Enter to results painted, wall", "%.1f ms" % median(runs, "pane_p95_ms"),
         "–", None),
        ("Search pane p95, CPU", "%.1f ms" % median(runs, "pane_cpu_p95_ms"), "–", None),
        ("Return to topic shown p95 (viewer), wall", "%.1f ms" % median(runs, "shown_p95_ms"),
         "≤ 16 ms", median(runs, "shown_p95_ms") <= 16),
        ("Return to topic shown p95 (viewer), CPU", "%.1f ms" % median(runs, "shown_cpu_p95_ms"),
         "–", None),
        ("Return to topic shown, median, wall", "%.1f ms" % median(runs, "shown_p50_ms"),
         "–", None),
        ("Relevance: right topic first", "%d / %d" % (runs[0]["relevance_first"], scored),
         "≥ 90 %", runs[0]["relevance_first"] >= 0.9 * scored),
        ("Relevance: right topic in the top 3", "%d / %d" % (runs[0]["relevance_top3"], scored),
         "all", runs[0]["relevance_top3"] == scored),
        ("Relevance: readers' queries first (%s)" % ", ".join(READERS_KINDS),
         "%d / %d" % readers, "all first", readers[0] == readers[1]),
        ("Peak RSS indexed, archive / sample", "%.0f / %.0f MiB = %.2f" % (
            median(runs, "peak_rss_kib") / 1024, median(sample, "peak_rss_kib") / 1024, rss_ratio),
         "≤ 1.5", rss_ratio <= 1.5),
        ("Index file size", "%.1f MiB" % (median(runs, "index_bytes") / 2**20), "–", None),
    ]
    if qthelp:
        rows += [
            ("QHelpSearchEngine: build, wall / CPU", "%.0f / %.0f ms" % (
                qthelp["build_ms"], qthelp["build_cpu_ms"]), "–", None),
            ("QHelpSearchEngine: query p95, wall / CPU", "%.1f / %.1f ms" % (
                qthelp["query_p95_ms"], qthelp["query_cpu_p95_ms"]), "–", None),
            ("QHelpSearchEngine: first / top 3", "%d / %d of %d" % (
                qthelp["relevance_first"], qthelp["relevance_top3"], scored), "–", None),
            ("QHelpSearchEngine: peak RSS", "%.0f MiB" % (qthelp["peak_rss_kib"] / 1024), "–", None),
        ]

    with open("/proc/loadavg") as f:
        load = f.read().split()[:3]
    print("| Figure | Value | Target | |")
    print("|---|---|---|---|")
    for name, value, target, ok in rows:
        print("| %s | %s | %s | %s |" % (name, value, target,
                                          "" if ok is None else ("met" if ok else "**missed**")))
    print("\nMedian of %d runs; load average %s." % (args.runs, " ".join(load)))
    misses = runs[0]["relevance_misses"]
    if misses:
        print("Relevance misses: %s" % ", ".join("%s (rank %d)" % (m["query"], m["rank"])
                                                  for m in misses))
    return 0 if all(ok is not False for *_, ok in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
