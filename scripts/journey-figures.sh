#!/usr/bin/env bash
# The program's figures, measured side by side in one run (reported, never
# asserted):
#   journey-figures.sh startup [RUNS]   process start to the frame shown,
#                                       against Wine's notepad to its window
#   journey-figures.sh roundtrip        open and save of a 4096 x 4096
#                                       document of 8 layers through the
#                                       menus, against the native reader and
#                                       writer alone
#   journey-figures.sh fresh-clone      the README's first command on a
#                                       fresh clone of this repository, from
#                                       the command to the frame shown
# Each runs on a fresh prefix and a private display like the journeys
# (scripts/journey-lib.sh), with the program and the probe of build/win64
# (built first when missing). Results go to stdout and build/figures/.
set -uo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TQ_ROOT
what=${1:-}
shift || true
build=${TQ_FIGURES_BUILD:-$TQ_ROOT/build/win64}
export TQ_JOURNEY_EXE=${TQ_JOURNEY_EXE:-$build/app/tequo2_free.exe}
export TQ_JOURNEY_PROBE=${TQ_JOURNEY_PROBE:-$build/tests/journeys/journey_probe.exe}
figures=$TQ_ROOT/build/figures
mkdir -p "$figures"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ensure_built() {
  if [ ! -f "$TQ_JOURNEY_EXE" ] || [ ! -f "$TQ_JOURNEY_PROBE" ]; then
    cmake --build "$build" -j 6 --target tequo2_free journey_probe -- --no-print-directory -s
  fi
}

# Starts the process through the probe, which times it to its window, then
# closes the window with Alt+F4 and waits until the process has gone.
timed_start() { # class, executable...
  local class=$1; shift
  local line ms
  # Into a file, not a pipe: the started process keeps the probe's output
  # open, and a pipe would not end while it runs.
  j_probe time-start "$class" "$@" >"$J_OUT/time-start.txt" || { echo "no window of class $class" >&2; return 1; }
  line=$(cat "$J_OUT/time-start.txt")
  ms=${line%% *}
  j_probe wait-window "$class" - 20000 >/dev/null || return 1
  j_probe idle 20000 >/dev/null || true
  j_key alt+F4
  j_probe wait-gone "$class" - 30000 || return 1
  local i
  for i in $(seq 1 300); do
    j_probe has-process "$(basename "${1//\\//}")" >/dev/null || break
    sleep 0.1
  done
  echo "$ms"
}

startup() {
  local runs=${1:-7}
  ensure_built
  export TQ_JOURNEY_OUT=$figures/startup
  source "$TQ_ROOT/scripts/journey-lib.sh"
  journey_begin
  local program
  program=$(j_winpath "$TQ_JOURNEY_EXE")
  local i notepad=() tequo=()
  for i in $(seq 1 "$runs"); do
    notepad+=("$(timed_start Notepad notepad.exe)") || j_fail "notepad did not start"
    tequo+=("$(timed_start "tequo2 class" "$program")") || j_fail "the program did not start"
    j_log "run $i: notepad ${notepad[-1]} ms, program ${tequo[-1]} ms"
  done
  j_shot after-startup-runs
  # The first run of each starts Wine's libraries cold; the median is of
  # the runs after it.
  local n p
  n=$(printf '%s\n' "${notepad[@]:1}" | median)
  p=$(printf '%s\n' "${tequo[@]:1}" | median)
  {
    echo "start-up, process start to window shown (ms), $runs runs each, alternating"
    echo "  notepad: ${notepad[*]}"
    echo "  program: ${tequo[*]}"
    echo "  median of runs 2..$runs: notepad $n ms, program $p ms, ratio $(echo "scale=2; $p / $n" | bc)"
  } | tee "$figures/startup.txt"
}

# The README's first command (scripts/run.sh) in a fresh clone of this
# repository's current commit, on no display of its own (it starts its
# session), from the command to the agreement shown, and on to the frame
# shown once the agreement is accepted. Nice'd, so that the machine's
# other work keeps its share: on a loaded machine the figure is an upper
# bound.
fresh_clone() {
  ensure_built
  local out=$figures/fresh-clone
  rm -rf "$out"
  mkdir -p "$out"
  git clone -q "$TQ_ROOT" "$out/repo"
  export TQ_JOURNEY_OUT=$out
  source "$TQ_ROOT/scripts/journey-lib.sh"
  # The clone's own prefix and display, once its script has made them.
  J_PREFIX=$out/repo/build/wine/prefix
  local started now agreement frame
  started=$(date +%s.%N)
  (cd "$out/repo" && env -u DISPLAY nice -n 10 bash scripts/run.sh </dev/null >"$out/run.log" 2>&1) &
  local run=$!
  # Whatever happens, the clone's program and session end with this.
  trap 'WINEPREFIX="$J_PREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1; wait' EXIT
  local i
  for i in $(seq 1 6000); do
    [ -f "$J_PREFIX/.tq-prefix-version" ] && [ -s "$out/repo/build/wine/display" ] && break
    kill -0 "$run" 2>/dev/null || { tail -20 "$out/run.log"; echo "run.sh ended early" >&2; return 1; }
    sleep 0.2
  done
  export DISPLAY=":$(tr -d '[:space:]' <"$out/repo/build/wine/display")"
  local button
  button=$(j_probe wait-button '同意する' 600000) || { echo "no agreement" >&2; return 1; }
  agreement=$(echo "$(date +%s.%N) - $started" | bc)
  j_click_found "$button"
  # A fresh prefix starts with the tablet on, and Wine has no tablet
  # library: the program says so in a box before its frame comes.
  local boxes=0
  for i in $(seq 1 120); do
    j_probe wait-window "tequo2 class" - 1000 >/dev/null && break
    if button=$(j_probe wait-button OK 200); then
      boxes=$((boxes + 1))
      j_click_found "$button"
    fi
  done
  j_probe wait-window "tequo2 class" - 1000 >/dev/null || { echo "no frame" >&2; return 1; }
  frame=$(echo "$(date +%s.%N) - $started" | bc)
  J_OUT=$out
  convert "xwd:$out/repo/build/wine/fb/Xvfb_screen0" "$out/frame.png" 2>/dev/null || true
  j_key alt+F4
  wait "$run" || true
  {
    echo "fresh clone, bash scripts/run.sh to the window shown (s, nice 10, load $(cut -d' ' -f1 /proc/loadavg))"
    printf '  agreement shown: %.1f s; frame shown after accepting it and %d box(es): %.1f s\n' \
      "$agreement" "$boxes" "$frame"
  } | tee "$figures/fresh-clone.txt"
  rm -rf "$out/repo"
}

case "$what" in
  startup) startup "$@" ;;
  fresh-clone) fresh_clone ;;
  *) echo "usage: $0 startup [RUNS] | roundtrip | fresh-clone" >&2; exit 2 ;;
esac
