#!/usr/bin/env bash
# End-to-end check of the built program in a real X server (Xvfb, no window
# manager), driven with a real input tool (xdotool) and judged by screenshots:
# start, choose a task, Run, click input neurons, open and close About, New,
# and close the window with its close box: the program must end cleanly (in
# a sanitizer build that includes the leak check at exit).
#
# usage: e2e_ui.sh PROGRAM WM_MESSAGE [SHOT_DIR]
# E2E_SCREEN sets the screen size (default 1280x800).
set -euo pipefail

program=$(realpath "$1")
export WM_MESSAGE=$(realpath "$2")
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
rm -f "$shots"/*.png

work=$(mktemp -d)
source "$(dirname "$0")/x11_helpers.sh"
trap cleanup EXIT

# ---- start -------------------------------------------------------------
screen=${E2E_SCREEN:-1280x800}
screen_w=${screen%x*}
screen_h=${screen#*x}
start_x "$screen"
start_program "$program"
wait_for 20 main_window >/dev/null || { echo "FAILED: no main window"; cat "$work/app.log"; exit 1; }
win=$(main_window)

# New runs by itself once the window is up: the AND network, all silver.
and_drawn() { shot start && [ "$(columns "$shots/start.png" "$silver")" == "2 4 1 1 4" ]; }
wait_for 20 and_drawn || true
check "AND network drawn at start (neurons per column)" "2 4 1 1 4" "$(columns "$shots/start.png" "$silver")"
check "nothing red at start" 0 "$(count "$shots/start.png" "$red")"
eval "$(xdotool getwindowgeometry --shell "$win")"
check "window fills the screen" "0 0 $screen_w $screen_h" "$X $Y $WIDTH $HEIGHT"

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

# ---- About, three times: from the menu by keyboard, closed by Escape, Enter
# and the close box ------------------------------------------------------------
for closer in Escape Return close-box; do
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
    check "About placed" "$(((screen_w - 298) / 2)) $(((screen_h - 234) / 2)) 298 234" "$X $Y $WIDTH $HEIGHT"
    if [ "$closer" == close-box ]; then
        close_box "$about"
    else
        xdotool key "$closer"
    fi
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

# ---- New: the same task afresh, with an empty log ---------------------------
find_tool_buttons "$shots/after-about.png" || true
check "New button found" yes "$([ -n "$new_x" ] && echo yes || echo no)"
if [ -n "$new_x" ]; then
    xdotool mousemove "$new_x" "$new_y" click 1
    fresh() { shot new && [ "$(count "$shots/new.png" "$red")" == 0 ]; }
    wait_for 10 fresh || true
    check "nothing red after New" 0 "$(count "$shots/new.png" "$red")"
    check "2-bit multiplication network drawn again" "4 16 4 4 16 16 16 16" "$(columns "$shots/new.png" "$silver")"
    # Copying from an empty log copies nothing: the clipboard stays empty.
    echo -n | xclip -selection clipboard -i
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    check "log empty after New" "" "$(xclip -o -selection clipboard)"
fi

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
strip() { "$convert" "$1" -crop "${screen%x*}x$((y + h + 4))+0+0" +repage "$2"; }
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

# ---- close the window with its close box ----------------------------------
close_program "$win" 60
check "program ends with status 0 when its window is closed" 0 "$app_status"
check "no sanitizer report" "" "$(sanitizer_reports)"
[ -z "$(sanitizer_reports)" ] || cat "$work/app.log"
grep -A3 'Suppressions used' "$work/app.log" || true

echo "screenshots in $shots"
[ $failures -eq 0 ] && echo "all end-to-end checks passed" || { echo "$failures end-to-end checks failed"; exit 1; }
