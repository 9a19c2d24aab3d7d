#!/bin/sh
# Installs the Debian packages a make target needs, when missing. As root it
# runs apt-get; otherwise it prints the exact line to run.
#
#   sh tools/install-deps.sh build   what make, make demo and make install need
#   sh tools/install-deps.sh test    that and everything the tests, make fuzz,
#                                    make deb and make screenshots use (default)
#   sh tools/install-deps.sh list    prints the packages of both, one a line
set -e
# The door itself: a C++17 compiler, cmake, ninja and make.
BUILD_PACKAGES="cmake ninja-build g++ make"
# The tests: GoogleTest, libvterm (the caller's terminal of the end-to-end
# tests), faketime, tmux, strace, telnet and socat (tests that run the door under
# them), clang and its runtimes for make fuzz (-fsanitize=fuzzer,address),
# and the sysop's tools the packaging tests run: dpkg-dev (dpkg-shlibdeps,
# dpkg-gencontrol), lintian, groff and man-db (the manual page), ansilove
# (make screenshots), systemd (systemd-analyze verify and
# systemd-socket-activate for the help line's units; installing the package
# does not make it the machine's init).
TEST_PACKAGES="clang libclang-rt-dev pkg-config libgtest-dev libgmock-dev libvterm-dev faketime
tmux strace telnet socat dpkg-dev lintian groff man-db ansilove systemd"

case ${1:-test} in
  build)
    # Tools already on the path are enough, whoever installed them.
    if command -v cmake >/dev/null 2>&1 && command -v ninja >/dev/null 2>&1 &&
      command -v g++ >/dev/null 2>&1; then
      exit 0
    fi
    PACKAGES=$BUILD_PACKAGES
    ;;
  test) PACKAGES="$BUILD_PACKAGES $TEST_PACKAGES" ;;
  list)
    for p in $BUILD_PACKAGES $TEST_PACKAGES; do echo "$p"; done
    exit 0
    ;;
  *)
    echo "usage: sh tools/install-deps.sh [build|test|list]" >&2
    exit 2
    ;;
esac

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y$missing" >&2
  exit 1
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y $missing || { apt-get update && apt-get install -y $missing; }
