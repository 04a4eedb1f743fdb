#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (prefix build/install).
# Arguments name the targets to build (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
BUILD_DIR=${BUILD_DIR:-build}
source scripts/ccache.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
      "${CCACHE_ARGS[@]}" -DCMAKE_INSTALL_PREFIX="$PWD/$BUILD_DIR/install" >/dev/null
if [ $# -gt 0 ]; then
    for target in "$@"; do cmake --build "$BUILD_DIR" -j "$(nproc)" --target "$target"; done
else
    cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
cmake --install "$BUILD_DIR" >/dev/null
