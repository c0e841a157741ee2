#!/usr/bin/env bash
# Runs a test program on a virtual X screen of its own (QT_QPA_PLATFORM=xcb), so its windows are
# real windows drawn through OpenGL. Xvfb picks a free display number itself (-displayfd), so
# any number of these run side by side. Listing the tests needs no screen.
set -euo pipefail

for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    QT_QPA_PLATFORM=offscreen exec "$@"
  fi
done

work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
if ! read -r -t 30 number <"$work/display" || [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

set +e
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
status=$?
set -e
exit "$status"
