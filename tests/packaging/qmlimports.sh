#!/usr/bin/env bash
# Every QML module the app imports at run time comes from a package in
# packaging/runtime-packages.txt (which scripts/deps.sh installs and the Debian package
# depends on). qmlimportscanner lists the modules the app's QML imports; the QML files of
# each such module are scanned in turn, so a module that the toolkit's own QML loads (the
# file dialog's folder model) is found too. Each module's qmldir is mapped to the Debian
# package that owns it.
# Usage: qmlimports.sh SOURCE_DIR
set -uo pipefail
src="$1"
scanner=/usr/lib/qt6/libexec/qmlimportscanner
qmldir=$(/usr/lib/qt6/bin/qtpaths6 --query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)
listed=$(grep -v '^#' "$src/packaging/runtime-packages.txt" | sed '/^$/d')
status=0

# name<TAB>path of every module imported from the given root folders ("-" when not found).
scan() {
  "$scanner" -rootPath "$@" -importPath "$qmldir" 2>/dev/null | python3 -c '
import json, sys
for e in json.load(sys.stdin):
    if e.get("type") == "module":
        print(e["name"] + "\t" + e.get("path", "-"))'
}

declare -A seen=()
queue=$(scan "$src/src")
while [ -n "$queue" ]; do
  next=""
  while IFS=$'\t' read -r name path; do
    [ -n "$name" ] && [ -z "${seen[$name]:-}" ] || continue
    seen[$name]="$path"
    [ "$path" != "-" ] && next+=$(scan "$path")$'\n'
  done <<< "$queue"
  queue=$(sed '/^$/d' <<< "$next")
done

for name in $(printf '%s\n' "${!seen[@]}" | sort); do
  path=${seen[$name]}
  case "$name" in
    Zuvek|Zuvek.*) continue ;;                       # our own, built into the program
    QtQuick.Controls.Windows|QtQuick.Controls.macOS|QtQuick.Controls.iOS) continue ;; # other systems' styles
  esac
  if [ "$path" = "-" ]; then
    echo "FAIL: $name is imported but not installed"; status=1; continue
  fi
  # The module's qmldir names its one owner (a folder may be shared by several packages).
  pkg=$(dpkg -S "$path/qmldir" 2>/dev/null | head -1 | sed 's/:.*//')
  if [ -z "$pkg" ]; then
    echo "FAIL: $name ($path) belongs to no package"; status=1
  elif ! grep -qx "$pkg" <<< "$listed"; then
    echo "FAIL: $name comes from $pkg, which packaging/runtime-packages.txt does not list"; status=1
  else
    echo "ok: $name <- $pkg"
  fi
done
exit $status
