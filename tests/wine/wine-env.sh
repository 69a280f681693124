# Shared settings of the Wine test scripts; sourced, not run.
#
# Every Windows program of the tests runs in a Wine prefix of the test run
# (under build/wine/), never in the user's own ~/.wine. Two prefixes exist:
#   build/wine/prefix          null graphics driver: windows work with no X display
#   build/wine/prefix-display  the X11 driver, for screenshots under Xvfb
# WINE_TEST_PREFIX (or WINE_TEST_DISPLAY_PREFIX) names another folder instead.
#
# The prefix is 64-bit (WINEARCH=win64) and programs start through the 64-bit
# loader. It runs the 64-bit test build (preset win64) anywhere; 32-bit
# programs start only where the kernel runs 32-bit x86 code, through Wine's
# 32-bit loader (wine32). Some virtual machines cannot run 32-bit code at all:
# there the 32-bit loader fails with "Exec format error" and the Windows tests
# use the 64-bit build only.

wine_repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export WINEARCH=win64
export WINEDEBUG=${WINE_TEST_DEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

WINE_LOADER64=${WINE_LOADER64:-/usr/lib/wine/wine64}
WINE_LOADER32=${WINE_LOADER32:-/usr/lib/wine/wine}
if [ -x /usr/lib/wine/wineserver64 ]; then
  WINE_SERVER=/usr/lib/wine/wineserver64
else
  WINE_SERVER=/usr/lib/wine/wineserver32
fi

# Sets WINEPREFIX for a display run (WINE_TEST_DISPLAY=1) or a null-driver run.
wine_select_prefix() {
  if [ "${WINE_TEST_DISPLAY:-0}" = 1 ]; then
    export WINEPREFIX=${WINE_TEST_DISPLAY_PREFIX:-$wine_repo_root/build/wine/prefix-display}
  else
    export WINEPREFIX=${WINE_TEST_PREFIX:-$wine_repo_root/build/wine/prefix}
  fi
}

# True when this machine runs 32-bit x86 programs (Wine's 32-bit loader starts).
wine_can_run_32bit() {
  "$WINE_LOADER32" --version >/dev/null 2>&1
}

# The machine type of a PE file: "i386", "amd64" or "other".
wine_pe_machine() {
  local file=$1 lfanew machine
  lfanew=$(od -An -tu4 -j60 -N4 "$file" 2>/dev/null | tr -d ' ')
  [ -n "$lfanew" ] || { echo other; return; }
  machine=$(od -An -tx2 -j$((lfanew + 4)) -N2 "$file" 2>/dev/null | tr -d ' ')
  case $machine in
    014c) echo i386 ;;
    8664) echo amd64 ;;
    *) echo other ;;
  esac
}

# Creates WINEPREFIX on first use, once, under a lock (tests run in parallel).
# A prefix left half-made by an interrupted run is made again.
wine_ensure_prefix() {
  local ready="$WINEPREFIX/.test-prefix-ready"
  [ -f "$ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    local log="$WINEPREFIX.log"
    echo "run-in-wine: creating the Wine prefix $WINEPREFIX" >&2
    {
      "$WINE_LOADER64" wineboot -i
      # Dialogs need Wine's own fonts in the prefix: without them they fall
      # back to another font and change size.
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
      # Managed=N: without a window manager every dialog close would stall
      # about 2 s. Graphics=null: windows work with no X display at all.
      local reg="$WINEPREFIX/test-settings.reg"
      {
        printf 'REGEDIT4\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n'
        if [ "${WINE_TEST_DISPLAY:-0}" != 1 ]; then
          printf '[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]\r\n"Graphics"="null"\r\n\r\n'
        fi
      } >"$reg"
      "$WINE_LOADER64" reg import "$(wine_windows_path "$reg")"
    } >"$log" 2>&1 || { echo "run-in-wine: creating the prefix failed, see $log" >&2; exit 1; }
    touch "$ready"
  ) 9>"$WINEPREFIX.lock"
}

# The Windows form (Z:\...) of an absolute Linux path.
wine_windows_path() {
  printf 'Z:%s' "${1//\//\\}"
}
