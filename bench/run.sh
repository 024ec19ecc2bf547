#!/bin/bash
# `make bench`: every figure of the game's cost, in one table.
#   1. Google Benchmark, headless: a play pass without the present, DrawWalls
#      alone, a Settings screen pass, a win screen pass and loading the
#      largest shipped level, each also as a multiple of one full-screen
#      SDL_FillRect measured in the same run (the memory floor of a frame);
#   2. callgrind: instructions per play pass over a scripted walk;
#   3. the real game in a real window under Xvfb: passes per second while
#      playing (counted by wrapping SDL_Flip from outside, see
#      count_flips.cpp), and CPU use at the splash screen, the main menu and
#      in play;
#   4. with a browser build folder as second argument (make bench gives
#      build-web), the page in headless Chromium: passes per second and the
#      CPU use of all the browser's processes at the main menu and in play
#      (bench/web.mjs).
# Usage: bash bench/run.sh <build folder> [web build folder]
#   BENCH_WALK_PASSES (default 1000), BENCH_PLAY_SECONDS (default 10)
set -u

BUILD=$(cd "${1:?usage: run.sh <build folder>}" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WALK_PASSES=${BENCH_WALK_PASSES:-1000}
PLAY_SECONDS=${BENCH_PLAY_SECONDS:-10}
IDLE_SECONDS=5
source "$SOURCE/tests/e2e/lib/xgame.sh"
FAIL_PREFIX="bench: "

RequireTools jq valgrind Xvfb xdotool awk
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

# 3. The real game under Xvfb.
echo "bench: the game under Xvfb..." >&2
StartXvfb 191 240
CopyGame "$BUILD/game"
cp "$SOURCE"/data/levels/*.qlv "$WORK/game/Quorvel/" 2>/dev/null
if ! ls "$WORK/game/Quorvel/"lvl*.qlv >/dev/null 2>&1; then
    cp "$SOURCE/fuzz/corpus/level/square-43x43.qlv" "$WORK/game/Quorvel/lvl0.qlv"
fi
NowNs() { date +%s%N; }

# One run of the game with its window scaled $1 times: sets CPU_SPLASH,
# CPU_MENU, CPU_PLAY and PASS_RATE.
MeasureGame() {
    rm -f "$WORK/flips.txt"
    LaunchGame SDL12COMPAT_WINDOW_SCALING="$1" LD_PRELOAD="$BUILD/bench/libquorvel-count-flips.so" \
        QUORVEL_FLIP_LOG="$WORK/flips.txt"
    WaitForWindow
    sleep 1
    CPU_SPLASH=$(CpuPercent "$IDLE_SECONDS")
    xdotool key --window "$WINDOW" b
    sleep 1
    CPU_MENU=$(CpuPercent "$IDLE_SECONDS")
    xdotool key --window "$WINDOW" b  # Play
    sleep 1
    # Walk and turn: forward and left held together.
    xdotool keydown --window "$WINDOW" Up
    xdotool keydown --window "$WINDOW" Left
    sleep 0.5
    local start end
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
    PASS_RATE=$(awk -v a="$start" -v b="$end" '$1 >= a && $1 <= b {n++} END {printf "%.1f", n * 1e9 / (b - a)}' "$WORK/flips.txt")
}

# The game's own window is scaled 3 times; the 1x run shows how much of the
# CPU goes into scaling the picture up for the window.
MeasureGame 1
CPU1_SPLASH=$CPU_SPLASH CPU1_MENU=$CPU_MENU CPU1_PLAY=$CPU_PLAY RATE1=$PASS_RATE
MeasureGame 3

# 4. The browser build.
WEB_JSON=""
if [ -n "${2:-}" ]; then
    echo "bench: the browser build in headless Chromium..." >&2
    bash "$SOURCE/tests/web/deps.sh" || fail "cannot install the browser test's packages"
    WEB_JSON=$(node "$SOURCE/bench/web.mjs" "$2") || fail "the browser bench failed"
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
echo
printf "| %-46s | %11s | %11s |\n" "real window under Xvfb (one core = 100%)" "window 3x" "window 1x"
printf "|%s|%s|%s|\n" "------------------------------------------------" "-------------" "-------------"
printf "| %-46s | %11s | %11s |\n" "passes per second in play" "$PASS_RATE" "$RATE1"
for rate in "$PASS_RATE" "$RATE1"; do
    awk -v r="$rate" 'BEGIN {exit !(r < 59)}' && echo "bench: WARNING: the game did not hold 60 passes per second ($rate)" >&2
done
printf "| %-46s | %10s%% | %10s%% |\n" "CPU at the splash screen" "$CPU_SPLASH" "$CPU1_SPLASH"
printf "| %-46s | %10s%% | %10s%% |\n" "CPU at the main menu" "$CPU_MENU" "$CPU1_MENU"
printf "| %-46s | %10s%% | %10s%% |\n" "CPU while playing" "$CPU_PLAY" "$CPU1_PLAY"
if [ -n "$WEB_JSON" ]; then
    Web() { echo "$WEB_JSON" | jq -r "$1"; }
    echo
    printf "| %-46s | %11s | %11s |\n" "browser page, headless Chromium, no GPU" "main menu" "in play"
    printf "|%s|%s|%s|\n" "------------------------------------------------" "-------------" "-------------"
    printf "| %-46s | %11s | %11s |\n" "passes per second" "$(Web .menu.passRate)" "$(Web .play.passRate)"
    printf "| %-46s | %10s%% | %10s%% |\n" "CPU, all browser processes (one core = 100%)" "$(Web .menu.cpuPercent)" "$(Web .play.cpuPercent)"
fi
