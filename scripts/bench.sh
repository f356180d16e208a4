#!/usr/bin/env bash
# Builds a Release tree in build-bench/ and runs the start-up, forwarding and
# idle benchmarks, printing a Markdown table (see bench/README.md); without
# arguments, the issue delivery figures too. Arguments go to
# bench/run_bench.py, e.g. --pairs 21 or --platforms offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${HEXLORE_BENCH_BUILD_DIR:-build-bench}"
jobs="${HEXLORE_BENCH_JOBS:-2}"

generator=()
if [[ ! -f "$build_dir/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi

cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DHEXLORE_BUILD_TESTS=OFF -DHEXLORE_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir" -j"$jobs"

status=0
python3 bench/run_bench.py --bin "$build_dir/bin" --baselines "$build_dir/bench" "$@" || status=$?
# The download figures need lighttpd and take a minute: only in a full run.
if [[ $# -eq 0 ]]; then
  python3 bench/delivery_bench.py --bin "$build_dir/bin" --baselines "$build_dir/bench" || {
    code=$?
    (( code > status )) && status=$code
  }
fi
exit "$status"
