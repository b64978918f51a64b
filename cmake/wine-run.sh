#!/bin/bash
# Runs a Windows program of this build under Wine, in a Wine prefix private to the build folder.
#   wine-run.sh <build-dir> <program.exe> [arguments...]
#   wine-run.sh <build-dir> --prepare          (only create and set up the prefix)
# ctest uses it as the cross-compiling emulator. scripts/with-wine starts the persistent
# wineserver and the X display around it; without them each call is slower but still works.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <build-dir> <program.exe> [arguments...] | --prepare" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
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
exec "$WINE" "$@"
