#!/usr/bin/env bash
# Screenshots of Image_Auditor under Xvfb, taken from a Windows build that
# runs on this machine (the 64-bit test build where 32-bit code cannot run):
#   tests/ui_auditor/screenshots.sh BUILD_DIR OUT_DIR
# BUILD_DIR holds bin/Image_Auditor.exe and bin/ui_auditor_tests.exe. OUT_DIR
# receives image_auditor_main.png (the main dialog after a passing run),
# image_auditor_result.png (the same with the result box still up) and
# image_auditor_about.png (the About box).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR OUT_DIR" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$build/tests/ui_auditor/shots-work
mkdir -p "$work"

# The driver poses the program and prints "SHOT NAME WxH+X+Y" for each
# picture; the shot is taken here and "NAME.taken" tells the driver to go on.
"$root/tests/wine/with-display" bash -c '
  set -euo pipefail
  root=$1 out=$2
  shift 2
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  "$root/tests/wine/run-in-wine" "$@" >"$fifo" 2>&1 &
  pid=$!
  while IFS= read -r line; do
    line=${line%$'"'"'\r'"'"'}
    echo "$line"
    if [[ $line == "SHOT "* ]]; then
      read -r _ name geometry <<<"$line"
      "$root/tests/wine/screenshot" "$out/$name.png" "$geometry"
      touch "$out/$name.taken"
    fi
  done <"$fifo"
  rm -f "$fifo"
  wait "$pid"
' _ "$root" "$out" "$build/bin/ui_auditor_tests.exe" --exe="$build/bin/Image_Auditor.exe" --work="$work" \
  --shots="$out" --gtest_filter='ScreenshotTest.*'
ls "$out"/image_auditor_*.png
