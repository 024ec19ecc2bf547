#!/bin/bash
# Soak test of the real program in a real window under a private Xvfb server:
# seeded random keys for SOAK_SECONDS (default 600) through every screen (the
# splash, the main menu, Settings, Info, Credits, play and, when a random walk
# finds a goal, the win screen). The game must never crash, and its memory
# (VmRSS) must not grow by more than SOAK_RSS_TOLERANCE_KB (default 2048)
# from the end of the warm-up (the first minute, or the first third of a
# shorter run) to the end.
#
# The keys follow a model of where the game is, so that the keys that leave
# the game (y and "Quit" on the main menu, Escape) are left out until the end;
# should the game end anyway (the model lost track), it is restarted, and
# memory is checked over every run that outlived its warm-up.
#
# Usage: bash tests/soak/soak.sh <game folder> [<folder of levels>]
#   SOAK_SECONDS, SOAK_SEED (default 1), SOAK_RSS_TOLERANCE_KB
set -u

GAME_SOURCE=${1:?usage: soak.sh <game folder> [<folder of levels>]}
GAME_SOURCE=$(cd "$GAME_SOURCE" && pwd) || exit 1
LEVELS=${2:-}
SOAK_SECONDS=${SOAK_SECONDS:-600}
SOAK_SEED=${SOAK_SEED:-1}
TOLERANCE_KB=${SOAK_RSS_TOLERANCE_KB:-2048}
WARMUP=$((SOAK_SECONDS / 3 < 60 ? SOAK_SECONDS / 3 : 60))
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../lib/xgame.sh"

RequireTools Xvfb xdotool
MakeWorkFolder quorvel-soak
StartXvfb 141 190

# The game folder, with the shipped levels in it.
CopyGame "$GAME_SOURCE"
rm -f "$WORK/game/Quorvel/settings.set"
if [ -n "$LEVELS" ]; then
    cp "$LEVELS"/lvl*.qlv "$WORK/game/Quorvel/" || fail "no levels to copy from $LEVELS"
fi
ls "$WORK/game/Quorvel/"lvl*.qlv >/dev/null 2>&1 || fail "no levels in the game folder"
echo "soak: $SOAK_SECONDS s, seed $SOAK_SEED, warm-up $WARMUP s, $(ls "$WORK/game/Quorvel/"lvl*.qlv | wc -l) levels"

RANDOM=$SOAK_SEED
START=$SECONDS
RUNS=0
CHECKED=0
PRESSES=0
WINDOW=""
declare -A VISITS=()

# Every run's output is kept, for the count of refused steps at the end.
StartGame() {
    LaunchGame --append
    GAME_START=$SECONDS
    BASELINE_KB=""
    RUNS=$((RUNS + 1))
    WaitForWindow
    sleep 0.5
    SCREEN=splash
    SELECTED=1
    STINT=0
}

RssKb() {
    awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status" 2>/dev/null
}

# Checks the memory of the run that is ending, from its warm-up on.
CheckRun() {
    [ -n "$BASELINE_KB" ] && [ -n "$LAST_KB" ] || return 0
    local growth=$((LAST_KB - BASELINE_KB))
    echo "soak: run $RUNS: VmRSS $BASELINE_KB kB after warm-up, $LAST_KB kB at the end ($growth kB)"
    [ "$growth" -le "$TOLERANCE_KB" ] || fail "VmRSS grew by $growth kB (more than $TOLERANCE_KB kB) in run $RUNS"
    CHECKED=$((CHECKED + 1))
}

# Called after every key: a game that has ended must have ended cleanly.
CheckAlive() {
    if GameRunning; then
        local kb
        kb=$(RssKb)
        [ -n "$kb" ] && LAST_KB=$kb
        if [ -z "$BASELINE_KB" ] && [ $((SECONDS - GAME_START)) -ge "$WARMUP" ]; then BASELINE_KB=$LAST_KB; fi
        return 0
    fi
    WaitForGameEnd 0
    [ "$GAME_STATUS" -eq 0 ] || fail "the game ended with status $GAME_STATUS on the $SCREEN screen after $PRESSES keys"
    echo "soak: the game quit (the key model lost track on $SCREEN); restarting"
    CheckRun
    StartGame
}

Tap() {
    xdotool key --window "$WINDOW" "$1" 2>/dev/null
    PRESSES=$((PRESSES + 1))
}

# Holds a key for 0.05..0.5 s.
Hold() {
    xdotool keydown --window "$WINDOW" "$1" 2>/dev/null
    sleep "0.$(printf '%02d' $((5 + RANDOM % 45)))"
    xdotool keyup --window "$WINDOW" "$1" 2>/dev/null
    PRESSES=$((PRESSES + 1))
}

