#!/usr/bin/env bash
# Holds the Debian packages made from a finished build (make_package.sh), the
# reader's and the editors' kit, to Debian's own checks: lintian with no error and no warning, no maintainer scripts
# (the viewer module is private, so there is nothing for ldconfig to do), a
# change log whose newest entry is the package's version, and a manual page
# that man renders without a warning, for each. Needs no root; installs nothing.
# Usage: test_lintian.sh PACKAGE_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$here/common.sh"

[ $# -eq 2 ] || fail "usage: $0 PACKAGE_DIR VERSION"
package_dir=$1
version=$2

for tool in lintian dpkg-deb dpkg-parsechangelog man; do
    command -v "$tool" >/dev/null ||
        fail "$tool is not installed (bash scripts/install-deps.sh all installs what the tests need)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# check_package NAME: one package, with its documents under
# usr/share/doc/NAME and its manual page NAME.1.
check_package() {
    local name=$1
    local deb
    deb=$(package_file "$package_dir" "$name")
    local work_pkg=$work/$name
    mkdir -p "$work_pkg"

    step "$name: control archive: no maintainer scripts, no triggers"
    local members
    members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort)
    [ "$members" = "$(printf 'control\nmd5sums')" ] ||
        fail "$name: the control archive should hold only control and md5sums, it holds: ${members//$'\n'/ }"
    [ "$(dpkg-deb -f "$deb" Package)" = "$name" ] ||
        fail "$deb is the package '$(dpkg-deb -f "$deb" Package)', not $name"

    step "$name: documentation files"
    local extract=$work_pkg/extract
    dpkg-deb -x "$deb" "$extract"
    local doc=$extract/usr/share/doc/$name
    [ -f "$doc/copyright" ] || fail "usr/share/doc/$name/copyright is missing"
    head -n 1 "$doc/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "usr/share/doc/$name/copyright is not in the machine-readable format"
    [ -f "$doc/changelog.gz" ] || fail "usr/share/doc/$name/changelog.gz is missing"
    gzip -dc "$doc/changelog.gz" >"$work_pkg/changelog"
    local changelog_version
    changelog_version=$(dpkg-parsechangelog -l "$work_pkg/changelog" -S Version)
    [ "$changelog_version" = "$version" ] ||
        fail "the change log's newest entry is $changelog_version, the package is $version: add an entry to packaging/changelog"
    local man_page=$extract/usr/share/man/man1/$name.1.gz
    [ -f "$man_page" ] || fail "usr/share/man/man1/$name.1.gz is missing"
    local out
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$man_page" 2>&1 >/dev/null) ||
        fail "man cannot render $name.1: $out"
    [ -z "$out" ] || fail "man warns about $name.1: $out"

    step "$name: lintian"
    # Everything lintian says is shown, informational, pedantic and experimental
    # notes too; errors and warnings fail the test.
    lintian --display-info --pedantic --display-experimental --fail-on none --tag-display-limit 0 \
            "$deb" >"$work_pkg/lintian.txt" 2>&1 ||
        fail "lintian could not check $name: $(cat "$work_pkg/lintian.txt")"
    cat "$work_pkg/lintian.txt"
    if grep -E '^[EW]: ' "$work_pkg/lintian.txt" >"$work_pkg/lintian-fail.txt"; then
        fail "lintian reports errors or warnings for $name:
$(cat "$work_pkg/lintian-fail.txt")"
    fi
}

check_package hexlore
check_package hexlore-publish

echo "PASS"
