#!/usr/bin/env bash
# Builds the program and starts it beside the sample newsletter. Arguments go
# to the program (e.g. /USER). Without a display it runs under a virtual X
# server and leaves a screenshot in build/screenshots/run.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/hexlore "$@"
fi
echo "No display: running under Xvfb; screenshot in build/screenshots/run.png; Ctrl+C ends." >&2
mkdir -p build/screenshots
exec xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" bash -c '
  build/bin/hexlore "$@" &
  pid=$!
  sleep 3
  import -window root build/screenshots/run.png || true
  wait $pid' bash "$@"
