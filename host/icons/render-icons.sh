#!/usr/bin/env bash
# Renders the application icon's PNG sizes from tervik.svg into hicolor/<N>x<N>/apps/.
# Run after changing the SVG and commit the PNGs with it (needs rsvg-convert: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" tervik.svg -o "hicolor/${size}x${size}/apps/tervik.png"
done
