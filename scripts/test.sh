#!/usr/bin/env bash
# Runs every test: installs what the tests need, builds, runs the whole suite,
# then builds again with address and undefined-behaviour sanitizers and runs
# the unit and widget tests there too, then fuzzes briefly. Exits non-zero
# when any test fails. Prints how long each phase took.
#   HEXLORE_SKIP_SANITIZE=1  skip the sanitizer pass
#   HEXLORE_SKIP_FUZZ=1      skip the short fuzzing run
#
# End-to-end tests (label e2e) run once, in the plain build: they start the
# real programs as separate processes, whose sanitizer reports nothing reads.
# They mostly wait on windows and the launcher's pauses, so ctest runs more of
# them at once than there are cores; tests that time the program run alone.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
phase_start=$SECONDS
phase() {
  phases+=("$(printf '%-20s %4d s' "$1" $((SECONDS - phase_start)))")
  phase_start=$SECONDS
}
report() {
  echo "== phases"
  printf '%s\n' "${phases[@]}"
  printf '%-20s %4d s\n' "total" "$SECONDS"
}
trap report EXIT

bash scripts/install-deps.sh all
phase "packages"

status=0
HEXLORE_BUILD_DIR=build bash scripts/build.sh
phase "build"
ctest --test-dir build --output-on-failure -j4 || status=1
phase "tests"

if [ "${HEXLORE_SKIP_SANITIZE:-0}" != 1 ]; then
  HEXLORE_BUILD_DIR=build-asan HEXLORE_BUILD_TYPE=Debug bash scripts/build.sh -DHEXLORE_SANITIZE=ON
  phase "sanitizer build"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j2 -LE 'e2e|packaging' || status=1
  phase "sanitizer tests"
fi
# A short fuzzing run of the parsers and the text block (clang, libFuzzer).
if [ "${HEXLORE_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh 20 || status=1
  phase "fuzzing"
fi
exit $status
