#!/bin/bash
# Runs a Windows program of this build under Wine, in a Wine prefix private to the build folder.
#   wine-run.sh <build-dir> [--marked] <program.exe> [arguments...]
#   wine-run.sh <build-dir> --prepare          (only create and set up the prefix)
# ctest uses it as the cross-compiling emulator. scripts/with-wine starts the persistent
# wineserver and the X display around it; without them each call is slower but still works.
#
# Wine's own error lines (err:) are kept out of the output and shown only when they can say
# why a program did not start. --marked is for the test programs, whose main() creates the
# file named by CORVANE_MAIN_MARK first thing (tests/test_main.cpp): when such a program fails
# without having made it, it never reached its main (Wine could not start it), so the runner
# says so, with Wine's exit code and error lines, and runs it once more. A program that reached
# its main and failed is never run again; Wine's error lines from that run follow its output.
# Its main writes "ended" into the file once its tests have run: a marked program that exits 0
# without that was cut off, and fails.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <build-dir> [--marked] <program.exe> [arguments...] | --prepare" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift

export WINEPREFIX="$build/wineprefix"
# Errors only, and those go to a file (below), not to the program's output.
export WINEDEBUG=-all,err+all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko install prompts
export WINEARCH=win64

if [ -z "${WINE:-}" ]; then
    if [ -x /usr/lib/wine/wine64 ]; then
        WINE=/usr/lib/wine/wine64
    elif command -v wine64 >/dev/null 2>&1; then
        WINE=wine64
    else
        WINE=wine
    fi
fi
export WINELOADER="$WINE"

prepare_prefix() {
    local ready="$WINEPREFIX/.corvane-ready"
    [ -f "$ready" ] && return 0
    mkdir -p "$WINEPREFIX"
    # Several tests may start at once on a new prefix: one of them sets it up.
    exec 9>"$build/wineprefix.lock"
    flock 9
    if [ ! -f "$ready" ]; then
        "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
        # A new prefix has no fonts; GDI+ then finds none and draws no text.
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
        cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
        "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /t REG_SZ /d 'Liberation Sans' /f \
            </dev/null >/dev/null 2>&1
        # Unmanaged windows: without a window manager Wine otherwise stalls ~2 s per closed window.
        "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
        touch "$ready"
    fi
    flock -u 9
    exec 9>&-
}

prepare_prefix
if [ "$1" = "--prepare" ]; then
    exit 0
fi
marked=0
if [ "$1" = "--marked" ]; then
    marked=1
    shift
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
mkfifo "$work/stderr"
pid=""
filter=""
# ctest ends a test that runs too long by signalling this script: pass it on to the program.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 143' TERM
trap '[ -n "$pid" ] && kill -INT "$pid" 2>/dev/null; exit 130' INT
trap 'rm -rf "$work"' EXIT

# One run of the program: its exit status in $status, Wine's error lines in $errors.
# Wine writes them, with every other debug line, to the standard error of the first process:
# "<thread id>:err:<channel>:<function> <text>". The filter holds its file open from the start:
# background Wine processes can write to it after this script has ended and removed it.
runs=0
run_once() {
    rm -f "$work/mark"
    runs=$((runs + 1))
    errors="$work/wine-errors.$runs"
    awk '/^[0-9a-f]+:err:/ { print; fflush(); next }
         { print > "/dev/stderr"; fflush("/dev/stderr") }' <"$work/stderr" >"$errors" &
    filter=$!
    # Started in the background (so that a signal reaches the trap above) with this script's
    # standard input, which a background command would otherwise lose.
    CORVANE_MAIN_MARK="Z:${work//\//\\}\\mark" "$WINE" "$@" 0<&3 3<&- 2>"$work/stderr" &
    pid=$!
    status=0
    wait "$pid" || status=$?
    pid=""
    # The filter ends when the last process holding Wine's standard error lets go of it; a
    # background Wine process may keep it for a while, so it is not waited for long.
    for _ in $(seq 20); do
        kill -0 "$filter" 2>/dev/null || break
        sleep 0.05
    done
}

# Why the program did not start, as far as Wine says.
explain() {
    local what=$1
    echo "wine-run.sh: $what: $(basename "$program") exited with code $status" \
        "($(printf '0x%x' "$status"))${2:+$2}" >&2
    if [ -s "$errors" ]; then
        echo "wine-run.sh: Wine said:" >&2
        sed 's/^/    /' "$errors" | head -n 40 >&2
    else
        echo "wine-run.sh: Wine wrote no error line" >&2
    fi
}

program=$1
exec 3<&0
run_once "$@"
if [ "$status" -ne 0 ]; then
    if [ "$marked" = 1 ] && [ ! -e "$work/mark" ]; then
        explain "it never reached its main" "; running it once more"
        run_once "$@"
        if [ "$status" -ne 0 ] && [ ! -e "$work/mark" ]; then
            explain "it never reached its main again"
        fi
    elif [ "$marked" = 0 ] && grep -q ':err:\(module\|process\):' "$errors"; then
        explain "it may not have started"
    elif [ "$marked" = 1 ] && [ -s "$errors" ]; then
        # It ran and failed: what Wine said meanwhile may be why (a process it could not start).
        echo "wine-run.sh: $(basename "$program") failed; Wine's error lines while it ran:" >&2
        sed 's/^/    /' "$errors" | head -n 40 >&2
    fi
fi
if [ "$status" -eq 0 ] && [ "$marked" = 1 ] && ! grep -qx ended "$work/mark" 2>/dev/null; then
    # Its tests never finished (the program or its Wine server was ended from outside): a
    # success it did not report is a failure.
    explain "it ended before its tests had run to the end" "; that is a failure"
    status=1
fi
exit "$status"
