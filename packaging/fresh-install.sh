#!/usr/bin/env bash
# Installs the built package on a fresh Debian 12 system and uses it there:
#   packaging/fresh-install.sh PACKAGE.deb [ROOT]
# A minimal Debian 12 is laid out with debootstrap in ROOT (default /var/tmp/zuvek-fresh,
# made anew), the package is installed with `apt-get install ./zuvek_*.deb`, which pulls its
# dependencies from the Debian archive, and then, inside that system, `zuvekctl demo` seeds a
# data folder and `zuvek --startup-probe` reaches its first frame (offscreen). Needs root and
# the Debian archive; it takes several minutes, so the test command does not run it.
set -euo pipefail
deb=$(readlink -f "${1:?give the package: packaging/fresh-install.sh build/zuvek_*.deb}")
root=${2:-/var/tmp/zuvek-fresh}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ -f "$deb" ] || { echo "no such package: $deb" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "run as root (debootstrap and chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap

cleanup() { umount "$root/proc" 2>/dev/null || true; }
trap cleanup EXIT
cleanup
rm -rf --one-file-system "$root"
started=$(date +%s)
debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
echo "fresh Debian 12 in $root: $(( $(date +%s) - started )) s"
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

started=$(date +%s)
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
echo "apt-get install ./$(basename "$deb"): $(( $(date +%s) - started )) s, $(in_root dpkg-query -W -f='.\n' | wc -l) packages in the system"

in_root zuvek --version
in_root zuvekctl --version
in_root env ZUVEK_DATA_DIR=/tmp/demo zuvekctl demo
in_root env ZUVEK_DATA_DIR=/tmp/demo zuvekctl --list-commands >/dev/null
in_root env ZUVEK_DATA_DIR=/tmp/probe QT_QPA_PLATFORM=offscreen timeout 120 zuvek --startup-probe
# A QR picture written and read back by the installed decoder, and every screen rendered
# (the tour fails on a QML warning), the picture chooser with its folder model among them.
in_root zuvekctl qr make ZUVEK-1001 --out /tmp/kod.png
[ "$(in_root zuvekctl qr read /tmp/kod.png)" = "ZUVEK-1001" ]
in_root env ZUVEK_DATA_DIR=/tmp/tour QT_QPA_PLATFORM=offscreen timeout 600 zuvek --screenshot-tour /tmp/tour-shots >/dev/null
[ -s "$root/tmp/tour-shots/QRTaramaEkrani-resimSecici-light-tr.png" ]
echo "the installed zuvek reached its first frame, rendered every screen (the picture chooser too), and the installed zuvekctl seeded a demo and read a QR picture"
