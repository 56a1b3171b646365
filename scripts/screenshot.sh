#!/usr/bin/env bash
# Makes docs/screenshot.png: the program in a real window under Xvfb, after
# a 2-bit multiplication run with two input neurons clicked (pattern 0101).
#
# usage: screenshot.sh [SCALE [OUTPUT]]
# SCALE (1 or 2, default 1) is the screen scaling, as QT_SCALE_FACTOR; at 2
# the screen has twice the pixels each way and the shot shows the window as a
# 200% desktop would. OUTPUT defaults to docs/screenshot.png at scale 1 and
# docs/screenshot@SCALEx.png otherwise (both in the repository).
set -euo pipefail
scale=${1:-1}
case $scale in 1 | 2) ;; *) echo "usage: $0 [1|2 [OUTPUT]]" >&2; exit 2 ;; esac
if [ $# -ge 2 ]; then
    out=$(realpath -m "$2")
elif [ "$scale" = 1 ]; then
    out=docs/screenshot.png
else
    out=docs/screenshot@${scale}x.png
fi
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth xdotool imagemagick
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMARIS_BENCH=OFF -DVELMARIS_TESTS=OFF >/dev/null
cmake --build build-run --target velmaris

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 $((1100 * scale))x$((640 * scale))x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
export DISPLAY=":$(cat "$work/display")"

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale ./build-run/velmaris >/dev/null 2>&1 &
app_pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Вельмарис$' | head -1)
sleep 1
# "Умножение (2 бита)" from the task list, then Run from the menu, all by keyboard.
xdotool key Tab Down Down Down
sleep 0.5
xdotool key alt
sleep 0.2
xdotool key Right Down Return
sleep 2
# Flip input neurons 0 and 2: the picture's first column, found by its colour.
convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert
import -window root "$work/screen.png"
mapfile -t inputs < <("$convert" "$work/screen.png" -fill black +opaque '#C0C0C0' -fill white -opaque '#C0C0C0' \
    -morphology Open Square:2 -define connected-components:verbose=true -connected-components 4 null: |
    awk -v s="$scale" '$NF == "srgb(255,255,255)" { split($2, g, /[x+]/); if (g[1] >= 20 * s && g[1] <= 30 * s) print g[3], g[4] }' |
    sort -n -k1,1 -k2,2 | head -4)
for i in 0 2; do
    read -r x y <<<"${inputs[$i]}"
    xdotool mousemove $((x + 10 * scale)) $((y + 10 * scale)) click 1
    sleep 0.3
done
# Mouse out of the way, the log scrolled to its end.
xdotool mousemove $((1100 * scale - 1)) $((640 * scale - 1))
xdotool key shift+Tab ctrl+End
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$win" "$out"
echo "$out written"
