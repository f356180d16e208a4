# shellcheck shell=bash
# Shared by the packaging tests: failure reporting and checks of an installed
# tree, used for a staged `cmake --install` and for the installed package alike.

APP_ID=com.brindlecote.Hexlore

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step() {
    echo "== [${SECONDS}s] $*"
}

# package_file PACKAGE_DIR NAME: the .deb of package NAME (hexlore, the
# reader's; hexlore-publish, the editors' kit) that make_package.sh left there.
package_file() {
    local debs=("$1/$2"_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        fail "$1 holds no single .deb of $2 (made by make_package.sh): $(ls "$1" 2>&1)"
    fi
    echo "${debs[0]}"
}

# check_tree ROOT PREFIX VERSION
# ROOT is the file-system root the tree sits under ("" for the real one),
# PREFIX the installation prefix inside it.
check_tree() {
    local root=$1 prefix=$2 version=$3
    local base=$root$prefix
    local private=$base/lib/hexlore

    step "private folder holds the launcher and its companions"
    local f
    for f in hexlore hexlore-help; do
        [ -f "$private/$f" ] || fail "$private/$f is missing"
        [ -x "$private/$f" ] || fail "$private/$f is not executable"
    done
    [ -s "$private/hxlr32.bch" ] || fail "$private/hxlr32.bch is missing or empty"
    [ -f "$private/libhexlore-help-viewer.so" ] || fail "$private/libhexlore-help-viewer.so is missing"
    [ -f "$private/libhexlore-help-print.so" ] || fail "$private/libhexlore-help-print.so is missing"
    [ -f "$private/libhexlore-form-print.so" ] || fail "$private/libhexlore-form-print.so is missing"
    [ -f "$private/libhexlore-issue-identity.so" ] || fail "$private/libhexlore-issue-identity.so is missing"

    step "the hexlore command is a relative link to the private launcher"
    local link=$base/bin/hexlore
    [ -L "$link" ] || fail "$link is not a symbolic link"
    local target
    target=$(readlink "$link")
    case $target in
        /*) fail "$link points to the absolute path $target; a relative link survives DESTDIR and relocation" ;;
    esac
    [ "$(realpath "$link")" = "$(realpath "$private/hexlore")" ] ||
        fail "$link resolves to $(realpath "$link"), not $private/hexlore"

    step "executables find their libraries, none through the build tree"
    for f in hexlore libhexlore-form-print.so libhexlore-issue-identity.so hexlore-help libhexlore-help-viewer.so libhexlore-help-print.so; do
        if ldd "$private/$f" | grep -q 'not found'; then
            fail "$private/$f misses libraries: $(ldd "$private/$f" | grep 'not found')"
        fi
        if readelf -d "$private/$f" | grep -E 'R(UN)?PATH' | grep -q "$HEXLORE_BUILD_DIR"; then
            fail "$private/$f keeps a run path into the build tree: $(readelf -d "$private/$f" | grep -E 'R(UN)?PATH')"
        fi
    done

    step "desktop entry"
    local desktop=$base/share/applications/$APP_ID.desktop
    [ -f "$desktop" ] || fail "$desktop is missing"
    local out
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects $desktop: $out"
    [ -z "$out" ] || fail "desktop-file-validate complains about $desktop: $out"
    local exec icon
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$base/bin/$exec" ] || fail "Exec=$exec names no installed command in $base/bin"
    icon=$(sed -n 's/^Icon=//p' "$desktop")

    step "icons"
    local png=$base/share/icons/hicolor/32x32/apps/$icon.png
    local svg=$base/share/icons/hicolor/scalable/apps/$icon.svg
    [ -f "$png" ] || fail "Icon=$icon has no 32x32 picture at $png"
    [ -f "$svg" ] || fail "Icon=$icon has no scalable picture at $svg"
    file -b "$png" | grep -q 'PNG image data, 32 x 32' ||
        fail "$png is not a 32 x 32 PNG: $(file -b "$png")"
    file -b "$svg" | grep -qi 'SVG' || fail "$svg is not an SVG picture: $(file -b "$svg")"

    step "AppStream metadata"
    local metainfo=$base/share/metainfo/$APP_ID.metainfo.xml
    [ -f "$metainfo" ] || fail "$metainfo is missing"
    out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
        fail "appstreamcli rejects $metainfo: $out"
    grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" ||
        fail "$metainfo does not launch $APP_ID.desktop"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fail "$metainfo has no release entry for version $version: add one when the version changes"
}
