#!/bin/sh
# Builds the Debian package tavlin_VERSION_ARCH.deb with Debian's own tools:
# the door built in a tree of its own with Debian's build flags
# (dpkg-buildflags), installed under /usr by `cmake --install` into a staging
# tree, the manual page and changelog compressed, the binary stripped as
# dh_strip does, Depends computed by dpkg-shlibdeps, the control file written
# by dpkg-gencontrol from packaging/debian/control, and the archive made by
# dpkg-deb. The version is the one in the file VERSION at the root: the
# changelog's newest entry carries @VERSION@ for it.
# Usage: packaging/make-deb.sh [BUILD_DIR [OUT_DIR [JOBS]]]
set -eu
umask 022
src=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${1:-build-deb}
OUT_DIR=${2:-.}
JOBS=${3:-4}

for tool in dpkg-buildflags dpkg-shlibdeps dpkg-gencontrol dpkg-deb dpkg-architecture; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make-deb: $tool is missing. Run:" >&2
    echo "  sudo apt-get install -y dpkg-dev" >&2
    exit 2
  fi
done

version=$(head -n 1 "$src/VERSION")
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

# The door alone, no tests, with the hardening flags Debian builds with
# (all of them: bind-now too).
DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_BUILD_MAINT_OPTIONS
cmake -S "$src" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLIN_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$BUILD_DIR" --target tavlin -j "$JOBS"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavlin-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP
mkdir "$work/debian"
cp "$src/packaging/debian/control" "$work/debian/control"
sed "s/@VERSION@/$version/" "$src/packaging/debian/changelog" >"$work/debian/changelog"
root=$work/debian/tavlin
doc=$root/usr/share/doc/tavlin

DESTDIR=$root cmake --install "$BUILD_DIR" --prefix /usr >/dev/null
strip --remove-section=.comment --remove-section=.note --strip-unneeded "$root/usr/bin/tavlin"
gzip -9n "$root/usr/share/man/man1/tavlin.1"
# The licence goes in Debian's copyright file, the changelog in the doc folder.
rm "$doc/LICENSE"
cp "$src/packaging/debian/copyright" "$doc/copyright"
gzip -9nc "$work/debian/changelog" >"$doc/changelog.gz"
mkdir -p "$root/usr/share/lintian/overrides"
cp "$src/packaging/debian/lintian-overrides" "$root/usr/share/lintian/overrides/tavlin"
chmod -R u+rwX,go+rX,go-w "$root"

(
  cd "$work"
  mkdir debian/tavlin/DEBIAN
  dpkg-shlibdeps -Tdebian/tavlin.substvars -edebian/tavlin/usr/bin/tavlin
  dpkg-gencontrol -ptavlin -Pdebian/tavlin -Tdebian/tavlin.substvars -v"$version" \
    -Vmisc:Depends=
  cd debian/tavlin
  find usr -type f | LC_ALL=C sort | xargs md5sum >DEBIAN/md5sums
  chmod 644 DEBIAN/control DEBIAN/md5sums
)

mkdir -p "$OUT_DIR"
deb=$OUT_DIR/tavlin_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "make-deb: $deb"
