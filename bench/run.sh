#!/bin/bash
# `make bench`: every figure of the game's cost, in one table.
#   1. Google Benchmark, headless: a play pass without the present, DrawWalls
#      alone, a Settings screen pass, a win screen pass and loading the
#      largest shipped level, each also as a multiple of one full-screen
#      SDL_FillRect measured in the same run (the memory floor of a frame);
#      and a settings save, in an empty folder and beside 200,000 names of
#      its temporaries (which a save looks through only a few of);
#   2. callgrind: instructions per play pass over a scripted walk;
#   3. the real game under Xvfb with openbox, in the 3x window, a 1x window
#      and full screen, each with the present path the game chooses and with
#      the one it chose before (SDL's OpenGL renderer, linear scaling), side
#      by side: passes per second at the menu and in play (counted by wrapping
#      SDL_Flip from outside, see count_flips.cpp), and CPU use at the splash
#      screen, the main menu and in play.
#   4. with a browser build folder as second argument (make bench gives
#      build-web), the page in headless Chromium: passes per second and the
#      CPU use of all the browser's processes at the main menu, in play and
#      hidden, beside a floor page redrawing a 320x240 canvas at the same
#      scale on every frame (bench/web.mjs); and its weight: the bytes a
#      first visit to the game's page moves, the service worker's included,
#      and Lighthouse's mobile Time to Interactive (bench/first_visit.mjs).
# Usage: bash bench/run.sh <build folder> [web build folder]
#   BENCH_WALK_PASSES (default 1000), BENCH_PLAY_SECONDS (default 10)
set -u

