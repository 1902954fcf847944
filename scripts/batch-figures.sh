#!/usr/bin/env bash
# The batch conversion figure (reported, never asserted): the program's
# batch dialog and worker converting 200 small documents (256 x 256, two
# layers) and 20 of 4096 x 4096, against reading and writing the same files
# one by one through the same native reader and writer in the same process
# (batch_figures.exe, tests/journeys/BatchFiguresWin32.cpp). RUNS runs per
# set, alternating (default 3). On a fresh prefix and a private display like
# the journeys (scripts/journey-lib.sh), with the win64 tree's figure
# program (built when missing). Results go to stdout and
# build/figures/batch.txt.
#
#   bash scripts/batch-figures.sh [RUNS]
set -uo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TQ_ROOT
runs=${1:-3}
build=${TQ_FIGURES_BUILD:-$TQ_ROOT/build/win64}
figure=$build/tests/journeys/batch_figures.exe
export TQ_JOURNEY_EXE=${TQ_JOURNEY_EXE:-$build/app/tequo2_free.exe}
export TQ_JOURNEY_PROBE=${TQ_JOURNEY_PROBE:-$build/tests/journeys/journey_probe.exe}
figures=$TQ_ROOT/build/figures
mkdir -p "$figures"
if [ ! -f "$figure" ] || [ ! -f "$TQ_JOURNEY_PROBE" ] || [ ! -f "$TQ_JOURNEY_EXE" ]; then
  cmake --build "$build" -j 4 --target batch_figures journey_probe tequo2_free -- --no-print-directory -s
fi
export TQ_JOURNEY_OUT=$figures/batch
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin
j_log "making the documents"
j_wine "$figure" make "$(j_winpath "$J_FILES/docs")" </dev/null || j_fail "the documents were not made"
j_log "measuring, $runs runs per set"
{
  echo "batch conversion against one by one, same reader and writer, same process ($runs runs per set, alternating)"
  echo "  (load $(cut -d' ' -f1 /proc/loadavg); per run: set, one by one ms, batch ms, progress positions seen, files)"
  j_wine "$figure" run "$(j_winpath "$J_FILES/docs")" "$runs" </dev/null | tr -d '\r' | sed 's/^/  /' ||
    j_fail "the measurement failed"
} | tee "$figures/batch.txt"
rm -rf "$J_FILES/docs"
