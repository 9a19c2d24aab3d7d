#!/bin/sh
# Pictures of what the caller sees, from the door's real output: runs the
# built door on the sample library with a caller on a socket
# (BUILD_DIR/tavlin_screenshot), takes the caller's screen at the menu, in an
# ANSI topic and in a plain topic as 25 rows of 80 cells, and renders each
# with ansilove in the PC font (640x400) as OUT_DIR/NAME.png. Re-runnable:
# the pictures are replaced. `make screenshots` builds and runs it.
# Usage: tools/screenshots.sh BUILD_DIR [OUT_DIR]
set -eu
BUILD_DIR=${1:-build}
OUT_DIR=${2:-docs}
here=$(cd "$(dirname "$0")/.." && pwd)

for tool in "$BUILD_DIR/tavlin" "$BUILD_DIR/tavlin_screenshot"; do
  if [ ! -x "$tool" ]; then
    echo "screenshots: $tool is not built (run make screenshots)" >&2
    exit 2
  fi
done
if ! command -v ansilove >/dev/null 2>&1; then
  echo "screenshots: ansilove is not installed (sh tools/install-deps.sh test)" >&2
  exit 2
fi

mkdir -p "$OUT_DIR"
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlin-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

"$BUILD_DIR/tavlin_screenshot" "$BUILD_DIR/tavlin" "$here/examples" "$work"
for picture in menu ansi-topic plain-topic; do
  ansilove -q -t ans -f 80x25 -b 8 -c 80 -o "$work/$picture.png" "$work/$picture.ans" >/dev/null
  mv "$work/$picture.png" "$OUT_DIR/$picture.png"
  echo "screenshots: $OUT_DIR/$picture.png"
done
