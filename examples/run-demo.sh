#!/bin/sh
# Runs the help door on the sample library as a local call (DORINFO1.DEF names
# COM0), in a scratch copy so the door's rewrite of EXITINFO.BBS never touches
# the sample's file. Works in the source tree (examples/ holds the library and
# the drop files) and where make install put it (share/doc/tavlin/examples/ is
# the library, this script and the drop files are in share/doc/tavlin/demo/):
#
#   sh /usr/local/share/doc/tavlin/demo/run-demo.sh tavlin
#
#   sh examples/run-demo.sh build/tavlin           the ANSI pager and highlight menu
#   sh examples/run-demo.sh build/tavlin --plain   a caller without ANSI graphics
#   sh examples/run-demo.sh build/tavlin WELCOME   start with a topic (any door argument)
set -eu

if [ $# -lt 1 ]; then
  echo "usage: sh examples/run-demo.sh PATH/TO/tavlin [--plain] [door arguments...]" >&2
  exit 2
fi
door=$1
shift
case $door in
  /*) ;;
  */*) door=$(pwd)/$door ;;
  *) door=$(command -v "$door" || echo "$(pwd)/$door") ;;  # a name on the PATH
esac
if [ ! -x "$door" ]; then
  echo "run-demo: $door is not a built door (run make first)" >&2
  exit 2
fi

plain=no
if [ "${1:-}" = "--plain" ]; then
  plain=yes
  shift
fi

here=$(cd "$(dirname "$0")" && pwd)
if [ -f "$here/TAVLIN.CFG" ]; then
  library=$here
else
  library=$here/../examples
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tavlin-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
cp -R "$library"/. "$work"/
rm -f "$work"/run-demo.sh "$work"/make-examples.py "$work"/topics.py
# TAVLIN.CFG line 1 is ".": the drop files of the sample call go beside it.
cp "$here/DORINFO1.DEF" "$here/EXITINFO.BBS" "$work"/

if [ "$plain" = yes ]; then
  # DORINFO1.DEF line 10 is the graphics flag: 0 is a caller without ANSI.
  awk 'NR == 10 { printf "0\r\n"; next } { print }' "$here/DORINFO1.DEF" >"$work/DORINFO1.DEF"
fi

# A local call: no FOSSIL driver is loaded; on a terminal the sysop's screen
# is drawn there.
unset VX_FOSSIL
if [ -t 1 ]; then
  VX_LOCAL=tty
  export VX_LOCAL
fi

cd "$work"
status=0
"$door" "$@" || status=$?
echo "run-demo: the door ended with exit code $status" >&2
exit "$status"
