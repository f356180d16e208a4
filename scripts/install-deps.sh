#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and
# packaging need. Idempotent: apt-get update runs only when something is missing.
set -euo pipefail

build_pkgs=(
  cmake g++ make ninja-build pkgconf
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-svg-dev libqt6sql6-sqlite libqt6help6 libqt6printsupport6 libqt6svg6 qt6-image-formats-plugins
  libgl-dev libpng-dev libsqlite3-dev libfontconfig-dev libsodium-dev libssl-dev
)
test_pkgs=(
  xvfb xauth xclip xdotool x11-utils imagemagick poppler-utils
  openbox dbus dbus-x11 xfce4-settings
  cups cups-client cups-bsd printer-driver-cups-pdf
  fonts-dejavu-core
  at-spi2-core gir1.2-atspi-2.0 python3-gi
  lintian
  xdg-utils
  minisign lighttpd lighttpd-mod-openssl openssl
)
extra_pkgs=(
  clang libclang-rt-14-dev
  qt6-wayland weston wl-clipboard
  desktop-file-utils appstream dpkg-dev file
)

want=("${build_pkgs[@]}")
case "${1:-all}" in
  build) ;;
  test) want+=("${test_pkgs[@]}") ;;
  all) want+=("${test_pkgs[@]}" "${extra_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# cups and lighttpd are installed for their binaries only; the tests start their
# own servers.
if command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
  $SUDO systemctl disable --now cups cups-browsed lighttpd >/dev/null 2>&1 || true
fi
