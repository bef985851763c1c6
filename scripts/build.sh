#!/usr/bin/env bash
# Configures and builds everything into build/ (program at build/bin/zepharo).
set -euo pipefail
cd "$(dirname "$0")/.."
# clang compiles this tree about three times faster than GCC (its precompiled headers load
# lazily), so a fresh build directory takes it when it is there; GCC builds the same tree.
if [ ! -f build/CMakeCache.txt ] && [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
  export CXX=clang++
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
