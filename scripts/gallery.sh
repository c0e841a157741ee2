#!/usr/bin/env bash
# Renders the galleries: the pages and widgets of the program in both colour sets, as PNG files to
# look at after a change of their looks. Builds the gallery programs (tests/<folder>/*gallery_test.cpp,
# not part of the tests) and runs each on a virtual X screen of its own, where videos play through
# libmpv's render API.
# Usage: scripts/gallery.sh [build folder] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
out=$(realpath -m "${2:-$build/gallery}")
cmake --build "$build" --target gallery
mkdir -p "$out"
status=0
for program in "$build"/bin/gallery_*; do
  echo "== $(basename "$program")"
  TERVIK_GALLERY_DIR="$out" scripts/on-virtual-x.sh "$program" || status=1
done
echo "pictures in $out"
exit "$status"
