#!/usr/bin/env bash
# Builds everything and runs every test:
#   native build (portable code, ASan + UBSan), tests run here;
#   x86_64 Windows build, tests run under Wine (private prefix, Japanese
#   locale, Xvfb display started and stopped by this script);
#   i686 Windows build, compile only (no 32-bit Wine is installed).
# Installs whatever the machine lacks first. Exits non-zero when any build
# or test fails.
set -euo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$TQ_ROOT"

bash scripts/install-deps.sh

# TQ_JOBS lets several work trees on one machine share its cores.
jobs=${TQ_JOBS:-$(nproc)}
build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G "Unix Makefiles" -DCMAKE_RULE_MESSAGES=OFF "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" -- --no-print-directory -s
}
mkdir -p build

echo "== native build"
build build/native -DTQ_SANITIZE=ON
echo "== x86_64 Windows build"
build build/win64 -DCMAKE_TOOLCHAIN_FILE="$TQ_ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake"
echo "== i686 Windows build (compile only)"
build build/win32 -DCMAKE_TOOLCHAIN_FILE="$TQ_ROOT/cmake/toolchain-i686-w64-mingw32.cmake" -DTQ_RUN_TESTS=OFF

status=0
echo "== native tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1

echo "== Windows tests under Wine"
source scripts/wine-env.sh
# A development session (scripts/dev-session.sh) on the same prefix would
# serve these tests from its own display: end it first.
bash scripts/dev-session.sh stop >/dev/null 2>&1 || true
tq_wineserver -k >/dev/null 2>&1 || true
tq_prepare_prefix
trap tq_stop_session EXIT
tq_start_session
ctest --test-dir build/win64 --output-on-failure -j "$jobs" || status=1
tq_stop_session
trap - EXIT

if [ $status -ne 0 ]; then
  echo "TESTS FAILED"
else
  echo "all tests passed"
fi
exit $status
