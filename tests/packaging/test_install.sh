#!/usr/bin/env bash
# `cmake --install` into a scratch DESTDIR: the layout a user or a package
# builder gets, checked without touching the machine.
# Usage: test_install.sh BUILD_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$here/common.sh"

[ $# -eq 2 ] || fail "usage: $0 BUILD_DIR VERSION"
HEXLORE_BUILD_DIR=$(realpath "$1")
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage

step "cmake --install into DESTDIR"
DESTDIR=$stage cmake --install "$HEXLORE_BUILD_DIR" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"

step "nothing outside the prefix, nothing unexpected inside it"
# Everything installed, as a sorted list: a new file here is a deliberate
# decision, not a side effect of an install() rule elsewhere.
expected="usr/bin/hexlore
usr/bin/hexlore-publish
usr/lib/hexlore/hexlore
usr/lib/hexlore/hexlore-help
usr/lib/hexlore/hxlr32.bch
usr/lib/hexlore/libhexlore-form-print.so
usr/lib/hexlore/libhexlore-help-print.so
usr/lib/hexlore/libhexlore-help-viewer.so
usr/lib/hexlore/libhexlore-issue-identity.so
usr/lib/hexlore/libhexlore-mail-messages.so
usr/lib/hexlore/zozediza-32.exe
usr/share/applications/$APP_ID.desktop
usr/share/applications/$APP_ID.Help.desktop
usr/share/doc/hexlore/changelog.gz
usr/share/doc/hexlore/copyright
usr/share/doc/hexlore-publish/changelog.gz
usr/share/doc/hexlore-publish/copyright
usr/share/icons/hicolor/32x32/apps/$APP_ID.png
usr/share/icons/hicolor/64x64/apps/$APP_ID.png
usr/share/icons/hicolor/scalable/apps/$APP_ID.svg
usr/share/man/man1/hexlore-publish.1.gz
usr/share/man/man1/hexlore.1.gz
usr/share/metainfo/$APP_ID.metainfo.xml"
# The download program, where the tree builds it.
if [ -e "$HEXLORE_BUILD_DIR/bin/issuegrab.exe" ]; then
    expected=$(printf '%s\nusr/lib/hexlore/issuegrab.exe\nusr/lib/hexlore/libhexlore-issuegrab-net.so' \
                      "$expected")
fi
expected=$(echo "$expected" | LC_ALL=C sort)
actual=$(cd "$stage" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] ||
    fail "installed files differ from the expected layout:
$(diff <(echo "$expected") <(echo "$actual") || true)"

check_tree "$stage" /usr "$version"

step "metadata, desktop entry and icons agree as an installed tree"
out=$(appstreamcli validate-tree --no-net --strict "$stage" 2>&1) ||
    fail "appstreamcli validate-tree rejects the staged tree: $out"

step "the staged launcher runs through its link"
mkdir -p "$work/home"
out=$(cd "$work" && HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=offscreen \
      timeout 120 "$stage/usr/bin/hexlore" /SUB 2>&1) ||
    fail "hexlore /SUB did not exit 0 (status $?): $out"

step "the staged publisher's kit runs and finds no library through the build tree"
out=$("$stage/usr/bin/hexlore-publish" --version 2>&1) ||
    fail "hexlore-publish --version did not exit 0: $out"
if readelf -d "$stage/usr/bin/hexlore-publish" | grep -E 'R(UN)?PATH' | grep -q "$HEXLORE_BUILD_DIR"; then
    fail "hexlore-publish keeps a run path into the build tree"
fi

echo "PASS"