Pick() {
    local -a options=("$@")
    echo "${options[RANDOM % ${#options[@]}]}"
}

# Each visit to a screen lasts a random number of actions (its stint); the
# main menu then sends the player on to the next screen of a tour that takes
# in play, Settings, Info and Credits in turn, so that even a short run
# reaches every screen.
TOUR=(1 2 1 3 1 4)
TOUR_INDEX=0
STINT=0
Enter() {
    SCREEN=$1
    SELECTED=1
    case $1 in
    play) STINT=$((10 + RANDOM % 40)) ;;
    main) STINT=$((2 + RANDOM % 6)); TARGET=${TOUR[TOUR_INDEX]}; TOUR_INDEX=$(((TOUR_INDEX + 1) % ${#TOUR[@]})) ;;
    *) STINT=$((3 + RANDOM % 12)) ;;
    esac
}

# One random action on the screen the model believes is shown.
Act() {
    VISITS[$SCREEN]=$((${VISITS[$SCREEN]:-0} + 1))
    STINT=$((STINT - 1))
    case $SCREEN in
    splash)
        Tap "$(Pick b Up Return x a)"
        Enter main
        ;;
    main)
        if [ "$STINT" -gt 0 ]; then
            # Keys that do nothing here but set or clear held flags.
            Tap "$(Pick Left Right a x r l c Return Tab)"
        elif [ "$SELECTED" -ne "$TARGET" ]; then
            # On toward the target, by the shorter way round the five items.
            if [ $(((TARGET - SELECTED + 5) % 5)) -le 2 ]; then
                Tap Down; SELECTED=$((SELECTED == 5 ? 1 : SELECTED + 1))
            else
                Tap Up; SELECTED=$((SELECTED == 1 ? 5 : SELECTED - 1))
            fi
        else
            Tap "$(Pick b s)"
            case $SELECTED in 1) Enter play ;; 2) Enter settings ;; 3) Enter info ;; 4) Enter credits ;; esac
        fi
        ;;
    settings)
        if [ "$STINT" -le 0 ]; then
            Tap "$(Pick b s y)"
            Enter main
            return
        fi
        local key
        key=$(Pick Up Down Left Right Left Right a x Return Tab)
        case $key in
        Up) Tap Up; SELECTED=$((SELECTED == 1 ? 6 : SELECTED - 1)) ;;
        Down) Tap Down; SELECTED=$((SELECTED == 6 ? 1 : SELECTED + 1)) ;;
        Left | Right) Hold "$key" ;;
        *) Tap "$key" ;;
        esac
        ;;
    info | credits)
        if [ "$STINT" -le 0 ]; then
            Tap y
            Enter main
            return
        fi
        Tap "$(Pick b s Up Down Left Right a x Return Tab)"
        ;;
    play)
        if [ "$STINT" -le 0 ]; then
            Tap Return
            Enter main
            return
        fi
        local key
        key=$(Pick Up Up Up Down Left Right Left Right x y a b c r l Tab Home End Prior Next)
        case $key in
        Up | Down | Left | Right | Home | End | Prior | Next | x | y) Hold "$key" ;;
        *) Tap "$key" ;;
        esac
        ;;
    esac
}

StartGame
while [ $((SECONDS - START)) -lt "$SOAK_SECONDS" ]; do
    Act
    sleep "0.0$((RANDOM % 10))"
    CheckAlive
done

# The end: Escape leaves from any screen but play; from play, Start first.
[ "$SCREEN" = play ] && { Tap Return; sleep 0.3; }
CheckAlive
Tap Escape
if ! WaitForGameEnd 2; then
    # Still running: most likely a win screen the model did not see. Any
    # button ends it, Start leaves the maze that follows, Escape the menu.
    Tap b; sleep 0.3; Tap Return; sleep 0.3; Tap Escape
    WaitForGameEnd 10 || fail "the game did not end within 10 s of Escape"
fi
[ "$GAME_STATUS" -eq 0 ] || fail "the game ended with status $GAME_STATUS at Escape"
CheckRun
[ "$CHECKED" -gt 0 ] || fail "no run of the game lasted past its $WARMUP s warm-up; memory was not checked"
visits=""
for screen in main settings info credits play; do
    visits="$visits $screen ${VISITS[$screen]:-0}"
done
echo "soak: $PRESSES keys in $RUNS runs; actions per screen:$visits"
echo "soak: $(grep -c -E '^(out|whops)$' "$WORK/stdout.txt") refused steps in play"
for screen in main settings info credits play; do
    [ -n "${VISITS[$screen]:-}" ] || fail "the $screen screen was never reached"
done
echo "PASS"
