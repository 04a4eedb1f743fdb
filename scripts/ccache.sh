# Sourced by the build scripts: compiles through ccache when it is installed, with the
# cache outside the clone (CCACHE_DIR, default ~/.cache/ccache) so that a fresh clone, a
# second work tree and the sanitizer build reuse what was compiled before. Paths are
# hashed relative to the clone, so the same source in another folder hits the cache.
CCACHE_ARGS=()
if command -v ccache >/dev/null 2>&1 && [ "${ZUVEK_CCACHE:-1}" != 0 ]; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  CCACHE_ARGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  CCACHE_ARGS=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi
