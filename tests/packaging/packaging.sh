#!/usr/bin/env bash
# The package and the desktop integration: the desktop entry and the metainfo validate, both
# programs print the project's version, the completion offers zuvekctl's commands, and the
# Debian package holds what an installation needs, resolves its dependencies with apt, and
# its programs start from where the package puts them.
# Usage: packaging.sh SOURCE_DIR BUILD_DIR VERSION
set -uo pipefail
src="$1"; build="$2"; version="$3"
status=0
fail() { echo "FAIL: $*"; status=1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

desktop-file-validate "$src/packaging/app.zuvek.Zuvek.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$build/packaging/app.zuvek.Zuvek.metainfo.xml" >/dev/null \
  || fail "metainfo: $(appstreamcli validate --no-net "$build/packaging/app.zuvek.Zuvek.metainfo.xml")"

[ "$("$build/src/app/zuvek" --version)" = "zuvek $version" ] || fail "zuvek --version: $("$build/src/app/zuvek" --version)"
[ "$("$build/src/cli/zuvekctl" --version)" = "zuvekctl $version" ] || fail "zuvekctl --version"

# Completion, as bash asks for it.
complete_words() {
  (
    PATH="$build/src/cli:$PATH"
    source "$src/packaging/zuvekctl.bash"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _zuvekctl
    echo "${COMPREPLY[*]}"
  )
}
[[ " $(complete_words zuvekctl acc) " == *" account "* ]] || fail "completion of 'acc': $(complete_words zuvekctl acc)"
[ "$(complete_words zuvekctl --data-dir /tmp account s | tr ' ' '\n' | sort | xargs)" = "set show" ] \
  || fail "completion of 'account s': $(complete_words zuvekctl --data-dir /tmp account s)"
[ "$(complete_words zuvekctl --backend f)" = "firebase" ] || fail "completion of --backend"

# The package.
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null) || { fail "cpack"; exit 1; }
deb=$(ls "$work"/pkg/zuvek_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no zuvek_${version}_*.deb"; exit 1; }
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/bin/zuvek usr/bin/zuvekctl usr/lib/libzuvek_platform.so usr/lib/zuvek/libzuvek_cloud.so \
         usr/lib/zuvek/libzuvek_qrcodec.so usr/lib/zuvek/libzuvek_cameradevice.so \
         usr/share/applications/app.zuvek.Zuvek.desktop usr/share/metainfo/app.zuvek.Zuvek.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/app.zuvek.Zuvek.png usr/share/icons/hicolor/256x256/apps/app.zuvek.Zuvek.png \
         usr/share/man/man1/zuvek.1 usr/share/man/man1/zuvekctl.1 usr/share/bash-completion/completions/zuvekctl; do
  grep -qx "./$f" <<< "$files" || fail "the package lacks /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6quick6 libsqlite3-0 libsodium23 $(grep -v '^#' "$src/packaging/runtime-packages.txt"); do
  grep -qE "(^|, )$d( |,|$)" <<< "$depends" || fail "Depends lacks $d: $depends"
done
if command -v apt-get >/dev/null; then
  apt-get install -s "$deb" 2>&1 | grep -q '^Inst zuvek' || fail "apt cannot resolve the package: $(apt-get install -s "$deb" 2>&1 | tail -3)"
fi

# Unpacked where the package puts things: the programs find their libraries.
dpkg -x "$deb" "$work/root"
# What is installed carries no debug information (that goes to the -dbgsym package).
for f in usr/bin/zuvek usr/bin/zuvekctl usr/lib/libzuvek_platform.so usr/lib/zuvek/libzuvek_cloud.so \
         usr/lib/zuvek/libzuvek_qrcodec.so usr/lib/zuvek/libzuvek_cameradevice.so; do
  file -L "$work/root/$f" | grep -q ', stripped' || fail "/$f is not stripped: $(file -L "$work/root/$f")"
done
echo "package: $(du -k "$deb" | cut -f1) KiB"
[ "$("$work/root/usr/bin/zuvekctl" --version)" = "zuvekctl $version" ] || fail "installed zuvekctl"
ZUVEK_DATA_DIR="$work/data" "$work/root/usr/bin/zuvekctl" demo >/dev/null || fail "installed zuvekctl demo"
# The code reader is a module loaded when first used: the installed zuvekctl finds it.
ZUVEK_DATA_DIR="$work/data" "$work/root/usr/bin/zuvekctl" qr make ZUVEK-PKG1 --out "$work/kod.png" >/dev/null 2>&1 \
  && [ "$(ZUVEK_DATA_DIR="$work/data" "$work/root/usr/bin/zuvekctl" qr read "$work/kod.png" 2>&1)" = "ZUVEK-PKG1" ] \
  || fail "installed zuvekctl cannot write and read a code: $(ZUVEK_DATA_DIR="$work/data" "$work/root/usr/bin/zuvekctl" qr read "$work/kod.png" 2>&1)"
# The camera module resolves its libraries where the package puts it.
ldd "$work/root/usr/lib/zuvek/libzuvek_cameradevice.so" | grep -q "not found" && fail "the camera module lacks a library"
QT_QPA_PLATFORM=offscreen ZUVEK_DATA_DIR="$work/data2" timeout 60 "$work/root/usr/bin/zuvek" --startup-probe >/dev/null \
  || fail "installed zuvek does not reach its first frame"

[ $status -eq 0 ] && echo "packaging ok"
exit $status
