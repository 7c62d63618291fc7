# Shared set-up of the build scripts: ccache keyed on paths relative to the
# checkout, so that a fresh clone in another folder reuses the cache.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR="$top"
export CCACHE_NOHASHDIR=true
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
jobs="${ORKENNA_JOBS:-$(nproc)}"
# The test programs compile with a precompiled header: ccache can cache
# those compiles only when told to trust the header's macros and time
# macros (it cannot see them through the header).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
