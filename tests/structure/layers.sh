#!/usr/bin/env bash
# The layers point downwards only: what the build's private include folders enforce for the
# controller libraries, checked here for every file (views included), and the command
# line program loads no Qt Quick, Quick Controls or Multimedia library.
# Usage: layers.sh SOURCE_DIR ZUVEKCTL [ZUVEK]
set -uo pipefail
src="$1/src"
zuvekctl="$2"
zuvek="${3:-}"
status=0

complain() { echo "$1"; status=1; }

features=(account devices sharing admin profile)
# A feature includes nothing from app/ or from another feature.
for f in "${features[@]}"; do
  [ -d "$src/$f" ] || continue
  for other in app "${features[@]}"; do
    [ "$other" = "$f" ] && continue
    hits=$(grep -rnE "#include [\"<]$other/" "$src/$f" || true)
    [ -n "$hits" ] && complain "src/$f includes from src/$other:"$'\n'"$hits"
  done
done
# The kit and the data model include no feature and nothing of app/.
for low in ui data platform; do
  for high in app "${features[@]}"; do
    hits=$(grep -rnE "#include [\"<]$high/" "$src/$low" || true)
    [ -n "$hits" ] && complain "src/$low includes from src/$high:"$'\n'"$hits"
  done
done
# The two backends of the document store share only what lies in docstore/ itself.
for pair in "firestore local" "local firestore"; do
  read -r from to <<<"$pair"
  hits=$(grep -rnE "#include [\"<](docstore/|\.\./)$to/" "$src/platform/docstore/$from" || true)
  [ -n "$hits" ] && complain "src/platform/docstore/$from includes from docstore/$to:"$'\n'"$hits"
done
# Feature and kit views do not name the app's own QML types.
app_types=$(cd "$src/app/qml" && ls *.qml | sed 's/\.qml$//' | paste -sd'|')
for dir in ui "${features[@]}"; do
  [ -d "$src/$dir/qml" ] || continue
  hits=$(grep -HnwE "($app_types)" "$src/$dir"/qml/*.qml | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
  [ -n "$hits" ] && complain "src/$dir/qml uses views of src/app:"$'\n'"$hits"
done
# A view's imports point downwards too: a feature's views import the kit's modules and
# their own feature's, never another feature's or the app's module ("Zuvek"); the kit's
# views import no feature.
module_of() { case "$1" in ui) echo Ui;; account) echo Account;; devices) echo Devices;; sharing) echo Sharing;;
  admin) echo Admin;; profile) echo Profile;; esac; }
for dir in ui "${features[@]}"; do
  [ -d "$src/$dir/qml" ] || continue
  allowed="Ui|Ui\.Views"
  [ "$dir" != ui ] && allowed="$allowed|$(module_of "$dir")|$(module_of "$dir")\.Views"
  hits=$(grep -HnE '^[[:space:]]*import[[:space:]]+Zuvek([.[:space:]]|$)' "$src/$dir"/qml/*.qml \
         | grep -vE "import[[:space:]]+Zuvek\.($allowed)[[:space:]]*(//.*)?$" || true)
  [ -n "$hits" ] && complain "src/$dir/qml imports a module above it or beside it:"$'\n'"$hits"
done
# Views are reached by their types (a component, a route of Nav), which the QML compiler
# checks, never by the address of a QML file. The exceptions say why on their line: a
# window that needs a module the machine may lack is loaded when asked for, so that its
# failure is a message instead of a screen that cannot load; and a screen that is not on
# the first frame is read when first shown, so that the start does not wait for it (Qt 6.4
# creates a type by name only from a component that names it, which reads it at once).
# The screenshot tour shows every screen and fails on a QML warning, so an address that
# leads nowhere fails there.
hits=$(grep -rnE 'resolvedUrl|createComponent\(' "$src" --include=*.qml --include=*.cpp --include=*.h \
       | grep -v '// loaded by address: ' || true)
[ -n "$hits" ] && complain "a view reached by its file's address:"$'\n'"$hits"
# Nor the C++ types that src/app gives to QML: the classes of its headers that carry
# QML_ELEMENT or QML_SINGLETON, or the name of QML_NAMED_ELEMENT(Name).
app_cpp_types=$(awk '
  /^[[:space:]]*(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*/ && !/;[[:space:]]*$/ {
    match($0, /(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*/)
    n = split(substr($0, RSTART, RLENGTH), w, /[[:space:]]+/); cls = w[n]
  }
  /QML_NAMED_ELEMENT\(/ { s = $0; sub(/.*QML_NAMED_ELEMENT\([[:space:]]*/, "", s); sub(/[[:space:]]*\).*/, "", s); print s; next }
  /QML_(ELEMENT|SINGLETON)([^A-Z_]|$)/ && cls != "" { print cls }
' "$src"/app/*.h "$src"/app/view/*.h 2>/dev/null | sort -u | paste -sd'|')
if [ -n "$app_cpp_types" ]; then
  for dir in ui "${features[@]}"; do
    [ -d "$src/$dir/qml" ] || continue
    hits=$(grep -HnwE "($app_cpp_types)" "$src/$dir"/qml/*.qml | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
    [ -n "$hits" ] && complain "src/$dir/qml uses C++ types of src/app ($app_cpp_types):"$'\n'"$hits"
  done
else
  complain "no QML types found in the headers of src/app (the check above would pass on anything)"
fi

libs=$(ldd "$zuvekctl") || { echo "ldd failed on $zuvekctl"; exit 1; }
bad=$(echo "$libs" | grep -E "libQt6(Quick|QuickControls2|QuickTemplates2|Multimedia)" || true)
[ -n "$bad" ] && complain "zuvekctl loads libraries of the views:"$'\n'"$bad"
# The app links neither the camera's libraries nor the code reader's: they are modules loaded
# when a code is first read or the scanner first opens, so that the start does not load them.
if [ -n "$zuvek" ]; then
  libs=$(ldd "$zuvek") || { echo "ldd failed on $zuvek"; exit 1; }
  bad=$(echo "$libs" | grep -E "libQt6Multimedia|libZXing|libpulse" || true)
  [ -n "$bad" ] && complain "zuvek links what only the scanner needs:"$'\n'"$bad"
fi

[ $status -eq 0 ] && echo "layers ok"
exit $status
