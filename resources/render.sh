#!/bin/sh
# Re-render every PNG in images/ from its SVG source, at 1x and 2x (name.png, name@2x.png).
# Needs rsvg-convert (Debian package librsvg2-bin). The PNGs are committed, so builds do not.
# flatten-png.py then stores them without row filters: quicker to read at start-up.
set -eu
cd "$(dirname "$0")/images"

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render.sh: rsvg-convert not found; install librsvg2-bin" >&2
    exit 1
}

# name  width  height   (1x size in pixels)
while read -r name w h; do
    [ -n "$name" ] || continue
    rsvg-convert -w "$w" -h "$h" "$name.svg" -o "$name.png"
    rsvg-convert -w "$((w * 2))" -h "$((h * 2))" "$name.svg" -o "$name@2x.png"
    python3 ../flatten-png.py "$name.png" "$name@2x.png"
    echo "rendered $name.png (${w}x${h}) and $name@2x.png ($((w * 2))x$((h * 2)))"
done <<LIST
treadplate 450 70
notepad    228 263
hexlore    32  32
userinfo   32  32
LIST
