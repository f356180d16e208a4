#!/usr/bin/env bash
# Builds the Debian packages (the reader's hexlore and the editors'
# hexlore-publish) from a finished build, once for all the packaging tests that
# look at them: into PACKAGE_DIR, emptied first.
# Usage: make_package.sh BUILD_DIR PACKAGE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$here/common.sh"

[ $# -eq 2 ] || fail "usage: $0 BUILD_DIR PACKAGE_DIR"
build_dir=$(realpath "$1")
package_dir=$2
command -v cpack >/dev/null ||
    fail "cpack is not installed (bash scripts/install-deps.sh all installs what the tests need)"
rm -rf "$package_dir"
mkdir -p "$package_dir"

step "cpack builds the packages"
# -B keeps CPack's staging and output out of the build tree. With the
# Makefile generator CPack first runs a serial `make preinstall`, i.e. an
# up-to-date check of every target (minutes on a busy machine) although ctest
# runs after the build; naming a generator without a preinstall target skips
# that step and nothing else: the install itself is the same cmake_install.cmake.
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$package_dir" \
      -D CPACK_CMAKE_GENERATOR=Ninja >"$package_dir/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$package_dir/cpack.log")"
package_file "$package_dir" hexlore >/dev/null
package_file "$package_dir" hexlore-publish >/dev/null
echo "PASS"
