#!/bin/bash
# Runs the fuzz targets of a clang fuzz build (cmake -DQUORVEL_FUZZ=ON).
#   fuzz/run.sh regress <build folder>
#       every seed (fuzz/corpus/<kind>/, and the shipped levels of
#       data/levels/ for the level targets) and every input that ever failed
#       (fuzz/regressions/<kind>/) through each target, once each;
#   fuzz/run.sh campaign <build folder>
#       every target at once for FUZZ_SECONDS (default 600), as libFuzzer
#       -jobs spread over FUZZ_JOBS cores (default: all of them; the loader
#       target gets a quarter, the others a sixth each), growing the corpus kept
#       in <build folder>/corpus/<kind>/. Prints, per target, the executions,
#       executions per second (all jobs together, and per job), the coverage
#       features reached and the findings, whose inputs land in
#       <build folder>/findings/<target>/. Fix what they show, then keep the
#       input in fuzz/regressions/<kind>/. The targets' standard error is
#       closed (-close_fd_mask=2): the game says a line for every input it
#       refuses, which over a long run would fill the disk; libFuzzer's lines,
#       the sanitizers' reports and a target's finding still reach the logs.
#       It says the disk it uses first and the size of the logs last.
# Exits non-zero when any input makes a target fail.
set -u

MODE=${1:?usage: run.sh regress|campaign <build folder>}
BUILD=$(cd "${2:?usage: run.sh regress|campaign <build folder>}" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
FUZZ_SECONDS=${FUZZ_SECONDS:-600}
FUZZ_JOBS=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The targets, as fuzz/CMakeLists.txt lists them.
TARGETS=$(tr ';' ' ' <"$BUILD/fuzz/targets.txt") || exit 1

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export LSAN_OPTIONS=suppressions=$SOURCE/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The kind of file a target reads.
Kind() {
    case $1 in loader|play) echo level ;; settings) echo settings ;; pictures) echo picture ;; font) echo font ;; link) echo link ;; esac
}

# The seed folders of a kind.
Seeds() {
    echo "$SOURCE/fuzz/corpus/$1"
    [ "$1" = level ] && [ -d "$SOURCE/data/levels" ] && echo "$SOURCE/data/levels"
}

# Inputs never need to be longer: the largest level that fits holds 2048
# cells plus line ends, a settings file is six short numbers; a picture of
# a few dozen pixels reaches every header and decoding path, a font input
# is a list of edits to the game's font, and a link's stream of the largest
# level is shorter still.
MaxLength() {
    case $1 in level) echo 8192 ;; settings) echo 512 ;; picture) echo 4096 ;; font) echo 4096 ;; link) echo 8192 ;; esac
}

# How many jobs a target runs: a quarter of the cores for the loader, a
# sixth for each of the others, at least one each.
Jobs() {
    local share
    case $1 in loader) share=$((FUZZ_JOBS / 4)) ;; *) share=$((FUZZ_JOBS / 6)) ;; esac
    [ "$share" -ge 1 ] && echo "$share" || echo 1
}

status=0
for target in $TARGETS; do
    [ -x "$BUILD/fuzz/fuzz_$target" ] || { echo "run.sh: $BUILD/fuzz/fuzz_$target is not built"; exit 1; }
done

case $MODE in
regress)
    for target in $TARGETS; do
        kind=$(Kind "$target")
        # shellcheck disable=SC2046
        inputs=$(find $(Seeds "$kind") "$SOURCE/fuzz/regressions/$kind" -type f ! -name '.*' | sort)
        count=$(echo "$inputs" | grep -c .)
        log=$BUILD/fuzz-regress-$target.log
        # shellcheck disable=SC2086
        if "$BUILD/fuzz/fuzz_$target" -runs=1 -timeout=30 -artifact_prefix="$BUILD/" $inputs >"$log" 2>&1; then
            echo "fuzz_$target: $count seed and regression inputs pass"
        else
            tail -n 40 "$log"
            echo "fuzz_$target: FAILED on a seed or regression input (log: $log)"
            status=1
        fi
    done
    ;;
campaign)
    # Where the corpus, the findings and the logs go, and the room left there.
    df -h "$BUILD" | awk -v build="$BUILD" 'NR == 2 {print "fuzz: corpus, findings and logs in " build " on " $1 " (" $6 "), " $4 " free"}'
    # Each job writes its inputs in a game folder of its own (fuzz_setup.cpp).
    inputs=/tmp
    [ -w /dev/shm ] && inputs=/dev/shm
    df -h "$inputs" | awk -v inputs="$inputs" 'NR == 2 {print "fuzz: the jobs'"'"' game folders in " inputs " on " $1 " (" $6 "), " $4 " free"}'
    pids=""
    for target in $TARGETS; do
        kind=$(Kind "$target")
        corpus=$BUILD/corpus/$kind
        findings=$BUILD/findings/$target
        run=$BUILD/fuzz-run/$target   # where the jobs' logs go
        rm -rf "$run"
        mkdir -p "$corpus" "$findings" "$run"
        jobs=$(Jobs "$target")
        # shellcheck disable=SC2046
        (cd "$run" && exec "$BUILD/fuzz/fuzz_$target" "$corpus" $(Seeds "$kind") "$SOURCE/fuzz/regressions/$kind" \
            -jobs="$jobs" -workers="$jobs" -max_total_time="$FUZZ_SECONDS" -max_len="$(MaxLength "$kind")" \
            -timeout=30 -artifact_prefix="$findings/" -print_final_stats=1 -close_fd_mask=2 >"$run/jobs.log" 2>&1) &
        pids="$pids $!"
        echo "fuzz_$target: $jobs job(s) for $FUZZ_SECONDS s"
    done
    for pid in $pids; do wait "$pid"; done
    for target in $TARGETS; do
        run=$BUILD/fuzz-run/$target
        findings=$BUILD/findings/$target
        logs=$(find "$run" -name 'fuzz-*.log' | sort)
        [ -n "$logs" ] || { echo "fuzz_$target: no job logs in $run"; status=1; continue; }
        # shellcheck disable=SC2086
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' $logs | awk '{s += $1} END {print s + 0}')
        # shellcheck disable=SC2086
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' $logs | awk '{s += $1; n++} END {printf "%d %d", s, n ? s / n : 0}')
        # shellcheck disable=SC2086
        features=$(grep -ho ' ft: [0-9]*' $logs | awk '$2 > m {m = $2} END {print m + 0}')
        found=$(find "$findings" -type f -newer "$run/jobs.log" 2>/dev/null | wc -l)
        # shellcheck disable=SC2086
        if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written' $logs; then
            found=$((found > 0 ? found : 1))
        fi
        echo "fuzz_$target: ${execs} executions, ${rate% *}/s (${rate#* }/s per job), $features features, $found findings"
        if [ "$found" -gt 0 ]; then
            # shellcheck disable=SC2086
            grep -hE '^==[0-9]+==ERROR|^SUMMARY: |runtime error|Test unit written|did not|does not' $logs | head -n 10
            echo "fuzz_$target: inputs in $findings/ (job logs: $run/)"
            status=1
        fi
    done
    echo "fuzz: $(du -sh "$BUILD/fuzz-run" | cut -f1) of logs in $BUILD/fuzz-run/"
    ;;
*)
    echo "usage: run.sh regress|campaign <build folder>"
    exit 2
    ;;
esac
exit $status
