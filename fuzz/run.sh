#!/bin/bash
# Runs the fuzz targets of a clang fuzz build (cmake -DQUORVEL_FUZZ=ON).
#   fuzz/run.sh regress <build folder>
#       every seed (fuzz/corpus/<kind>/, and the shipped levels of
#       data/levels/ for the level target) and every input that ever failed
#       (fuzz/regressions/<kind>/) through its target, once each;
#   fuzz/run.sh campaign <build folder>
#       each target for FUZZ_SECONDS (default 600), both at once, growing the
#       corpus kept in <build folder>/corpus/<kind>/; prints the executions
#       and the findings, whose inputs land in <build folder>/findings/<kind>/.
#       Fix what they show, then keep the input in fuzz/regressions/<kind>/.
# Exits non-zero when any input makes a target fail.
set -u

MODE=${1:?usage: run.sh regress|campaign <build folder>}
BUILD=$(cd "${2:?usage: run.sh regress|campaign <build folder>}" && pwd) || exit 1
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
FUZZ_SECONDS=${FUZZ_SECONDS:-600}
KINDS="level settings"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export LSAN_OPTIONS=suppressions=$SOURCE/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Inputs never need to be longer: the largest level that fits holds 2048
# cells plus line ends, and a settings file is six short numbers.
# The seed folders of a target.
Seeds() {
    echo "$SOURCE/fuzz/corpus/$1"
    [ "$1" = level ] && [ -d "$SOURCE/data/levels" ] && echo "$SOURCE/data/levels"
}

MaxLength() {
    case $1 in level) echo 8192 ;; settings) echo 512 ;; esac
}

status=0
for kind in $KINDS; do
    [ -x "$BUILD/fuzz/fuzz_$kind" ] || { echo "run.sh: $BUILD/fuzz/fuzz_$kind is not built"; exit 1; }
done

case $MODE in
regress)
    for kind in $KINDS; do
        # shellcheck disable=SC2046
        inputs=$(find $(Seeds "$kind") "$SOURCE/fuzz/regressions/$kind" -type f ! -name '.*' | sort)
        count=$(echo "$inputs" | grep -c .)
        log=$BUILD/fuzz-regress-$kind.log
        # shellcheck disable=SC2086
        if "$BUILD/fuzz/fuzz_$kind" -runs=1 -timeout=30 -artifact_prefix="$BUILD/" $inputs >"$log" 2>&1; then
            echo "fuzz_$kind: $count seed and regression inputs pass"
        else
            tail -n 40 "$log"
            echo "fuzz_$kind: FAILED on a seed or regression input (log: $log)"
            status=1
        fi
    done
    ;;
campaign)
    pids=""
    for kind in $KINDS; do
        corpus=$BUILD/corpus/$kind
        findings=$BUILD/findings/$kind
        mkdir -p "$corpus" "$findings"
        # shellcheck disable=SC2046
        "$BUILD/fuzz/fuzz_$kind" "$corpus" $(Seeds "$kind") "$SOURCE/fuzz/regressions/$kind" \
            -max_total_time="$FUZZ_SECONDS" -max_len="$(MaxLength "$kind")" -timeout=30 \
            -artifact_prefix="$findings/" -print_final_stats=1 >"$BUILD/fuzz-$kind.log" 2>&1 &
        pids="$pids $!"
    done
    echo "fuzzing both targets for $FUZZ_SECONDS s each..."
    for pid in $pids; do wait "$pid"; done
    for kind in $KINDS; do
        log=$BUILD/fuzz-$kind.log
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
        units=$(find "$BUILD/corpus/$kind" -type f | wc -l)
        found=$(find "$BUILD/findings/$kind" -type f -newer "$log" 2>/dev/null | wc -l)
        if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written' "$log"; then
            found=$((found > 0 ? found : 1))
        fi
        echo "fuzz_$kind: ${execs:-0} executions (${rate:-0}/s), corpus $units inputs, $found findings"
        if [ "$found" -gt 0 ]; then
            grep -E '^==[0-9]+==ERROR|^SUMMARY: |runtime error|Test unit written|did not|does not' "$log" | head -n 10
            echo "fuzz_$kind: inputs in $BUILD/findings/$kind/ (full log: $log)"
            status=1
        fi
    done
    ;;
*)
    echo "usage: run.sh regress|campaign <build folder>"
    exit 2
    ;;
esac
exit $status
