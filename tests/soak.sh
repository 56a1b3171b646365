#!/usr/bin/env bash
# Soak of the real window: under Xvfb (no window manager) the built program is
# driven with xdotool at random, with a fixed seed, for a bounded time and
# number of actions: task choices, Run, New, slow mode on and off, clicks on
# the picture and anywhere on the window, resizes from a pixel up to twice the
# screen, About opened and closed by Enter, Escape and the close box.
#
# After every action the program must still run and answer the window
# manager's ping. Its resident memory is sampled after every action and must
# stay flat. At the end a Run of AND must still write its exact log, and
# closing the window must end the program cleanly (with the leak check, in a
# sanitizer build).
#
# usage: soak.sh PROGRAM WM_MESSAGE [SHOT_DIR]
# SOAK_SEED (default 20260), SOAK_SECONDS (180) and SOAK_ACTIONS (1500) change
# the run; the seed printed at the start replays it.
set -euo pipefail

program=$(realpath "$1")
export WM_MESSAGE=$(realpath "$2")
shots=${3:-$(mktemp -d)}
mkdir -p "$shots"
rm -f "$shots"/*.png "$shots/trace.txt"

work=$(mktemp -d)
source "$(dirname "$0")/x11_helpers.sh"
trap cleanup EXIT

seed=${SOAK_SEED:-20260}
seconds=${SOAK_SECONDS:-180}
max_actions=${SOAK_ACTIONS:-1500}
RANDOM=$seed
echo "soak: seed $seed, at most $seconds s and $max_actions actions"
echo "replay: SOAK_SEED=$seed SOAK_SECONDS=$seconds SOAK_ACTIONS=$max_actions bash $0 $*"

# The longest the program may legitimately be busy: a whole 8-bit run takes a
# few seconds (more in a sanitizer build on a loaded machine), a slow run of a
# 2-bit task 4.5 s. A slow run of an 8-bit task would take over four minutes;
# the soak never starts one, so no answer within this limit is a hang.
busy_limit=60

# Each task's last log line; no two are alike, so it also tells which task ran.
errors=("Ошибок = 1" "Ошибок = 3" "Ошибок = 2" "Ошибок = 14" "Ошибок = 678" "Ошибок = 615" "Ошибок = 1024")
and_log="Шаг=0  00=0 (0)
Шаг=1  01=0 (0)
Шаг=2  10=0 (0)
Шаг=3  11=1 (0)
Шаг=4  00=0 (0)
Шаг=5  01=0 (0)
Шаг=6  10=0 (0)
Шаг=7  11=1 (1)
Шаг=8  00=0 (0)
Обученные веса:
W[0,0]=0
W[1,0]=0
W[2,0]=0
W[3,0]=1
Ошибок = 1"

fail() {
    echo "FAILED: $*"
    echo "after $actions actions; replay with SOAK_SEED=$seed; the last ones:"
    tail -n 10 "$shots/trace.txt" 2>/dev/null || true
    shot failure 2>/dev/null || true
    echo "--- program output"
    tail -n 40 "$work/app.log"
    exit 1
}

roll() {  # roll N: r := 0 .. N-1 (sets r: a subshell would not advance RANDOM)
    r=$((RANDOM % $1))
}
between() {  # between LOW HIGH: r := LOW .. HIGH
    r=$(($1 + RANDOM % ($2 - $1 + 1)))
}

# ---- start ------------------------------------------------------------------
start_x 1280x800
start_program "$program"
wait_for 20 main_window >/dev/null || fail "no main window"
win=$(main_window)
and_drawn() { shot start && [ "$(columns "$shots/start.png" "$silver")" == "2 4 1 1 4" ]; }
wait_for 20 and_drawn || fail "the AND network is not drawn at start"
eval "$(xdotool getwindowgeometry --shell "$win")"
start_w=$WIDTH
start_h=$HEIGHT

# ---- where the controls are ---------------------------------------------------
# Found once in the start picture, as offsets from the window's top left;
# the layout keeps them there at any window size large enough to show them.
# The picture: the largest white area. The log: the white area left of it.
img_x=
memo_x=
read -r img_w img_h img_x img_y < <(rects "$shots/start.png" white | sort -n -r -k1,1 | head -1) || true
read -r _ _ memo_x memo_y < <(rects "$shots/start.png" white | awk -v x="$img_x" '$3 < x && $2 > 100' | head -1) || true
[ -n "$img_x" ] && [ -n "$memo_x" ] || fail "the picture or the log box not found"
# The bitmap is made at the picture's start size and never grows.
img_right_margin=$((start_w - img_x - img_w))
img_bottom_margin=$((start_h - img_y - img_h))
find_tool_buttons "$shots/start.png" || fail "the tool bar's New and Run buttons not found"
# The panel above the log holds the task list at (24, 16), 145 wide, and the
# "Медленно" box at (24, 48), its square at the left; the log starts under it.
panel_x=$((memo_x - 1))
panel_y=$((memo_y - 81))
list_x=$((panel_x + 24 + 72))
list_y=$((panel_y + 16 + 10))
box_x=$((panel_x + 24 + 7))
box_y=$((panel_y + 48 + 8))
box_crop="17x17+$((box_x - 8))+$((box_y - 8))"
echo "picture ${img_w}x${img_h}+$img_x+$img_y, log at $memo_x,$memo_y, New $new_x,$new_y, Run $run_x,$run_y," \
    "task list $list_x,$list_y, slow box $box_x,$box_y"
# The controls are where they were found only in a window no smaller than
# the program asks for (smaller, its layout lets them overlap; only a window
# manager would keep it from being made so), and large enough to show them.
read -r min_w min_h < <(xprop -id "$win" WM_NORMAL_HINTS | awk '/minimum size/ { print $(NF - 2), $NF }') || true
[ -n "${min_w:-}" ] || fail "the window asks for no minimum size"
usable_w=$((panel_x + 190 > min_w ? panel_x + 190 : min_w))
usable_h=$((memo_y + 5 > min_h ? memo_y + 5 : min_h))
echo "window at least ${min_w}x$min_h; the soak uses the controls in one at least ${usable_w}x$usable_h"

# Out of the way of every control, so that no hover changes their look.
park_mouse() { xdotool mousemove $((start_w - 1)) $((start_h - 1)); }

box_picture() {  # box_picture FILE: the slow box's square, as now on screen
    park_mouse
    sleep 0.1
    import -window root -crop "$box_crop" +repage "$1"
}
compare=compare
[ -x /usr/bin/compare ] && compare=/usr/bin/compare
differs() {  # differs A B: how many pixels differ
    "$compare" -metric AE "$1" "$2" null: 2>&1 || true
}

# The box's look unchecked and checked, and proof that a click reaches it.
box_picture "$work/box-off.png"
xdotool mousemove "$box_x" "$box_y" click 1
box_picture "$work/box-on.png"
xdotool mousemove "$box_x" "$box_y" click 1
box_picture "$work/box-now.png"
[ "$(differs "$work/box-off.png" "$work/box-on.png")" -gt 10 ] || fail "a click on the slow box does not check it"
[ "$(differs "$work/box-off.png" "$work/box-now.png")" -eq 0 ] || fail "a second click does not uncheck the slow box"

# Whether the box is checked now: it must look exactly as one of the two
# (a moment after a resize it may not be painted yet).
slow_on_screen() {
    local i
    for ((i = 0; i < 10; i++)); do
        box_picture "$work/box-now.png"
        [ "$(differs "$work/box-now.png" "$work/box-on.png")" -eq 0 ] && return 0
        [ "$(differs "$work/box-now.png" "$work/box-off.png")" -eq 0 ] && return 1
        sleep 0.3
    done
    fail "the slow box looks neither checked nor unchecked"
}

# ---- the model: what the soak believes the program shows -----------------------
task=0     # selected in the task list
slow=0     # the "Медленно" box
width=$start_w
height=$start_h
actions=0
declare -A done_count=()
rss_samples=()
started=$SECONDS

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

# After every action: the program still runs, answers, and its memory is noted.
alive() {  # alive WHAT
    program_ended && fail "the program ended during $1"
    answers "$win" "$busy_limit" || fail "the window stopped answering after $1"
    rss_samples+=("$(rss)")
}

act() {  # act NAME [DETAILS]: counts an action and traces it
    actions=$((actions + 1))
    done_count[$1]=$((${done_count[$1]:-0} + 1))
    echo "$actions $((SECONDS - started))s $* (window ${width}x$height, task $task, slow $slow)" >>"$shots/trace.txt"
}

resize_to() {  # resize_to W H
    xdotool windowsize "$win" "$1" "$2"
    width=$1
    height=$2
    act resize "$1x$2"
    alive "a resize to $1x$2"
}

# The controls are reachable only in a window that shows them.
make_usable() {
    if [ "$width" -lt "$usable_w" ] || [ "$height" -lt "$usable_h" ]; then
        between "$usable_w" "$start_w"
        local w=$r
        between "$usable_h" "$start_h"
        resize_to "$w" "$r"
    fi
}

# Opens a menu by keyboard and picks an entry: MENU is how many times Right
# from "Файл", the entry is the menu's first.
menu_pick() {  # menu_pick MENU
    xdotool key alt
    sleep 0.2
    local keys=()
    for ((i = 0; i < $1; i++)); do keys+=(Right); done
    xdotool key "${keys[@]}" Down
    sleep 0.3
    xdotool key Return
}

choose_task() {  # choose_task TASK: from the list's drop-down, by keyboard
    make_usable
    xdotool mousemove "$list_x" "$list_y" click 1
    sleep 0.3
    local keys=(Home)
    for ((i = 0; i < $1; i++)); do keys+=(Down); done
    xdotool key "${keys[@]}" Return
    task=$1
    act task "$1"
    alive "choosing task $1"
}

toggle_slow() {
    make_usable
    xdotool mousemove "$box_x" "$box_y" click 1
    slow=$((1 - slow))
    act slow
    alive "a click on the slow box"
}

new_command() {
    roll 2
    if [ $r -eq 0 ]; then
        make_usable
        xdotool mousemove "$new_x" "$new_y" click 1
    else
        menu_pick 0
    fi
    slow=0
    act new
    alive "New"
}

# How many input neurons the picture shows, or nothing when the window is
# larger than the picture's bitmap and the column may lie outside it.
input_neurons() {
    [ "$width" -le "$start_w" ] && [ "$height" -le "$start_h" ] || return 0
    local shot_file="$shots/inputs.png"
    park_mouse
    import -window root "$shot_file"
    local in_x=$((img_x + ($width - img_x - img_right_margin) / 10))
    { neurons "$shot_file" "$silver"; neurons "$shot_file" "$red"; } |
        awk -v x="$in_x" '$1 >= x + 18 && $1 <= x + 22' | wc -l
}

# The log as the log box shows it, copied through the clipboard.
read_log() {  # read_log FILE
    make_usable
    echo -n | xclip -selection clipboard -i
    between "$((memo_x + 5))" "$((memo_x + 150))"
    xdotool mousemove "$r" "$((memo_y + 20))" click 1
    xdotool key ctrl+a ctrl+c
    local i
    for ((i = 0; i < 25; i++)); do
        sleep 0.2
        xclip -o -selection clipboard >"$1" 2>/dev/null && [ -s "$1" ] && return 0
    done
    : >"$1"
}

# Run, by the tool bar or the menu. A slow run is for a 2-bit task seen on
# screen only, and even then only now and then (slow_run does one on
# purpose); otherwise the box is unchecked first.
run_command() {  # run_command [check|slow]: "check": the log must end as the task's
    make_usable
    if slow_on_screen; then
        slow=1
        roll 6
        if [ "${1:-}" != slow ] && [ $r -ne 0 ] || [ "$(input_neurons)" != 2 ]; then
            xdotool mousemove "$box_x" "$box_y" click 1
            slow=0
            act slow
            alive "unchecking the slow box"
            slow_on_screen && fail "the slow box stays checked"
        fi
    else
        slow=0
    fi
    roll 2
    if [ $r -eq 0 ]; then
        xdotool mousemove "$run_x" "$run_y" click 1
    else
        menu_pick 1
    fi
    if [ $slow -eq 1 ]; then act "run, slow"; else act run "task $task"; fi
    alive "Run of task $task (slow $slow)"
    if [ "${1:-}" == check ] || [ "${1:-}" == slow ]; then
        read_log "$work/log.txt"
        local last
        last=$(tail -n 1 "$work/log.txt")
        [ "$last" == "${errors[$task]}" ] || fail "Run of task $task: the log ends with '$last'"
    fi
}

picture_click() {
    local w=$((width - img_x - img_right_margin))
    local h=$((height - img_y - img_bottom_margin))
    if [ $w -lt 1 ] || [ $h -lt 1 ]; then
        window_click
        return
    fi
    local x y
    roll 2
    if [ $r -eq 0 ]; then
        # The input column, where a press flips a neuron.
        between 0 20
        x=$((img_x + w / 10 + r))
    else
        roll "$w"
        x=$((img_x + r))
    fi
    roll "$h"
    y=$((img_y + r))
    [ $x -lt "$width" ] || x=$((width - 1))
    roll 3
    local button=$((r + 1))
    roll 5
    local repeat=$([ $r -eq 0 ] && echo 2 || echo 1)
    xdotool mousemove "$x" "$y" click --repeat "$repeat" --delay 60 "$button"
    act picture-click "button $button x$repeat at $x,$y"
    alive "a click ($button x$repeat) on the picture at $x,$y"
}

# Anywhere on the window but the commands (tool bar buttons, task list, slow
# box), which have their own actions. A menu or context menu that opens is
# closed again with Escape, and a second Escape takes the keys back from the
# menu bar.
window_click() {
    local x y tries=0
    while :; do
        roll "$width"
        x=$r
        roll "$height"
        y=$r
        [ $x -lt $((panel_x + 190)) ] && [ $y -ge 20 ] && [ $y -lt $memo_y ] || break
        tries=$((tries + 1))
        [ $tries -lt 20 ] || return 0
    done
    # Left or right button: a middle click would paste into the log.
    roll 4
    local button=$([ $r -eq 0 ] && echo 3 || echo 1)
    xdotool mousemove "$x" "$y" click "$button"
    if [ "$button" == 3 ] || [ $y -lt 20 ]; then
        sleep 0.2
        xdotool key Escape
        sleep 0.2
        xdotool key Escape
    fi
    act window-click "button $button at $x,$y"
    alive "a click ($button) on the window at $x,$y"
}

random_resize() {
    local w h
    roll 7
    case $r in
    0) between 1 12; w=$r; between 1 12; h=$r ;;               # a few pixels
    1) between 1 12; w=$r; between 100 "$start_h"; h=$r ;;     # a sliver, tall
    2) between 100 "$start_w"; w=$r; between 1 12; h=$r ;;     # a sliver, wide
    3) between 13 400; w=$r; between 13 300; h=$r ;;           # small
    4) between 400 "$start_w"; w=$r; between 300 "$start_h"; h=$r ;;
    5) between "$start_w" $((2 * start_w)); w=$r; between "$start_h" $((2 * start_h)); h=$r ;;  # beyond the screen
    6) w=$start_w; h=$start_h ;;
    esac
    resize_to "$w" "$h"
}

about() {
    menu_pick 2
    wait_for 5 about_window >/dev/null || fail "About did not open"
    local dialog
    dialog=$(about_window)
    roll 3
    case $r in
    0) xdotool key Return; how=Enter ;;
    1) xdotool key Escape; how=Escape ;;
    2) close_box "$dialog"; how="the close box" ;;
    esac
    wait_for 5 no_about || fail "About did not close by $how"
    act "about ($how)"
    alive "About closed by $how"
}

# An occasional slow run: a 2-bit task, nine steps of half a second.
slow_run() {
    make_usable
    # Only where the picture can show the task's input column.
    [ "$width" -le "$start_w" ] && [ "$height" -le "$start_h" ] || resize_to "$start_w" "$start_h"
    roll 3
    choose_task $r
    slow_on_screen || toggle_slow
    slow=1
    run_command slow
}

# The same steps at the end of the warm-up and at the very end, so that the
# two memory samples are taken in the same state: the start size, AND run.
# Sets checkpoint_rss.
checkpoint() {  # checkpoint NAME
    resize_to "$start_w" "$start_h"
    new_command
    choose_task 0
    run_command
    read_log "$work/log.txt"
    check "$1: the AND log, all 15 lines" "$and_log" "$(cat "$work/log.txt")"
    [ "$(cat "$work/log.txt")" == "$and_log" ] || fail "$1: the AND log is wrong"
    park_mouse
    answers "$win" "$busy_limit" || fail "the window stopped answering at $1"
    checkpoint_rss=$(rss)
}

# ---- warm-up: the heaviest things once, so that caches are full ----------------
choose_task 6
run_command check
resize_to $((2 * start_w)) $((2 * start_h))
resize_to 5 5
about
choose_task 5
run_command check
checkpoint warm-up
warm_rss=$checkpoint_rss
echo "after warm-up ($actions actions, $((SECONDS - started)) s): VmRSS $warm_rss kB"

# ---- the soak ----------------------------------------------------------------------
next_report=$((SECONDS + 10))
while [ $((SECONDS - started)) -lt "$seconds" ] && [ "$actions" -lt "$max_actions" ]; do
    roll 100
    if [ $r -lt 10 ]; then
        roll 7
        choose_task $r
    elif [ $r -lt 18 ]; then
        roll 3
        run_command "$([ $r -eq 0 ] && echo check || true)"
    elif [ $r -lt 23 ]; then
        new_command
    elif [ $r -lt 30 ]; then
        toggle_slow
    elif [ $r -lt 65 ]; then
        picture_click
    elif [ $r -lt 75 ]; then
        window_click
    elif [ $r -lt 90 ]; then
        random_resize
    elif [ $r -lt 99 ]; then
        about
    else
        slow_run
    fi
    if [ $SECONDS -ge $next_report ]; then
        echo "$((SECONDS - started)) s: $actions actions, window ${width}x$height, task $task, slow $slow," \
            "VmRSS ${rss_samples[-1]} kB"
        next_report=$((SECONDS + 10))
    fi
done

# ---- the end: AND still learns exactly, memory is flat, the window closes -------------
checkpoint end
final_rss=$checkpoint_rss
peak_rss=$(printf '%s\n' "${rss_samples[@]}" | sort -n | tail -1)
echo "actions: $actions in $((SECONDS - started)) s"
for name in "${!done_count[@]}"; do echo "  $name: ${done_count[$name]}"; done | sort
echo "VmRSS samples (kB), one per action:"
printf '%s\n' "${rss_samples[@]}" | paste -sd ' ' | fold -s -w 120
echo "VmRSS after warm-up $warm_rss kB, peak $peak_rss kB, final $final_rss kB"

if ldd "$program" | grep -q libasan; then
    # The address sanitizer keeps freed memory in quarantine (up to 256 MB)
    # to catch late use, so memory grows by design; leaks are judged by
    # LeakSanitizer when the program ends.
    echo "sanitizer build: memory printed, not judged"
else
    # Both samples are taken in the same state, and between soaks they differ
    # by about 1 MB. The allowance is for what may still fill after warm-up
    # and then stays: Qt's pixmap cache (at most 10 MB), glyph caches, the
    # allocator's free lists. Leaking one picture bitmap (3 MB) or one 8-bit
    # log per Run would pass it within the soak's runs.
    limit=$((warm_rss * 5 / 4 + 10 * 1024))
    [ "$final_rss" -le "$limit" ] && verdict=yes || verdict=no
    check "memory flat: final $final_rss kB <= 1.25 x warm-up + 10 MB = $limit kB" yes "$verdict"
fi

close_program "$win" 60
check "program ends with status 0 when its window is closed" 0 "$app_status"
check "no sanitizer report" "" "$(sanitizer_reports)"
[ -z "$(sanitizer_reports)" ] || cat "$work/app.log"
grep -A3 'Suppressions used' "$work/app.log" || true

[ $failures -eq 0 ] && echo "soak passed" || { echo "$failures soak checks failed"; exit 1; }