BUILD=$(cd "${1:?usage: run.sh <build folder>}" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WALK_PASSES=${BENCH_WALK_PASSES:-1000}
PLAY_SECONDS=${BENCH_PLAY_SECONDS:-10}
IDLE_SECONDS=5
# The window helpers the build made (make all).
export QUORVEL_E2E_HELPERS=${QUORVEL_E2E_HELPERS:-$BUILD/e2e-helpers}
source "$SOURCE/tests/lib/xgame.sh"
FAIL_PREFIX="bench: "

RequireTools jq valgrind Xvfb xdotool awk openbox xprop xwininfo
MakeWorkFolder quorvel-bench

# 1. Google Benchmark.
echo "bench: Google Benchmark (headless)..." >&2
"$BUILD/bench/quorvel-bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$WORK/bench.json" 2>"$WORK/bench.err" || { cat "$WORK/bench.err"; fail "quorvel-bench failed"; }
# Median nanoseconds per pass (per iteration, divided by the passes counter where there is one).
Median() {
    jq -r --arg name "$1" '.benchmarks[] | select(.run_name == $name and .aggregate_name == "median")
        | (.real_time * (if .time_unit == "us" then 1000 elif .time_unit == "ms" then 1000000 else 1 end)
           / (.passes // 1))' "$WORK/bench.json"
}
LEVEL_NAME=$(jq -r '.benchmarks[] | select(.run_name == "LoadLargestLevel") | .label' "$WORK/bench.json" | head -n 1)
FILL=$(Median FullScreenFill)

# 2. Instructions per play pass.
echo "bench: callgrind walk of $WALK_PASSES passes..." >&2
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$WORK/walk.callgrind" \
    "$BUILD/bench/quorvel-walk" "" "$WALK_PASSES" >"$WORK/walk.out" 2>"$WORK/walk.err" || { cat "$WORK/walk.err"; fail "the walk failed"; }
WALK_IR=$(awk '/^(summary|totals):/ {print $2; exit}' "$WORK/walk.callgrind")
MEASURED=$(sed -n 's/^walk: \([0-9]*\) passes measured.*/\1/p' "$WORK/walk.err")
WALK_LEVEL=$(sed -n 's/^walk: [0-9]* passes measured in \(.*\) (.*/\1/p' "$WORK/walk.err")
[ -n "$WALK_IR" ] && [ -n "$MEASURED" ] && [ "$MEASURED" -gt 0 ] || fail "no instruction count from the walk"

# 3. The real game under Xvfb, with openbox as window manager (full screen
# needs one), once with today's present path and once with the one the game
# chose before it (SDL's default renderer, OpenGL, with linear scaling).
echo "bench: the game under Xvfb..." >&2
StartXvfb 191 240
StartWindowManager
CopyGame "$BUILD/game"
cp "$SOURCE"/data/levels/*.qlv "$WORK/game/Quorvel/" || fail "no shipped levels in $SOURCE/data/levels"
NowNs() { date +%s%N; }
OLD_PATH="SDL_RENDER_DRIVER=opengl SDL12COMPAT_SCALE_METHOD=linear"

# Passes per second counted between the times $1 and $2 (nanoseconds).
PassRate() {
    awk -v a="$1" -v b="$2" '$1 >= a && $1 <= b {n++} END {printf "%.1f", n * 1e9 / (b - a)}' "$WORK/flips.txt"
}

# One run of the game: $1 is "window" or "full" (switched with F11 at the
# splash screen), $2 the window scaling, the rest NAME=value settings. Sets
# CPU_SPLASH, CPU_MENU, CPU_PLAY, RATE_MENU and RATE_PLAY.
MeasureGame() {
    local mode=$1 scaling=$2
    shift 2
    rm -f "$WORK/flips.txt"
    # Each run starts in a window: the game remembers full screen between runs.
    rm -rf "$XDG_CONFIG_HOME/quorvel"
    LaunchGame SDL12COMPAT_WINDOW_SCALING="$scaling" LD_PRELOAD="$BUILD/bench/libquorvel-count-flips.so" \
        QUORVEL_FLIP_LOG="$WORK/flips.txt" "$@"
    WaitForWindow
    sleep 1
    FindShownWindow
    if [ "$mode" = full ]; then
        xdotool key --window "$WINDOW" F11
        AwaitGeometry "$(xdotool getdisplaygeometry | tr ' ' x)" || fail "F11 did not make the window full screen"
    fi
    CPU_SPLASH=$(CpuPercent "$IDLE_SECONDS")
    xdotool key --window "$WINDOW" b
    sleep 1
    local start end
    start=$(NowNs)
    CPU_MENU=$(CpuPercent "$IDLE_SECONDS")
    end=$(NowNs)
    local menuStart=$start menuEnd=$end
    xdotool key --window "$WINDOW" b  # Play
    sleep 1
    # Walk and turn: forward and left held together.
    xdotool keydown --window "$WINDOW" Up
    xdotool keydown --window "$WINDOW" Left
    sleep 0.5
    start=$(NowNs)
    CPU_PLAY=$(CpuPercent "$PLAY_SECONDS")
    end=$(NowNs)
    xdotool keyup --window "$WINDOW" Left
    xdotool keyup --window "$WINDOW" Up
    xdotool key --window "$WINDOW" Return
    sleep 0.5
    xdotool key --window "$WINDOW" Escape
    WaitForGameEnd 10 || fail "the game did not end at Escape"
    [ -s "$WORK/flips.txt" ] || fail "no presents were counted"
    RATE_MENU=$(PassRate "$menuStart" "$menuEnd")
    RATE_PLAY=$(PassRate "$start" "$end")
}

# Each case is measured with the path the game chooses by itself (now) and
# with the earlier one (before), in the 3x window, a 1x window and full
# screen. The figures go into FIG[<case>.<path>.<figure>].
declare -A FIG
CASES="window3 window1 full"
for case in $CASES; do
    for path in before now; do
        echo "bench: $case, $path..." >&2
        settings=()
        [ "$path" = before ] && read -r -a settings <<<"$OLD_PATH"
        case $case in
            window3) MeasureGame window 3 "${settings[@]}" ;;
            window1) MeasureGame window 1 "${settings[@]}" ;;
            full) MeasureGame full 3 "${settings[@]}" ;;
        esac
        FIG[$case.$path.splash]=$CPU_SPLASH FIG[$case.$path.menu]=$CPU_MENU FIG[$case.$path.play]=$CPU_PLAY
        FIG[$case.$path.rate_menu]=$RATE_MENU FIG[$case.$path.rate_play]=$RATE_PLAY
    done
done
FULL_SIZE=$(xdotool getdisplaygeometry | tr ' ' x)

# 4. The browser build.
WEB_JSON=""
if [ -n "${2:-}" ]; then
    echo "bench: the browser build in headless Chromium..." >&2
    bash "$SOURCE/tests/web/deps.sh" || fail "cannot install the browser test's packages"
    WEB_JSON=$(node "$SOURCE/bench/web.mjs" "$2") || fail "the browser bench failed"
    echo "bench: the browser build's first visit and Lighthouse..." >&2
    bash "$SOURCE/tests/web/deps.sh" "$SOURCE/bench/lighthouse" || fail "cannot install Lighthouse"
    VISIT_JSON=$(node "$SOURCE/bench/first_visit.mjs" "$2") || fail "the first-visit bench failed"
fi

# The table.
CPU_MODEL=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
CORES=$(nproc)
Row() {  # name, nanoseconds
    awk -v name="$1" -v ns="$2" -v fill="$FILL" 'BEGIN {
        if (ns >= 1000000) t = sprintf("%.2f ms", ns / 1e6); else t = sprintf("%.1f us", ns / 1e3);
        printf "| %-46s | %12s | %8.1f |\n", name, t, ns / fill }'
}
echo
echo "Machine: $CPU_MODEL, $CORES cores"
echo
printf "| %-46s | %12s | %8s |\n" "figure (headless, dummy video driver)" "time" "x fill"
printf "|%s|%s|%s|\n" "------------------------------------------------" "--------------" "----------"
Row "full-screen SDL_FillRect (the floor)" "$FILL"
Row "play pass: clear + DrawFrame, stats + compass" "$(Median PlayPass)"
Row "DrawWalls alone" "$(Median DrawWallsOnly)"
Row "Settings screen pass (13 texts)" "$(Median SettingsPass)"
Row "win screen pass" "$(Median WinScreenPasses)"
Row "LoadLevel $LEVEL_NAME" "$(Median LoadLargestLevel)"
echo
printf "| %-46s | %23s |\n" "figure" "value"
printf "|%s|%s|\n" "------------------------------------------------" "-------------------------"
printf "| %-46s | %23s |\n" "instructions per play pass (callgrind)" "$((WALK_IR / MEASURED))"
printf "| %-46s | %23s |\n" "  walk: $(basename "$WALK_LEVEL"), passes" "$MEASURED"
Milliseconds() { awk -v ns="$1" 'BEGIN {printf "%.2f ms", ns / 1e6}'; }
printf "| %-46s | %23s |\n" "a settings save (written, synced, renamed)" "$(Milliseconds "$(Median SaveBesideTemporaries/0/real_time)")"
printf "| %-46s | %23s |\n" "  beside 200,000 planted temporaries' names" \
    "$(Milliseconds "$(Median SaveBesideTemporaries/200000/real_time)")"
echo
# Goals for today's path, in percent of one core at the menu and in play.
declare -A GOAL=([window3]=8 [window1]=4 [full]=15)
printf "| %-34s | %9s | %9s | %9s | %9s | %9s | %9s |\n" "the game under Xvfb + openbox" \
    "3x before" "3x now" "1x before" "1x now" "full before" "full now"
printf "| %-34s | %9s | %9s | %9s | %9s | %9s | %9s |\n" "(one core = 100%; full: $FULL_SIZE)" "" "" "" "" "" ""
printf "|%s|%s|%s|%s|%s|%s|%s|\n" "------------------------------------" "-----------" "-----------" \
    "-----------" "-----------" "-----------" "-----------"
FigureRow() {  # label, figure, unit
    local cells=() case path
    for case in $CASES; do
        for path in before now; do
            cells+=("${FIG[$case.$path.$2]}$3")
        done
    done
    printf "| %-34s | %9s | %9s | %9s | %9s | %9s | %9s |\n" "$1" "${cells[@]}"
}
FigureRow "passes per second at the main menu" rate_menu ""
FigureRow "passes per second in play" rate_play ""
FigureRow "CPU at the splash screen" splash "%"
FigureRow "CPU at the main menu" menu "%"
FigureRow "CPU while playing" play "%"
echo
echo "Goals for now: at most ${GOAL[window3]}% in the 3x window, ${GOAL[window1]}% at 1x, ${GOAL[full]}% in full screen (menu and play), at 60 +- 1 passes per second."
for case in $CASES; do
    for path in before now; do
        for rate in "${FIG[$case.$path.rate_menu]}" "${FIG[$case.$path.rate_play]}"; do
            if awk -v r="$rate" 'BEGIN {exit !(r < 59 || r > 61)}'; then
                echo "bench: WARNING: $case, $path: the game did not hold 60 passes per second ($rate)" >&2
            fi
        done
    done
    for figure in menu play; do
        if [ "${FIG[$case.now.$figure]}" -gt "${GOAL[$case]}" ]; then
            echo "bench: WARNING: $case, now: CPU $figure ${FIG[$case.now.$figure]}% is above its goal of ${GOAL[$case]}%" >&2
        fi
    done
done
if [ -n "$WEB_JSON" ]; then
    Web() { echo "$WEB_JSON" | jq -r "$1"; }
    Times() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
    echo
    printf "| %-46s | %9s | %9s | %9s | %9s |\n" "browser page, headless Chromium, no GPU" "floor" "main menu" "in play" "hidden"
    printf "|%s|%s|%s|%s|%s|\n" "------------------------------------------------" "-----------" "-----------" \
        "-----------" "-----------"
    printf "| %-46s | %9s | %9s | %9s | %9s |\n" "passes (frames) per second" "$(Web .floor.passRate)" \
        "$(Web .menu.passRate)" "$(Web .play.passRate)" "$(Web .hidden.passRate)"
    printf "| %-46s | %8s%% | %8s%% | %8s%% | %8s%% |\n" "CPU, all browser processes (one core = 100%)" \
        "$(Web .floor.cpuPercent)" "$(Web .menu.cpuPercent)" "$(Web .play.cpuPercent)" "$(Web .hidden.cpuPercent)"
    printf "| %-46s | %9s | %9s | %9s | %9s |\n" "  times the floor" "1.00" \
        "$(Times "$(Web .menu.cpuPercent)" "$(Web .floor.cpuPercent)")" \
        "$(Times "$(Web .play.cpuPercent)" "$(Web .floor.cpuPercent)")" "-"
    echo
    echo "Goals for the browser page: at most 1.2 times the floor while shown, 0.5% hidden (the floor: a page"
    echo "redrawing a 320x240 canvas at 3x on every frame, in the same browser and run)."
    for figure in menu play; do
        if awk -v a="$(Web .$figure.cpuPercent)" -v b="$(Web .floor.cpuPercent)" 'BEGIN {exit !(a > 1.2 * b)}'; then
            echo "bench: WARNING: the browser page's CPU $figure is above 1.2 times the floor" >&2
        fi
    done
    if awk -v a="$(Web .hidden.cpuPercent)" 'BEGIN {exit !(a > 0.5)}'; then
        echo "bench: WARNING: the hidden browser page's CPU is above 0.5%" >&2
    fi
    # The page's weight, beside its goals.
    Visit() { echo "$VISIT_JSON" | jq -r "$1"; }
    VISIT_BYTES=$(Visit .firstVisit.bytes)
    TTI_MS=$(Visit .lighthouse.interactiveMs)
    MB() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1e6 }'; }
    echo
    printf "| %-58s | %12s | %12s |\n" "browser page's weight" "value" "goal"
    printf "|%s|%s|%s|\n" "------------------------------------------------------------" "--------------" "--------------"
    printf "| %-58s | %12s | %12s |\n" "bytes moved by a first visit, service worker included" "$(MB "$VISIT_BYTES")" "<= 1.60 MB"
    printf "| %-58s | %12s | %12s |\n" "  requests, files asked for more than once" \
        "$(Visit .firstVisit.requests), $(Visit .firstVisit.twice)" ""
    printf "| %-58s | %12s | %12s |\n" "Lighthouse mobile Time to Interactive" \
        "$(awk -v ms="$TTI_MS" 'BEGIN { printf "%.2f s", ms / 1000 }')" "<= 3.00 s"
    printf "| %-58s | %12s | %12s |\n" "  Lighthouse performance score" "$(Visit .lighthouse.performance)" ""
    echo
    echo "The largest answers of the first visit (bytes moved, times asked):"
    echo "$VISIT_JSON" | jq -r '.firstVisit.files[:8][] | "  \(.path)  \(.bytes)  x\(.times)"'
    if [ "$VISIT_BYTES" -gt 1600000 ]; then
        echo "bench: WARNING: a first visit moves more than 1.6 MB" >&2
    fi
    if [ "$TTI_MS" -gt 3000 ]; then
        echo "bench: WARNING: Lighthouse's mobile Time to Interactive is above 3 s" >&2
    fi
fi
