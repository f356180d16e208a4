#!/usr/bin/env bash
# Runs every test: installs what the tests need, builds, runs the whole suite,
# then builds again with address and undefined-behaviour sanitizers and runs
# the suite there too. Exits non-zero when any test fails.
#   HEXLORE_SKIP_SANITIZE=1  skip the sanitizer pass
#   HEXLORE_SKIP_FUZZ=1      skip the short fuzzing run
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all

status=0
HEXLORE_BUILD_DIR=build bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2 || status=1

if [ "${HEXLORE_SKIP_SANITIZE:-0}" != 1 ]; then
  HEXLORE_BUILD_DIR=build-asan HEXLORE_BUILD_TYPE=Debug bash scripts/build.sh -DHEXLORE_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2 -LE packaging || status=1
fi
# A short fuzzing run of the parsers and the text block (clang, libFuzzer).
if [ "${HEXLORE_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh 20 || status=1
fi
exit $status
