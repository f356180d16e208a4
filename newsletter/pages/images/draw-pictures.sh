#!/bin/sh
# Redraws the newsletter's pictures with ImageMagick. The PNGs are kept in the
# repository so that building the newsletter needs nothing but Qt's tools.
set -e
cd "$(dirname "$0")"

# Masthead: the name over a strip of hex digits, in the house colours.
convert -size 560x96 xc:'#1d3557' \
    -fill '#457b9d' -draw 'rectangle 0,70 560,96' \
    -font DejaVu-Sans-Mono -pointsize 14 -fill '#a8dadc' \
    -annotate +12+88 '48 45 58 4C 4F 52 45  0A  42 52 49 4E 44 4C 45 43 4F 54 45' \
    -font DejaVu-Sans-Bold -pointsize 44 -fill '#f1faee' -annotate +12+54 'HEXLORE' \
    -font DejaVu-Sans -pointsize 15 -fill '#f1faee' \
    -annotate +250+50 'a newsletter for programmers' \
    -strip masthead.png

# Ring buffer: eight slots on a circle, read and write positions marked.
convert -size 320x240 xc:white -stroke '#1d3557' -strokewidth 2 \
    -fill none -draw 'circle 160,120 160,30' \
    -fill '#a8dadc' -draw 'circle 160,120 160,70' \
    -draw 'line 206,139 243,154' -draw 'line 179,166 194,203' \
    -draw 'line 140,166 125,203' -draw 'line 113,139 76,154' \
    -draw 'line 113,100 76,85' -draw 'line 140,73 125,36' \
    -draw 'line 179,73 194,36' -draw 'line 206,100 243,85' \
    -fill '#e63946' -stroke none -draw 'circle 222,66 222,56' \
    -fill '#457b9d' -draw 'circle 98,174 98,164' \
    -font DejaVu-Sans -pointsize 14 -fill '#1d3557' \
    -annotate +236+50 'write' -annotate +40+205 'read' \
    -annotate +126+125 '8 slots' \
    -strip ringbuffer.png
