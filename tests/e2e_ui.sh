#!/usr/bin/env bash
# End-to-end check of the built program in a real X server (Xvfb, no window
# manager), driven with a real input tool (xdotool) and judged by screenshots:
# start, choose a task, Run, click input neurons, open and close About.
#
# usage: e2e_ui.sh PROGRAM [SHOT_DIR]
set -euo pipefail

program=$(realpath "$1")
shots=${2:-$(mktemp -d)}
mkdir -p "$shots"
rm -f "$shots"/*.png

for tool in Xvfb xdotool import xclip; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done
# ImageMagick's own convert, not a wrapper that may stand first in PATH.
convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
    if [ "$2" == "$3" ]; then
        echo "ok: $1"
    else
        echo "FAILED: $1: expected '$2', got '$3'"
        failures=$((failures + 1))
    fi
}

# Polls COMMAND until it succeeds, for at most SECONDS.
wait_for() {  # wait_for SECONDS COMMAND...
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $until ] && return 1
        sleep 0.2
    done
}

shot() {  # shot NAME: the whole screen
    import -window root "$shots/$1.png"
}

# Areas filled with exactly COLOUR, one "w h x y" line each, sorted left to
# right and top to bottom. Whatever is thinner than the kernel, 5x5 unless
# another is given (lines, for one), is opened away.
rects() {  # rects SHOT COLOUR [KERNEL]
    "$convert" "$1" -fill black +opaque "$2" -fill white -opaque "$2" -morphology Open "${3:-Square:2}" \
        -define connected-components:verbose=true -connected-components 4 null: |
        awk '$NF == "srgb(255,255,255)" || $NF == "gray(255)" { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4] }' |
        sort -n -k3,3 -k4,4
}

# Neuron-sized rectangles of COLOUR: 20 pixels wide, or a little wider where
# the 5-pixel stubs of the links run into them. One "right top" line each.
neurons() {  # neurons SHOT COLOUR
    rects "$1" "$2" | awk '$1 >= 20 && $1 <= 30 { print $3 + $1, $4 }'
}

# How many neurons of COLOUR each column holds, left to right, e.g. "2 4 1 1 4".
columns() {  # columns SHOT COLOUR
    neurons "$1" "$2" | awk '{ n[$1]++ } END { for (x in n) print x, n[x] }' | sort -n |
        awk '{ printf "%s%s", sep, $2; sep = " " } END { print "" }'
}

count() {  # count SHOT COLOUR: neurons of COLOUR
    neurons "$1" "$2" | wc -l
}

silver='#C0C0C0'
red='#FF0000'
green='#22A022'  # the Run picture's fill

# ---- start -------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 10 test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
echo "X display $DISPLAY"

QT_QPA_PLATFORM=xcb "$program" >"$work/app.log" 2>&1 &
app_pid=$!
main_window() { xdotool search --onlyvisible --name '^Вельмарис$' 2>/dev/null | head -1; }
wait_for 20 main_window >/dev/null || { echo "FAILED: no main window"; cat "$work/app.log"; exit 1; }
win=$(main_window)

# New runs by itself once the window is up: the AND network, all silver.
and_drawn() { shot start && [ "$(columns "$shots/start.png" "$silver")" == "2 4 1 1 4" ]; }
wait_for 20 and_drawn || true
check "AND network drawn at start (neurons per column)" "2 4 1 1 4" "$(columns "$shots/start.png" "$silver")"
check "nothing red at start" 0 "$(count "$shots/start.png" "$red")"
eval "$(xdotool getwindowgeometry --shell "$win")"
check "window fills the screen" "0 0 1280 800" "$X $Y $WIDTH $HEIGHT"

# ---- choose a task from the keyboard ------------------------------------
# The log has the focus; Tab goes on to the task list, three steps down is
# "Умножение (2 бита)": 4 inputs, 16 hidden, 4 outputs, 4 goals, 16x4 weights.
xdotool key Tab Down Down Down
mul2_drawn() { shot task && [ "$(columns "$shots/task.png" "$silver")" == "4 16 4 4 16 16 16 16" ]; }
wait_for 10 mul2_drawn || true
check "2-bit multiplication network drawn" "4 16 4 4 16 16 16 16" "$(columns "$shots/task.png" "$silver")"

# ---- Run, with the mouse on the tool bar's green triangle ---------------
rects "$shots/task.png" "$green" Square:1 >"$work/run-button"
check "one Run button on screen" 1 "$(wc -l <"$work/run-button")"
read -r w h x y <"$work/run-button"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
# 14 weights learned, and hidden neuron 0 on for the last pattern, 0000.
trained() { shot run && [ "$(count "$shots/run.png" "$red")" == 15 ]; }
wait_for 20 trained || true
check "red cells after the run (14 weights + hidden 0)" 15 "$(count "$shots/run.png" "$red")"

# The log, copied out of the log box through the clipboard.
xdotool key shift+Tab ctrl+a ctrl+c
sleep 0.3
xclip -o -selection clipboard >"$work/log.txt"
check "log lines" 99 "$(wc -l <"$work/log.txt" | awk '{ print $1 + 1 }')"
check "first log line" "Шаг=0  0000=0 (0)" "$(head -1 "$work/log.txt")"
check "last log line" "Ошибок = 14" "$(tail -n 1 "$work/log.txt")"

# ---- click input neurons 0 and 2: pattern 0101, 1 x 1 = 1 ---------------
# The first column's neurons, top to bottom, by their right edges.
mapfile -t inputs < <(neurons "$shots/run.png" "$silver" | sort -n -k1,1 -k2,2 | head -4)
for i in 0 2; do
    read -r right top <<<"${inputs[$i]}"
    xdotool mousemove $((right - 10)) $((top + 10)) click 1
    sleep 0.3
done
answered() { shot clicked && [ "$(count "$shots/clicked.png" "$red")" == 19 ]; }
wait_for 10 answered || true
check "red after the clicks (2 inputs, hidden 5, output 0, goal 0, 14 weights)" 19 \
    "$(count "$shots/clicked.png" "$red")"
read -r right top <<<"${inputs[0]}"
check "input neuron 0 is red" "$red" \
    "$("$convert" "$shots/clicked.png" -format "#%[hex:p{$((right - 10)),$((top + 10))}]" info:)"

# ---- About, twice: from the menu by keyboard, closed by Escape, then Enter --
about_window() { xdotool search --onlyvisible --name '^О программе\.\.\.' 2>/dev/null | head -1; }
no_about() { [ -z "$(about_window)" ]; }
for closer in Escape Return; do
    xdotool key alt
    sleep 0.2
    xdotool key Right Right Down
    sleep 0.3
    xdotool key Return
    wait_for 10 about_window >/dev/null || true
    about=$(about_window)
    check "About open (before $closer)" yes "$([ -n "$about" ] && echo yes || echo no)"
    [ -n "$about" ] || continue
    shot "about-$closer"
    eval "$(xdotool getwindowgeometry --shell "$about")"
    # Centred on the screen, and over the full-screen main window after that.
    check "About placed" "491 283 298 234" "$X $Y $WIDTH $HEIGHT"
    xdotool key "$closer"
    wait_for 10 no_about || true
    check "About closed by $closer" yes "$(no_about && echo yes || echo no)"
done

# The main window is as it was: the same picture, and it still has the keys.
shot after-about
for colour in "$silver" "$red"; do
    check "picture unchanged after About ($colour)" "$(rects "$shots/clicked.png" "$colour" | tr '\n' ' ')" \
        "$(rects "$shots/after-about.png" "$colour" | tr '\n' ' ')"
done
xdotool key ctrl+a ctrl+c
sleep 0.3
check "log unchanged after About" "Ошибок = 14" "$(xclip -o -selection clipboard | tail -n 1)"

# ---- a slow run of AND started from the menu ------------------------------
# The run keeps the event loop waiting, so the menu that started it must be
# painted over at once, not left on screen until the run ends.
xdotool key Tab Up Up Up Tab space
sleep 0.5
xdotool key alt
sleep 0.2
xdotool key Right Down Return
sleep 2
shot slow-run
read -r w h x y <"$work/run-button"
strip() { "$convert" "$1" -crop "1280x$((y + h + 4))+0+0" +repage "$2"; }
strip "$shots/after-about.png" "$work/bar-idle.png"
strip "$shots/slow-run.png" "$work/bar-run.png"
check "menu and tool bar as when idle, during a run started from the menu" 0 \
    "$(compare -metric AE "$work/bar-idle.png" "$work/bar-run.png" null: 2>&1 || true)"
check "the slow run shows its progress (hidden neuron on mid-run)" yes \
    "$([ "$(count "$shots/slow-run.png" "$red")" -ge 1 ] && echo yes || echo no)"
xdotool key shift+Tab shift+Tab  # back to the log, once the run lets go
slow_done() { xdotool key ctrl+a ctrl+c; sleep 0.3; [ "$(xclip -o -selection clipboard | tail -n 1)" == "Ошибок = 1" ]; }
wait_for 20 slow_done || true
check "slow AND run ends with its error count" "Ошибок = 1" "$(xclip -o -selection clipboard | tail -n 1)"

echo "screenshots in $shots"
[ $failures -eq 0 ] && echo "all end-to-end checks passed" || { echo "$failures end-to-end checks failed"; exit 1; }
