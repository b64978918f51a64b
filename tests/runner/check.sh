#!/bin/bash
# The Wine runner's start-failure rules, with a stand-in for Wine (no Wine needed):
#   check.sh <wine-run.sh> <work folder>
# A program that never reached its main (no mark) is explained with Wine's error lines and its
# exit code and run once more; one that reached its main and failed is run once, with Wine's
# error lines after its output; Wine's error lines stay out of a good run; standard input
# reaches the program; a marked program that exits 0 without having written "ended" into its
# mark was cut off and fails.
set -uo pipefail
runner=$1
work=$2
rm -rf "$work"
mkdir -p "$work/build/wineprefix"
touch "$work/build/wineprefix/.corvane-ready"

# The stand-in: the program's "name" says what it does on each call; calls are counted.
cat >"$work/fake-wine" <<'FAKE'
#!/bin/bash
calls="$FAKE_DIR/calls"
echo x >>"$calls"
call=$(wc -l <"$calls")
mark=$(echo "${CORVANE_MAIN_MARK#Z:}" | tr '\\' /)
reach_main() { touch "$mark"; echo "main reached"; }
reach_end() { echo ended >"$mark"; }
case "$1" in
    starts-second-time)
        if [ "$call" = 1 ]; then
            echo "0042:err:module:import_dll Library gone.dll (which is needed by x) not found" >&2
            exit 53
        fi
        reach_main; reach_end; exit 0 ;;
    never-starts)
        echo "0042:err:module:LdrInitializeThunk Importing dlls failed, status c0000135" >&2
        exit 53 ;;
    silent-exit) exit 3 ;;
    runs-and-fails) reach_main; echo "a test failed" >&2; exit 1 ;;
    fails-with-errors)
        reach_main; echo "0042:err:process:spawn child gone" >&2; echo "a test failed" >&2; exit 1 ;;
    chatty-errors) reach_main; echo "0042:err:ole:CoGetClassObject no class" >&2; echo "own error text" >&2; reach_end; exit 0 ;;
    reads-input) reach_main; read -r line; echo "read: $line"; reach_end; exit 0 ;;
    cut-off) reach_main; exit 0 ;;
    leaves-a-writer)
        # A background process of Wine's that writes an error line after the runner has ended.
        reach_main
        (sleep 1.5; echo "0042:err:ole:late error line" >&2) &
        reach_end; exit 0 ;;
esac
exit 99
FAKE
chmod +x "$work/fake-wine"

failures=0
# expect <name> <marked 0|1> <program> <exit> <calls> <stdout must hold> <stderr must hold> <stderr must not hold>
expect() {
    local name=$1 marked=$2 program=$3 exit_expected=$4 calls_expected=$5 out_has=$6 err_has=$7 err_not=$8
    rm -f "$work/calls"
    local flag=()
    [ "$marked" = 1 ] && flag=(--marked)
    local status=0
    echo "input line" | FAKE_DIR="$work" WINE="$work/fake-wine" TMPDIR="$work" \
        "$runner" "$work/build" "${flag[@]}" "$program" >"$work/out" 2>"$work/err" || status=$?
    local calls
    calls=$(wc -l <"$work/calls" 2>/dev/null || echo 0)
    local problem=""
    [ "$status" = "$exit_expected" ] || problem+=" exit $status (not $exit_expected);"
    [ "$calls" = "$calls_expected" ] || problem+=" $calls runs (not $calls_expected);"
    [ -z "$out_has" ] || grep -qF -- "$out_has" "$work/out" || problem+=" no \"$out_has\" in the output;"
    [ -z "$err_has" ] || grep -qF -- "$err_has" "$work/err" || problem+=" no \"$err_has\" on standard error;"
    [ -z "$err_not" ] || ! grep -qF -- "$err_not" "$work/err" || problem+=" \"$err_not\" on standard error;"
    if [ -n "$problem" ]; then
        echo "FAILED $name:$problem"
        sed 's/^/    out: /' "$work/out"
        sed 's/^/    err: /' "$work/err"
        failures=$((failures + 1))
    else
        echo "ok     $name"
    fi
}

expect "a start failure is explained and run once more" 1 starts-second-time 0 2 \
    "main reached" "Library gone.dll (which is needed by x) not found" ""
expect "the explanation names the exit code" 1 starts-second-time 0 2 "" "exited with code 53 (0x35)" ""
expect "a second start failure ends it" 1 never-starts 53 2 "" "never reached its main again" ""
expect "a silent exit before main is run once more" 1 silent-exit 3 2 "" "Wine wrote no error line" ""
expect "a test that ran and failed is not run again" 1 runs-and-fails 1 1 "" "a test failed" "never reached"
expect "a failed run shows Wine's error lines" 1 fails-with-errors 1 1 "" "err:process:spawn child gone" "never reached"
expect "Wine's error lines stay out of a good run" 1 chatty-errors 0 1 "main reached" "own error text" "err:ole"
expect "standard input reaches the program" 1 reads-input 0 1 "read: input line" "" ""
expect "a program cut off before its tests ended fails" 1 cut-off 1 1 "main reached" "ended before its tests had run to the end" ""
expect "an unmarked program is never run again" 0 silent-exit 3 1 "" "" "never reached"
expect "an unmarked program's loader errors are shown" 0 never-starts 53 1 "" "Importing dlls failed" ""
# The late line, once written, is neither shown nor a trouble to the filter.
expect "a process that outlives the program" 1 leaves-a-writer 0 1 "main reached" "" ""
sleep 2
if grep -q "late error line\|cannot open\|awk" "$work/err"; then
    echo "FAILED a late error line is shown or breaks the filter:"
    sed 's/^/    err: /' "$work/err"
    failures=$((failures + 1))
else
    echo "ok     a late error line from a process that outlives the program stays out"
fi
leftovers=$(find "$work" -maxdepth 1 -name 'wine-run.*' | wc -l)
if [ "$leftovers" != 0 ]; then
    echo "FAILED the runner left $leftovers work folders"
    failures=$((failures + 1))
fi
[ "$failures" = 0 ]
