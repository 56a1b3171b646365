# Shared by the end-to-end scripts (sourced): an X server of their own with
# no window manager, the program started in it and closed the way a user
# closes it, polling, checks, and finding the picture's parts in screenshots.
#
# The sourcing script sets $work (a scratch directory, removed by cleanup) and
# $shots (where screenshots go), and calls cleanup on exit.

helpers_dir=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

for tool in Xvfb xdotool import xclip; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done
# ImageMagick's own convert, not a wrapper that may stand first in PATH.
convert=convert
[ -x /usr/bin/convert ] && convert=/usr/bin/convert

xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}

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

start_x() {  # start_x WIDTHxHEIGHT: sets DISPLAY
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 10 test -s "$work/display" || { echo "FAILED: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$(cat "$work/display")"
    echo "X display $DISPLAY, screen $1"
}

# Starts PROGRAM on the X server, its output in $work/app.log. A sanitizer
# build checks for leaks when it ends; what Qt and the system libraries leak
# on their own is suppressed (lsan.supp says what and why).
start_program() {  # start_program PROGRAM: sets app_pid
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1" \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$helpers_dir/lsan.supp" \
        QT_QPA_PLATFORM=xcb "$1" >"$work/app.log" 2>&1 &
    app_pid=$!
}

# The visible window with the given title; fails while there is none.
window_named() {  # window_named REGEX
    local found
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && echo "$found"
}
main_window() { window_named '^Вельмарис$'; }
about_window() { window_named '^О программе\.\.\.'; }
no_about() { [ -z "$(about_window)" ]; }

# The window manager's two messages, sent by the wm_message tool: the close
# box, and the ping a desktop uses to tell a window that stopped answering.
wm_message=${WM_MESSAGE:-}
close_box() {  # close_box WINDOW
    "$wm_message" close "$1"
}
# Qt answers a ping as soon as it reads it, possibly before it hands the input
# read with it to the widgets (which may start a run); a second ping is read
# only once that is done.
answers() {  # answers WINDOW SECONDS: the program handles its events again within SECONDS
    "$wm_message" ping "$1" $(($2 * 1000)) && "$wm_message" ping "$1" $(($2 * 1000))
}

# The program has ended (a child that ended stays a zombie until waited for).
program_ended() {
    [ ! -e "/proc/$app_pid" ] || grep -q '^State:[[:space:]]*Z' "/proc/$app_pid/status" 2>/dev/null
}

# Closes the main window with its close box and waits for the program to
# end. Sets app_status to its exit status, or to "still running".
close_program() {  # close_program WINDOW SECONDS
    close_box "$1"
    if wait_for "$2" program_ended; then
        app_status=0
        wait "$app_pid" || app_status=$?
        app_pid=
    else
        app_status="still running"
    fi
}

# What the sanitizers reported in the program's output, if anything.
sanitizer_reports() {
    grep -E 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)' "$work/app.log" || true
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

# Neuron-sized rectangles of COLOUR: 20 pixels wide, or wider where the
# 5-pixel stubs of the links, and on a wide screen the nearly level lines
# that lead to them, run into them. One "right top" line each.
neurons() {  # neurons SHOT COLOUR
    rects "$1" "$2" | awk '$1 >= 20 && $1 <= 40 { print $3 + $1, $4 }'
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

# The tool bar buttons' centres in a screenshot: Run is the green triangle,
# New the white sheet left of it. Sets run_x, run_y, new_x and new_y.
find_tool_buttons() {  # find_tool_buttons SHOT
    local w h x y
    run_x=
    new_x=
    read -r w h x y < <(rects "$1" "$green" Square:1 | head -1) || true
    [ -n "${x:-}" ] || return 1
    run_x=$((x + w / 2))
    run_y=$((y + h / 2))
    x=
    read -r w h x y < <(rects "$1" white Square:1 |
        awk -v rx="$run_x" -v ry="$run_y" '$3 < rx && $4 < ry && $4 + $2 > ry' | tail -1) || true
    [ -n "${x:-}" ] || return 1
    new_x=$((x + w / 2))
    new_y=$((y + h / 2))
}
