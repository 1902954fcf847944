#!/usr/bin/env bash
# The program's figures, measured side by side in one run (reported, never
# asserted):
#   journey-figures.sh startup [RUNS]   process start to the frame shown,
#                                       against Wine's notepad to its window
#   journey-figures.sh roundtrip [RUNS] open and save of a 4096 x 4096
#                                       document of 8 layers through the
#                                       menus, against the native reader and
#                                       writer alone
#   journey-figures.sh fresh-clone [COMMIT]  the README's first command on a
#                                       fresh clone of main (or COMMIT), from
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
figure_document=$build/tests/journeys/figure_document.exe
figures=$TQ_ROOT/build/figures
mkdir -p "$figures"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Builds the program and the probe of the win64 tree when missing (only the
# probe with "probe").
ensure_built() {
  if [ ! -f "$TQ_JOURNEY_PROBE" ] || { [ "${1:-}" != probe ] && [ ! -f "$TQ_JOURNEY_EXE" ]; }; then
    cmake --build "$build" -j 4 --target tequo2_free journey_probe -- --no-print-directory -s
  fi
  if [ "${1:-}" = document ] && [ ! -f "$figure_document" ]; then
    cmake --build "$build" -j 4 --target figure_document -- --no-print-directory -s
  fi
}

# Seconds from the first time to the second, in milliseconds.
ms_between() { echo "scale=1; ($2 - $1) * 1000 / 1" | bc; }

# Starts the process through the probe, which times it to its window, then
# closes the window with Alt+F4 and waits until the process has gone.
timed_start() { # class, executable...
  local class=$1; shift
  local line ms idle
  # Into a file, not a pipe: the started process keeps the probe's output
  # open, and a pipe would not end while it runs.
  j_probe time-start "$class" "$@" >"$J_OUT/time-start.txt" || { echo "no window of class $class" >&2; return 1; }
  line=$(cat "$J_OUT/time-start.txt")
  read -r ms _ idle <<<"$line"
  j_probe wait-window "$class" - 20000 >/dev/null || return 1
  j_probe idle 20000 >/dev/null || true
  j_key alt+F4
  j_probe wait-gone "$class" - 30000 || return 1
  local i
  for i in $(seq 1 300); do
    j_probe has-process "$(basename "${1//\\//}")" >/dev/null || break
    sleep 0.1
  done
  echo "$ms $idle"
}

startup() {
  local runs=${1:-7}
  ensure_built
  export TQ_JOURNEY_OUT=$figures/startup
  source "$TQ_ROOT/scripts/journey-lib.sh"
  journey_begin
  local program
  program=$(j_winpath "$TQ_JOURNEY_EXE")
  local i line notepad=() tequo=() notepad_idle=() tequo_idle=()
  for i in $(seq 1 "$runs"); do
    line=$(timed_start Notepad notepad.exe) || j_fail "notepad did not start"
    notepad+=("${line%% *}")
    notepad_idle+=("${line##* }")
    line=$(timed_start "tequo2 class" "$program") || j_fail "the program did not start"
    tequo+=("${line%% *}")
    tequo_idle+=("${line##* }")
    j_log "run $i: notepad ${notepad[-1]} ms (idle ${notepad_idle[-1]}), program ${tequo[-1]} ms (idle ${tequo_idle[-1]})"
  done
  j_shot after-startup-runs
  # The first run of each starts Wine's libraries cold; the medians are of
  # the runs after it.
  local n p ni pi
  n=$(printf '%s\n' "${notepad[@]:1}" | median)
  p=$(printf '%s\n' "${tequo[@]:1}" | median)
  ni=$(printf '%s\n' "${notepad_idle[@]:1}" | median)
  pi=$(printf '%s\n' "${tequo_idle[@]:1}" | median)
  {
    echo "start-up, process start to window shown, and to its thread idle after (ms), $runs runs each, alternating"
    echo "  (load $(cut -d' ' -f1 /proc/loadavg))"
    echo "  notepad shown: ${notepad[*]}"
    echo "  program shown: ${tequo[*]}"
    echo "  notepad idle:  ${notepad_idle[*]}"
    echo "  program idle:  ${tequo_idle[*]}"
    echo "  median of runs 2..$runs, shown: notepad $n ms, program $p ms, ratio $(echo "scale=2; $p / $n" | bc)" \
      "(spread: notepad $(printf '%s\n' "${notepad[@]:1}" | sort -n | sed -n '1p;$p' | tr '\n' ' ')," \
      "program $(printf '%s\n' "${tequo[@]:1}" | sort -n | sed -n '1p;$p' | tr '\n' ' '))"
    echo "  median of runs 2..$runs, idle: notepad $ni ms, program $pi ms, ratio $(echo "scale=2; $pi / $ni" | bc)"
  } | tee "$figures/startup.txt"
}

# Opening and saving a 4096 x 4096 document of 8 painted, partly
# translucent layers through the menus, against the native reader and
# writer alone (figure_document.exe baseline, a console program under the
# same Wine), alternating, RUNS times each. Open: from the Return that
# accepts the open dialog to the document shown and the program idle. Save
# As: from the Return that accepts the save dialog (a new file each time)
# to the file written and the program idle. The program's first save is
# compared with the document made (same layers, same pixels).
roundtrip() {
  local runs=${1:-5}
  ensure_built document
  export TQ_JOURNEY_OUT=$figures/roundtrip
  source "$TQ_ROOT/scripts/journey-lib.sh"
  journey_begin
  local big=$J_FILES/big.tq2
  j_log "painting and writing $big"
  j_wine "$figure_document" make "$(j_winpath "$big")" </dev/null || j_fail "the document was not made"
  j_log "made $(stat -c %s "$big") bytes"
  j_start_program
  j_wait_frame >/dev/null || j_fail "no frame"
  j_probe idle 60000 >/dev/null || true
  local i line t0 t1 doc
  local read=() built=() write=() composite=() open=() save=()
  for i in $(seq 1 "$runs"); do
    line=$(j_wine "$figure_document" baseline "$(j_winpath "$big")" "$(j_winpath "$J_FILES/baseline.tq2")" </dev/null) ||
      j_fail "the baseline failed"
    line=${line//$'\r'/}
    read -r r b w c <<<"$line"
    read+=("$r"); built+=("$b"); write+=("$w"); composite+=("$c")
    rm -f "$J_FILES/baseline.tq2"

    j_activate_frame
    j_key alt+f o
    j_probe wait-window '#32770' '画像を開く' $((J_WAIT * 1000)) >/dev/null || j_fail "no open dialog"
    sleep 0.5
    j_type "$(j_winpath "$big")"
    j_probe done-at documents 1 600000 >"$J_OUT/done.txt" &
    local waiter=$!
    sleep 1.5
    t0=$(date +%s.%N)
    j_key Return
    wait "$waiter" || j_fail "the document did not show"
    open+=("$(ms_between "$t0" "$(cat "$J_OUT/done.txt")")")
    [ "$i" = 1 ] && j_shot opened
    doc=$(j_probe documents | head -1)
    doc=${doc%% *}

    local saved=$J_FILES/saved-$i.tq2
    j_key alt+f a
    j_probe wait-window '#32770' '画像を保存' $((J_WAIT * 1000)) >/dev/null || j_fail "no save dialog"
    sleep 0.5
    j_type "$(j_winpath "$saved")"
    j_probe done-at file "$(j_winpath "$saved")" 600000 >"$J_OUT/done.txt" &
    waiter=$!
    sleep 1.5
    t0=$(date +%s.%N)
    j_key Return
    wait "$waiter" || j_fail "the document was not saved"
    save+=("$(ms_between "$t0" "$(cat "$J_OUT/done.txt")")")
    if [ "$i" = 1 ]; then
      j_shot saved
      j_check "the saved file holds the document made" \
        j_wine "$figure_document" compare "$(j_winpath "$big")" "$(j_winpath "$saved")"
    fi
    rm -f "$saved"
    j_click_close_box "$doc" || j_fail "no close button"
    j_probe wait-documents 0 $((J_WAIT * 1000)) >/dev/null || j_fail "the document did not close without a question"
    j_log "run $i: read ${read[-1]}, read and build ${built[-1]}, write ${write[-1]}, composite ${composite[-1]}; open ${open[-1]}, save ${save[-1]} ms"
  done
  j_key alt+F4
  j_wait_program_exit
  spread() { printf '%s\n' "$@" | sort -n | sed -n '1p;$p' | tr '\n' ' '; }
  local mr mb mw mo ms
  mr=$(printf '%s\n' "${read[@]}" | median)
  mb=$(printf '%s\n' "${built[@]}" | median)
  mw=$(printf '%s\n' "${write[@]}" | median)
  mo=$(printf '%s\n' "${open[@]}" | median)
  ms=$(printf '%s\n' "${save[@]}" | median)
  {
    echo "open and save of a 4096 x 4096 document of 8 layers ($(stat -c %s "$big") bytes), $runs runs, alternating"
    echo "  (ms, load $(cut -d' ' -f1 /proc/loadavg))"
    echo "  reader alone:           ${read[*]}"
    echo "  reader and layers made: ${built[*]}"
    echo "  writer alone:           ${write[*]}"
    echo "  (layers composited once, one thread: ${composite[*]})"
    echo "  File > Open:            ${open[*]}"
    echo "  File > Save As:         ${save[*]}"
    echo "  medians: open $mo over reader $mr = $(echo "scale=2; $mo / $mr" | bc)" \
      "(over reader and layers $mb = $(echo "scale=2; $mo / $mb" | bc));" \
      "save $ms over writer $mw = $(echo "scale=2; $ms / $mw" | bc)"
    echo "  spread: open $(spread "${open[@]}"), reader $(spread "${read[@]}"), save $(spread "${save[@]}"), writer $(spread "${write[@]}")"
  } | tee "$figures/roundtrip.txt"
}

# The README's first command (scripts/run.sh) in a fresh clone of main (or
# of the commit given) in /tmp, on no display of its own (it starts its
# session), from the command to the agreement shown, and on to the frame
# shown once the agreement is accepted; on the way, when the build was
# configured, the program linked and the prefix made. Nice'd, so that the
# machine's other work keeps its share: on a loaded machine the figure is an
# upper bound. Afterwards it lists what the build made (only the program's
# libraries should be there) and stops the program and its session.
fresh_clone() {
  local commit=${1:-main}
  ensure_built probe
  local out
  out=$(mktemp -d /tmp/tq-fresh-clone.XXXXXX)
  git clone -q --no-checkout "$TQ_ROOT" "$out/repo" && git -C "$out/repo" checkout -q "$commit" ||
    { echo "no clone of $commit" >&2; return 1; }
  export TQ_JOURNEY_OUT=$out
  source "$TQ_ROOT/scripts/journey-lib.sh"
  # The clone's own prefix and display, once its script has made them.
  J_PREFIX=$out/repo/build/wine/prefix
  local started load
  load=$(cut -d' ' -f1 /proc/loadavg)
  started=$(date +%s.%N)
  since() { echo "$(date +%s.%N) - $started" | bc; }
  (cd "$out/repo" && env -u DISPLAY -u TQ_ROOT nice -n 10 bash scripts/run.sh </dev/null >"$out/run.log" 2>&1) &
  local run=$!
  # Whatever happens, the clone's program and session end with this.
  trap 'WINEPREFIX="$J_PREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1; wait' EXIT
  local repo=$out/repo configured= linked= prefix= i
  for i in $(seq 1 30000); do
    [ -z "$configured" ] && [ -f "$repo/build/win64/Makefile" ] && configured=$(since)
    [ -z "$linked" ] && [ -f "$repo/build/win64/app/tequo2_free.exe" ] && linked=$(since)
    [ -z "$prefix" ] && [ -f "$J_PREFIX/.tq-prefix-version" ] && prefix=$(since)
    [ -n "$prefix" ] && [ -s "$repo/build/wine/display" ] && break
    kill -0 "$run" 2>/dev/null || { tail -20 "$out/run.log"; echo "run.sh ended early" >&2; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$(tr -d '[:space:]' <"$repo/build/wine/display")"
  # No probe before the clone's session is up (its virtual desktop shows):
  # in two runs out of four, a probe started while run.sh was still starting
  # the session was followed by the program ending at once, unseen.
  for i in $(seq 1 3000); do
    xdotool search --limit 1 --name 'Wine desktop' >/dev/null 2>&1 && break
    kill -0 "$run" 2>/dev/null || { tail -20 "$out/run.log"; echo "run.sh ended early" >&2; return 1; }
    sleep 0.1
  done
  sleep 2
  local button= agreement frame
  local tries
  for tries in 1 2 3; do
    button=$(j_probe wait-button '同意する' 600000) && break
    echo "no agreement yet (probe ended with $?, $(since) s): windows" >&2
    j_probe windows >&2
    kill -0 "$run" 2>/dev/null || { tail -20 "$out/run.log"; echo "run.sh ended" >&2; return 1; }
    sleep 1
  done
  [ -n "$button" ] || { echo "no agreement" >&2; return 1; }
  agreement=$(since)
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
  frame=$(since)
  convert "xwd:$repo/build/wine/fb/Xvfb_screen0" "$figures/fresh-clone-frame.png" 2>/dev/null || true
  j_key alt+F4
  wait "$run" || true
  # What the build made: the libraries and executables, and the folders
  # holding compiled objects.
  local made objects
  made=$(cd "$repo/build/win64" && find . -name '*.a' -o -name '*.exe' -o -name '*.dll' | sed 's|^\./||' | sort | tr '\n' ' ')
  objects=$(cd "$repo/build/win64" && find . -name '*.obj' | sed 's|/CMakeFiles/.*||; s|^\./||' | sort | uniq -c |
    awk '{ printf "%s(%s) ", $2, $1 }')
  {
    echo "fresh clone of $commit ($(git -C "$repo" rev-parse --short HEAD)), bash scripts/run.sh to the window shown"
    echo "  (s, nice 10, load $load at the start, $(nproc) cores, no compiler cache)"
    printf '  configured %.1f, program linked %.1f, prefix made %.1f, agreement shown %.1f;\n' \
      "$configured" "$linked" "$prefix" "$agreement"
    printf '  frame shown after accepting it and %d box(es): %.1f s\n' "$boxes" "$frame"
    echo "  built: $made"
    echo "  objects by folder: $objects"
  } | tee "$figures/fresh-clone.txt"
  trap - EXIT
  WINEPREFIX="$J_PREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1
  rm -rf "$out"
}

case "$what" in
  startup) startup "$@" ;;
  roundtrip) roundtrip "$@" ;;
  fresh-clone) fresh_clone "$@" ;;
  *) echo "usage: $0 startup [RUNS] | roundtrip [RUNS] | fresh-clone [COMMIT]" >&2; exit 2 ;;
esac
