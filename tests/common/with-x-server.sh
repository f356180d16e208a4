#!/usr/bin/env bash
# Runs a command under an X server of its own. The server picks a free display
# itself (-displayfd), so tests started at the same moment never race for one
# as they can with xvfb-run -a. -noreset: a test's first helper disconnecting
# must not reset the server under the next one.
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/hexlore-x-XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/server.log" 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 1 300); do
  if [ -s "$dir/display" ] && grep -q '^[0-9]' "$dir/display"; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "the X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
[ -s "$dir/display" ] || { echo "the X server gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
unset XAUTHORITY
status=0
"$@" || status=$?
exit $status
