#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into build-fuzz/ and runs
# each for a bounded time. Prints one line per target with its executions and
# crashes; exits non-zero when any target crashed or broke an invariant.
#   scripts/fuzz.sh             short run, 20 s per target (part of the tests)
#   scripts/fuzz.sh 600         long run, 10 minutes per target
#   scripts/fuzz.sh 60 fuzz_settings    one target only
# The growing corpus stays in build-fuzz/corpus/, crash inputs in
# build-fuzz/crashes/<target>/; fuzz/corpus/ holds the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
build_dir=build-fuzz

# Each target with the longest input worth trying on it.
declare -A max_len=(
  [fuzz_startup]=1024
  [fuzz_conversions]=128
  [fuzz_userinfo_block]=4096
  [fuzz_settings]=4096
  [fuzz_help_forward]=512
  [fuzz_feed]=8192
  [fuzz_minisig]=2048
)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_startup fuzz_conversions fuzz_userinfo_block fuzz_settings fuzz_help_forward fuzz_feed
                                   fuzz_minisig)

cmake -S fuzz -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j2 --target "${targets[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for target in "${targets[@]}"; do
  corpus="$build_dir/corpus/$target"
  crashes="$build_dir/crashes/$target"
  log="$build_dir/logs/$target.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  rm -f "$crashes"/*
  rc=0
  # A scratch folder per run, removed here since a crashing target cannot
  # clean up after itself; on a RAM disk when there is one, as the settings
  # target writes and flushes a file for every input.
  tmp_root="${TMPDIR:-/tmp}"
  [ -w /dev/shm ] && tmp_root=/dev/shm
  tmp=$(mktemp -d "$tmp_root/hexlore-fuzz.XXXXXX")
  # New inputs go to the first corpus folder, never into the committed seeds.
  TMPDIR="$tmp" "$build_dir/$target" "$corpus" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len="${max_len[$target]}" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/" >"$log" 2>&1 || rc=$?
  rm -rf "$tmp"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  found=$(find "$crashes" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then
    found=1   # died without leaving an input behind; the log says why
  fi
  echo "$target: ${runs:-0} executions, $found crashes"
  if [ "$found" -ne 0 ]; then
    status=1
    find "$crashes" -type f -printf '  input: %p\n'
    grep -m1 -E 'INVARIANT FAILED|ERROR: (AddressSanitizer|libFuzzer)|runtime error' -A2 "$log" | sed 's/^/  /' || true
    echo "  log: $log"
  fi
done
exit $status
