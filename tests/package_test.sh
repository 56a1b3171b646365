#!/usr/bin/env bash
# Builds the .deb, installs it on this machine, checks that a desktop finds
# the program, its menu entry and its icon, starts the installed program
# under Xvfb and sees its window, then removes the package again.
#
# It changes the machine, so it runs only when asked: VELMARIS_PACKAGE_TEST=1
# (scripts/test.sh asks when it runs as root or with sudo). Exit 77 = skipped.
#
# Usage: package_test.sh BUILD_DIR HAVE_PROGRAM(0|1)
set -euo pipefail

build=$1
have_program=$2
if [ "${VELMARIS_PACKAGE_TEST:-0}" != 1 ]; then
    echo "skipped: set VELMARIS_PACKAGE_TEST=1 to install and remove the velmaris package on this machine"
    exit 77
fi
if [ "$have_program" != 1 ]; then
    echo "skipped: this build has no velmaris program to package"
    exit 77
fi
sudo=
[ "$(id -u)" -eq 0 ] || sudo="sudo -n"

work=$(mktemp -d)
xvfb_pid=
app_pid=
installed=0
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 purge -y -qq velmaris >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
check_file() {
    [ -f "$1" ] || fail "$1 is missing"
    dpkg -S "$1" 2>/dev/null | grep -q '^velmaris: ' || fail "$1 does not belong to the velmaris package"
}

# Files as the package installs them; the PNG sizes are the ones the build renders.
files=(
    /usr/bin/velmaris
    /usr/bin/velmaris-log
    /usr/share/applications/org.example.velmaris.desktop
    /usr/share/metainfo/org.example.velmaris.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/velmaris.svg
)
for size in 16 24 32 48 64 128 256; do
    files+=("/usr/share/icons/hicolor/${size}x${size}/apps/velmaris.png")
done

echo "== building the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack failed"
}
debs=("$work"/pkg/velmaris_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one velmaris_*.deb, found: ${debs[*]}"
deb=${debs[0]}
echo "$(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for pkg in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 libstdc++6 libc6; do
    grep -Fqx "$pkg" <<<"$depends" || fail "Depends lacks $pkg"
done

if dpkg-query -W -f='${Status}' velmaris 2>/dev/null | grep -q 'install ok installed'; then
    echo "note: a velmaris package was already installed; it is replaced and then removed"
fi

echo "== installing"
installed=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    fail "apt-get install failed"
}
dpkg-query -W -f='${Status} ${Version}' velmaris | grep -q '^install ok installed' || fail "velmaris is not installed"

for f in "${files[@]}"; do
    check_file "$f"
done
[ "$(command -v velmaris)" = /usr/bin/velmaris ] || fail "velmaris is not found on PATH"
[ "$(command -v velmaris-log)" = /usr/bin/velmaris-log ] || fail "velmaris-log is not found on PATH"
desktop-file-validate /usr/share/applications/org.example.velmaris.desktop || fail "the desktop entry is invalid"
appstreamcli validate --no-net /usr/share/metainfo/org.example.velmaris.metainfo.xml >/dev/null ||
    fail "the AppStream data is invalid"
for exe in /usr/bin/velmaris /usr/bin/velmaris-log; do
    ! ldd "$exe" | grep -q 'not found' || fail "$exe misses libraries: $(ldd "$exe" | grep 'not found')"
done

echo "== the installed velmaris-log"
for task in 0 6; do
    velmaris-log "$task" >"$work/installed.log" || fail "velmaris-log $task failed"
    "$build/tools/velmaris-log" "$task" >"$work/built.log"
    cmp -s "$work/installed.log" "$work/built.log" || fail "installed velmaris-log $task differs from the built one"
done
[ "$(wc -l <"$work/installed.log")" -eq 2563 ] || fail "velmaris-log 6 printed $(wc -l <"$work/installed.log") lines"
[ "$(tail -n 1 "$work/installed.log")" = "Ошибок = 1024" ] || fail "velmaris-log 6 ends with $(tail -n 1 "$work/installed.log")"

echo "== starting the installed program under Xvfb"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
# Started the way the menu entry starts it, in a desktop-like environment.
(cd / && unset QT_QPA_PLATFORM && exec velmaris) >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Вельмарис$' | head -n 1) || true
[ -n "$window" ] || fail "no window named Вельмарис appeared; program output: $(cat "$work/app.log")"
[ "$(xdotool getwindowpid "$window")" = "$app_pid" ] || fail "the window does not belong to the started program"
xdotool search --classname '^velmaris$' | grep -qx "$window" || fail "the window's WM_CLASS is not velmaris (StartupWMClass)"
kill -0 "$app_pid" 2>/dev/null || fail "the program has exited"
echo "window $window: $(xwininfo -id "$window" | grep -E 'Width|Height' | tr -s ' \n' ' ')"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=

echo "== removing"
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 purge -y -qq velmaris >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log"
    fail "apt-get purge failed"
}
installed=0
! dpkg-query -W -f='${Status}' velmaris 2>/dev/null | grep -q 'install ok installed' || fail "velmaris is still installed"
for f in "${files[@]}"; do
    [ ! -e "$f" ] || fail "$f is left behind"
done
[ -z "$(dpkg --audit)" ] || fail "dpkg reports broken packages: $(dpkg --audit)"
echo "package test passed"
