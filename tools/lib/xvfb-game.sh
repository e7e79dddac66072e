# shellcheck shell=bash
# Sourced by the shell checks that start the game the way a player's desktop would
# (tools/start-check, tests/packaging/install-check): a virtual X server of their own, the game's
# window found and measured through xdotool, the game retired as a player retires it, and the
# server stopped. Needs Xvfb and xdotool.
#
#   xvfb_start WORK          starts Xvfb on a free display; exports DISPLAY and an
#                            XDG_RUNTIME_DIR of its own in the folder WORK
#   game_start LOG CMD...    starts CMD (the game) in the background, its output to LOG
#   game_window              prints the id of the game's window once it is up (20 s at most)
#   window_size WID          prints the window's size as WIDTHxHEIGHT
#   game_retire WID          retires the game; 0 once it has exited with status 0, else 1 with
#                            the reason in $game_problem
#   xvfb_game_end            kills the game if it still runs and stops the server
# The game's and the server's process ids are in $game_pid and $xvfb_pid while they run.

xvfb_pid=
game_pid=
game_problem=

xvfb_start() {
    local work=$1 display
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/displayfd" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 20 display <"$work/displayfd"; then
        echo "Xvfb did not start; its log:" >&2
        cat "$work/xvfb.log" >&2
        return 1
    fi
    export DISPLAY=:$display XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

game_start() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    game_pid=$!
}

# The game's visible windows: its own, and the closing message once that is up.
game_windows() {
    xdotool search --onlyvisible --name '^Vesk$' 2>/dev/null || true
}

game_window() {
    timeout 20 xdotool search --sync --onlyvisible --name '^Vesk$' 2>/dev/null | head -n 1 || true
}

# xdotool's --shell output is read as KEY=VALUE lines, never run as shell code.
window_size() {
    local key value width= height=
    while IFS='=' read -r key value; do
        case $key in
            WIDTH) width=$value ;;
            HEIGHT) height=$value ;;
        esac
    done < <(xdotool getwindowgeometry --shell "$1" 2>/dev/null)
    [[ $width =~ ^[0-9]+$ && $height =~ ^[0-9]+$ ]] || return 1
    echo "${width}x$height"
}

# Space on the 「リタイヤ」 button, which has the focus when a game starts, then Return on the
# closing message. There is no window manager to give the window the keyboard; the closing
# message, a second window titled Vesk, takes it by itself.
game_retire() {
    local wid=$1 status
    xdotool windowfocus --sync "$wid" || true
    xdotool key space || true
    for _ in $(seq 1 50); do
        [[ $(game_windows | wc -l) -ge 2 ]] && break
        sleep 0.1
    done
    if [[ $(game_windows | wc -l) -lt 2 ]]; then
        game_problem="no closing message after space on the button"
        return 1
    fi
    xdotool key Return || true
    for _ in $(seq 1 50); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            status=0
            wait "$game_pid" || status=$?
            game_pid=
            if [[ $status != 0 ]]; then
                game_problem="the program exited with status $status"
                return 1
            fi
            return 0
        fi
        sleep 0.1
    done
    game_problem="the program is still running 5 s after the closing message"
    return 1
}

xvfb_game_end() {
    if [[ -n $game_pid ]]; then
        kill -9 "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
        game_pid=
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}
