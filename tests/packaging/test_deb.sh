#!/usr/bin/env bash
# Takes the Debian package made from a finished build (make_package.sh), installs it on this
# machine the way a user would (dpkg -i, then apt-get -f install), starts the
# installed program and removes the package again. Needs root; the package is
# removed on every way out, including failures.
# Usage: test_deb.sh BUILD_DIR VERSION PACKAGE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
. "$here/common.sh"

# The window check runs as its own invocation under xvfb-run.
if [ "${1:-}" = "--window-check" ]; then
    shift
    exec_window_check=1
fi

TITLE="Hexlore '97"
PRIVATE=/usr/lib/hexlore
# Seconds to wait for a window: generous, the machine may be busy.
WAIT=120

# Polls until COMMAND succeeds or SECONDS pass; generous, never a timing test.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

# xdotool prints window ids; the first visible one with a title matching $1.
visible_window() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

has_window() {
    [ -n "$(visible_window "$1")" ]
}

# Runs under xvfb-run with the scratch user folders already in the environment.
window_check() {
    step "installed launcher shows its main window under X"
    hexlore >"$WORK/launcher.log" 2>&1 &
    local launcher=$!
    if ! wait_for "$WAIT" has_window "^$TITLE\$"; then
        kill "$launcher" 2>/dev/null || true
        fail "no visible window titled \"$TITLE\" within $WAIT s; launcher output: $(cat "$WORK/launcher.log")"
    fi
    local win pid
    win=$(visible_window "^$TITLE\$")
    pid=$(xdotool getwindowpid "$win")
    [ "$(readlink "/proc/$pid/exe")" = "$PRIVATE/hexlore" ] ||
        fail "the window belongs to $(readlink "/proc/$pid/exe"), not the installed $PRIVATE/hexlore"

    # The first button has the focus: it opens the newsletter in the viewer
    # found beside the launcher, which proves the private folder works as one.
    step "the launcher starts the installed viewer on the installed newsletter"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers space
    if ! wait_for "$WAIT" has_window ' - Hexlore Newsletter$'; then
        kill "$launcher" 2>/dev/null || true
        fail "no viewer window showing the newsletter within $WAIT s; launcher output: $(cat "$WORK/launcher.log")"
    fi
    win=$(visible_window ' - Hexlore Newsletter$')
    pid=$(xdotool getwindowpid "$win")
    local viewer_exe viewer_args
    viewer_exe=$(readlink "/proc/$pid/exe")
    viewer_args=$(tr '\0' ' ' <"/proc/$pid/cmdline")
    kill "$pid" 2>/dev/null || true
    [ "$viewer_exe" = "$PRIVATE/hexlore-help" ] ||
        fail "the newsletter is shown by $viewer_exe, not the installed $PRIVATE/hexlore-help"
    [[ $viewer_args == *" -- $PRIVATE/hxlr32.bch "* ]] ||
        fail "the viewer was not given the installed newsletter: $viewer_args"
    # Having handed over, the launcher ends by itself.
    if ! wait_for 60 eval '! kill -0 '"$launcher"' 2>/dev/null'; then
        kill "$launcher" 2>/dev/null || true
        fail "the launcher did not end after opening the newsletter"
    fi
    wait "$launcher" || fail "the launcher ended with status $? after opening the newsletter"
}

if [ -n "${exec_window_check:-}" ]; then
    window_check
    exit 0
fi

[ $# -eq 3 ] || fail "usage: $0 BUILD_DIR VERSION PACKAGE_DIR"
HEXLORE_BUILD_DIR=$(realpath "$1")
version=$2
package_dir=$3

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "SKIP: installing a package needs root and apt-get"
    exit 77
fi
if dpkg-query -W -f='${Status}' hexlore 2>/dev/null | grep -q ' installed$'; then
    fail "a hexlore package is already installed; this test will not replace it (remove it with: apt-get purge hexlore)"
fi

WORK=$(mktemp -d)
export WORK
installed_before=$WORK/before.txt
dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' | awk '$1 == "installed" {print $2}' |
    LC_ALL=C sort >"$installed_before"

cleanup() {
    local status=$?
    if dpkg-query -W -f='${Status}' hexlore 2>/dev/null | grep -qv 'not-installed'; then
        echo "== cleanup: purging the hexlore package"
        dpkg --purge hexlore >/dev/null 2>&1 || echo "cleanup: dpkg --purge hexlore failed" >&2
    fi
    # Dependencies apt-get pulled in for the test go again; nothing else.
    local added
    added=$(dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture}\n' |
            awk '$1 == "installed" && $2 !~ /^hexlore:/ {print $2}' | LC_ALL=C sort |
            comm -13 "$installed_before" - || true)
    if [ -n "$added" ]; then
        echo "== cleanup: removing packages installed for the test: $added"
        # shellcheck disable=SC2086
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $added >/dev/null 2>&1 ||
            echo "cleanup: could not remove $added" >&2
    fi
    rm -rf "$WORK"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

deb=$(package_file "$package_dir" hexlore)

step "package control data"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = hexlore ] || fail "package name is '$(field Package)', not hexlore"
[ "$(field Version)" = "$version" ] || fail "package version is '$(field Version)', not $version"
depends=$(field Depends)
echo "Depends: $depends"
# From dpkg-shlibdeps (linked libraries) and the plugins it cannot see.
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libsodium23 libssl3 xdg-utils; do
    echo "$depends" | grep -Eq "(^|, )$dep( |,|$)" || fail "Depends lacks $dep: $depends"
