#!/usr/bin/env bash
# Sets up a fresh machine, builds the 64-bit Windows program (only what it
# needs) and starts it under Wine on the current display (or on a private
# Xvfb display when none is set). Arguments go to the program (a document
# to open).
set -euo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$TQ_ROOT"
bash scripts/install-deps.sh
mkdir -p build
cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE="$TQ_ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" \
  -DCMAKE_RULE_MESSAGES=OFF >build/win64.configure.log
cmake --build build/win64 -j "$(nproc)" --target tequo2_free -- --no-print-directory -s
exe=build/win64/app/tequo2_free.exe
source scripts/wine-env.sh
tq_prepare_prefix
if [ -z "${DISPLAY:-}" ]; then
  trap tq_stop_session EXIT
  tq_start_session
fi
scripts/wine-run "$exe" "$@"
