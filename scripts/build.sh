#!/usr/bin/env bash
# Configures (Ninja, ccache when present) and builds into build/: everything, or the targets given.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja "${launcher[@]}" >/dev/null
cmake --build build ${1:+--target "$@"}