done
if dpkg-deb -c "$deb" | grep -q '\./usr/local/'; then
    fail "the package installs under /usr/local: $(dpkg-deb -c "$deb" | grep '/usr/local/')"
fi

step "dpkg -i and apt-get -f install"
dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || echo "dpkg -i left dependencies open; apt-get resolves them"
DEBIAN_FRONTEND=noninteractive apt-get -f install -y -qq >"$WORK/apt.log" 2>&1 ||
    fail "apt-get -f install failed: $(cat "$WORK/apt.log")"
dpkg-query -W -f='${Status}' hexlore 2>/dev/null | grep -q 'install ok installed' ||
    fail "hexlore is not installed after dpkg -i and apt-get -f install: $(cat "$WORK/dpkg.log" "$WORK/apt.log")"

check_tree "" /usr "$version"
step "the package owns what it installs"
owned=$(dpkg -L hexlore)
for f in /usr/bin/hexlore "$PRIVATE/hexlore" "$PRIVATE/libhexlore-form-print.so" "$PRIVATE/libhexlore-issue-identity.so" "$PRIVATE/hexlore-help" "$PRIVATE/libhexlore-help-viewer.so" "$PRIVATE/libhexlore-help-print.so" "$PRIVATE/hxlr32.bch" \
         "$PRIVATE/zozediza-32.exe" "$PRIVATE/libhexlore-mail-messages.so" \
         "/usr/share/applications/$APP_ID.desktop" "/usr/share/metainfo/$APP_ID.metainfo.xml"; do
    grep -qxF "$f" <<<"$owned" || fail "$f does not belong to the hexlore package"
done
[ -x "$PRIVATE/zozediza-32.exe" ] || fail "the mail program $PRIVATE/zozediza-32.exe is not executable"
[ "$(command -v hexlore)" = /usr/bin/hexlore ] ||
    fail "the hexlore command on PATH is '$(command -v hexlore)', not /usr/bin/hexlore"

# A scratch user: settings, caches and the viewer's socket stay out of the
# real home, and a form already sent lets the main window come up first.
export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
export XDG_RUNTIME_DIR=$WORK/runtime TMPDIR=$WORK/tmp
mkdir -p "$XDG_CONFIG_HOME/Brindlecote" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$TMPDIR"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[UserInfo]\nSent=1\n' >"$XDG_CONFIG_HOME/Brindlecote/Hexlore.conf"

step "hexlore /SUB ends at once"
out=$(cd "$WORK" && QT_QPA_PLATFORM=offscreen timeout 120 hexlore /SUB 2>&1) ||
    fail "hexlore /SUB did not exit 0 (status $?): $out"

out=$(cd "$WORK" && QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
      "$BASH" "$here/test_deb.sh" --window-check 2>&1) ||
    fail "the installed program under Xvfb: $out"
echo "$out"

step "apt-get purge removes the package"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq hexlore >"$WORK/purge.log" 2>&1 ||
    fail "apt-get purge hexlore failed: $(cat "$WORK/purge.log")"
if dpkg-query -W -f='${Status}' hexlore 2>/dev/null | grep -qv 'not-installed'; then
    fail "hexlore is still known to dpkg after purge: $(dpkg-query -W -f='${Status}' hexlore)"
fi
for f in /usr/bin/hexlore "$PRIVATE" "/usr/share/applications/$APP_ID.desktop" \
         "/usr/share/metainfo/$APP_ID.metainfo.xml" "/usr/share/icons/hicolor/32x32/apps/$APP_ID.png" \
         "/usr/share/icons/hicolor/scalable/apps/$APP_ID.svg"; do
    if [ -e "$f" ] || [ -L "$f" ]; then
        fail "$f is left behind after purge"
    fi
done

echo "PASS"
