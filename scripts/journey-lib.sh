# Sourced by the end-to-end journeys (tests/journeys/journey-*.sh) and by
# scripts/journey-figures.sh: each journey drives the real program from
# outside, with real mouse and keyboard events (xdotool), on a display and
# a Wine prefix of its own:
#
#   - a fresh prefix, copied from a template the first journey makes
#     (scripts/journey-prefix.sh): agreement accepted, tablet off;
#   - a private Xvfb display with Wine's virtual desktop filling it, so that
#     Wine places and activates windows itself (no window manager runs on
#     Xvfb) and screen coordinates are the display's coordinates;
#   - the probe (journey_probe.exe) reads window state through the same
#     Wine server: which windows exist, where they are, what they say;
#   - a screenshot of the display after each step, kept in the journey's
#     build folder (never committed).
#
# Every wait is for a state (a window, a title, an idle program, a file),
# with a generous bound for a loaded machine; fixed pauses only let a
# repaint land before a screenshot.
#
# Needs: TQ_JOURNEY_EXE (the program), TQ_JOURNEY_PROBE (the probe),
# TQ_JOURNEY_OUT (the journey's build folder). Exits 77 (CTest's skip) by
# journey_skip.

set -uo pipefail

TQ_ROOT=${TQ_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
: "${TQ_JOURNEY_EXE:?path of the program}"
: "${TQ_JOURNEY_PROBE:?path of the probe}"
: "${TQ_JOURNEY_OUT:?build folder of the journey}"
# Bound of one wait, in seconds (a loaded machine starts Wine slowly).
J_WAIT=${TQ_JOURNEY_WAIT:-90}

J_OUT=$TQ_JOURNEY_OUT
J_PREFIX=$J_OUT/prefix
J_SHOTS=$J_OUT/shots
J_FILES=$J_OUT/files
J_STEP=0
J_XVFB_PID=
J_PROGRAM_PID=
J_FAILED=0
J_STARTED=$(date +%s.%N)

j_log() { printf '[%6.1fs] %s\n' "$(echo "$(date +%s.%N) - $J_STARTED" | bc)" "$*"; }

# The Windows path of a file on the Unix side (Z: is /).
j_winpath() { local p; p=$(readlink -m "$1"); printf 'Z:%s' "${p//\//\\}"; }

j_wine() {
  WINEPREFIX="$J_PREFIX" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    TQ_NO_TABLET=1 LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 /usr/lib/wine/wine64 "$@"
}
j_wineserver() { WINEPREFIX="$J_PREFIX" /usr/lib/wine/wineserver "$@"; }

# The probe: prints what it found, fails when it did not find it in time.
# A probe that the loaded machine fails to start ends at once with a failure
# and prints nothing; it is started again (up to three times). A probe that
# ran and did not find what it looked for prints nothing either, so a quick
# negative answer costs up to two more starts; a wait that ran its whole
# time is not asked again.
j_probe() {
  local try out rc started
  for try in 1 2 3; do
    started=$(date +%s%N)
    out=$(j_wine "$TQ_JOURNEY_PROBE" "$@" </dev/null 2>>"$J_OUT/probe.err")
    rc=$?
    if [ "$rc" -eq 0 ] || [ -n "$out" ]; then break; fi
    [ $((($(date +%s%N) - started) / 1000000)) -lt 1000 ] || break
    sleep 0.2
  done
  [ -z "$out" ] || printf '%s\n' "$out"
  return "$rc"
}

j_fail() {
  J_FAILED=1
  j_log "FAILED: $*"
  j_shot "failure" || true
  j_log "windows at the failure:"
  j_probe windows 2>/dev/null | sed 's/^/    /' || true
  exit 1
}

j_check() { # description, command...
  local what=$1; shift
  if "$@"; then j_log "ok: $what"; else j_fail "$what"; fi
}

journey_skip() {
  echo "SKIPPED: $*"
  exit 77
}

# A screenshot of the whole display: shots/NN-label.png. The framebuffer is
# read directly (a screen grab through X shows Wine's menus and dialogs as
# black boxes).
j_shot() {
  local label=$1 file
  file=$(printf '%s/%02d-%s.png' "$J_SHOTS" "$J_STEP" "$label")
  sleep 0.3
  convert "xwd:$J_OUT/fb/Xvfb_screen0" "$file" 2>/dev/null && j_log "screenshot $(basename "$file")"
}

# One step: a line in the log, and the screenshot after it (j_step_done).
j_step() { J_STEP=$((J_STEP + 1)); j_log "step $J_STEP: $*"; }
j_step_done() { j_probe idle 10000 >/dev/null 2>&1 || true; j_shot "$1"; }

# Real input on the journey's display.
j_key() { xdotool key --delay 60 "$@"; }
j_type() { xdotool type --delay 40 -- "$1"; }
# xdotool's --sync waits for the pointer to move: asked for the point it is
# at, it would wait for its own time-out (15 s).
j_move() {
  local X Y
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=[0-9]+$')"
  if [ "${X:-}" = "$1" ] && [ "${Y:-}" = "$2" ]; then return 0; fi
  xdotool mousemove --sync "$1" "$2"
}
j_click() { j_move "$1" "$2" && sleep 0.1 && xdotool click 1; }
# Clicks the middle of the window the probe found ("hwnd x y w h").
j_click_found() {
  local line=$1 h x y w hh
  read -r h x y w hh <<<"$line"
  j_click $((x + w / 2)) $((y + hh / 2))
}

journey_begin() {
  mkdir -p "$J_OUT"
  trap journey_end EXIT
  # What an earlier run left: its prefix and screenshots.
  # Its server is ended and waited for, so that nothing writes into the
  # prefix while it is removed.
  if [ -d "$J_PREFIX" ]; then
    WINEPREFIX="$J_PREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX="$J_PREFIX" /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  fi
  rm -rf "$J_PREFIX" "$J_SHOTS" "$J_FILES" "$J_OUT/fb" "$J_OUT"/*.err "$J_OUT"/*.log "$J_OUT"/*.png "$J_OUT/program.out"
  mkdir -p "$J_SHOTS" "$J_FILES" "$J_OUT/fb"
  j_log "journey folder $J_OUT"
  bash "$TQ_ROOT/scripts/journey-prefix.sh" fresh "$J_PREFIX" || j_fail "no fresh Wine prefix"
  # The program keeps its settings files beside its executable: each
  # journey runs a copy of its own (a hard link where it can), so that
  # nothing one journey or a developer's run changed reaches another.
  local program_dir="$J_OUT/program"
  rm -rf "$program_dir"
  mkdir -p "$program_dir"
  ln "$TQ_JOURNEY_EXE" "$program_dir/" 2>/dev/null || cp "$TQ_JOURNEY_EXE" "$program_dir/" ||
    j_fail "the program could not be copied"
  # Its plug-in folder beside it (the libraries and plugin.ini).
  local plugins
  plugins="$(dirname "$TQ_JOURNEY_EXE")/plugin"
  if [ -d "$plugins" ]; then
    cp -al "$plugins" "$program_dir/plugin" 2>/dev/null || cp -a "$plugins" "$program_dir/plugin" ||
      j_fail "the plug-in folder could not be copied"
  fi
  # Its help pages (Help > ヘルプを表示 opens help\index.html there).
  local help
  help="$(dirname "$TQ_JOURNEY_EXE")/help"
  if [ -d "$help" ]; then
    cp -al "$help" "$program_dir/help" 2>/dev/null || cp -a "$help" "$program_dir/help" ||
      j_fail "the help folder could not be copied"
  fi
  TQ_JOURNEY_EXE="$program_dir/$(basename "$TQ_JOURNEY_EXE")"

  local dfile="$J_OUT/display"
  rm -f "$dfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fbdir "$J_OUT/fb" \
    3>"$dfile" </dev/null >/dev/null 2>&1 &
  J_XVFB_PID=$!
  local i
  for i in $(seq 1 300); do [ -s "$dfile" ] && break; sleep 0.1; done
  [ -s "$dfile" ] || j_fail "Xvfb did not start"
  export DISPLAY=":$(tr -d '[:space:]' <"$dfile")"
  j_log "display $DISPLAY"

  # The server and the virtual desktop, detached from CTest's pipes.
  j_wineserver -p </dev/null >/dev/null 2>&1
  j_wine wineboot </dev/null >/dev/null 2>&1
  (j_wine explorer /desktop=Default,1280x1024 </dev/null >/dev/null 2>&1 &)
  xdotool search --sync --limit 1 --name 'Wine desktop' >/dev/null 2>&1 &
  local waiter=$!
  for i in $(seq 1 $((J_WAIT * 10))); do
    kill -0 "$waiter" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$waiter" 2>/dev/null; then kill "$waiter"; j_fail "no virtual desktop"; fi
  j_probe wait-window Shell_TrayWnd - 0 >/dev/null 2>&1 || true
  j_log "virtual desktop up"
}

journey_end() {
  local rc=$?
  trap - EXIT
  if [ -n "$J_PROGRAM_PID" ] && kill -0 "$J_PROGRAM_PID" 2>/dev/null; then
    j_log "the program still runs at the end"
  fi
  j_wineserver -k >/dev/null 2>&1 || true
  if [ -n "$J_PROGRAM_PID" ]; then wait "$J_PROGRAM_PID" 2>/dev/null || true; fi
  if [ -n "$J_XVFB_PID" ]; then
    kill "$J_XVFB_PID" 2>/dev/null || true
    wait "$J_XVFB_PID" 2>/dev/null || true
  fi
  # The prefix holds hard links into the template and a few copies: drop
  # it after a pass, keep it for a look after a failure.
  if [ "$rc" -eq 0 ] || [ "$rc" -eq 77 ]; then rm -rf "$J_PREFIX" "$J_OUT/program"; fi
  j_log "journey ended with $rc; screenshots in $J_SHOTS"
  exit "$rc"
}

# Starts the program in the background (arguments go to it) with its debug
# log in the journey folder.
j_start_program() {
  TQ_DEBUG_LOG="$(j_winpath "$J_OUT/debug.log")" j_wine "$TQ_JOURNEY_EXE" "$@" \
    </dev/null >>"$J_OUT/program.out" 2>&1 &
  J_PROGRAM_PID=$!
  j_log "program started (pid $J_PROGRAM_PID)"
}

# Waits for the program's process to end and sets J_EXIT_CODE to its exit
# code (255 when it did not end in time). Called in the journey's own shell,
# never in a command substitution: only the shell that started the program
# can wait for it and learn its exit code.
J_EXIT_CODE=
j_wait_program_exit() {
  local i
  J_EXIT_CODE=255
  for i in $(seq 1 $((J_WAIT * 10))); do
    if ! kill -0 "$J_PROGRAM_PID" 2>/dev/null; then
      wait "$J_PROGRAM_PID"
      J_EXIT_CODE=$?
      J_PROGRAM_PID=
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The frame "てくお２" shown: prints the probe's line for it.
j_wait_frame() { j_probe wait-window "tequo2 class" - $((J_WAIT * 1000)); }

# Polls the command every 0.2 s until it succeeds; false after J_WAIT.
j_until() {
  local i
  for i in $(seq 1 $((J_WAIT * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# The pointer leaves the image of $doc by the document's margin (tools draw
# their outlines where the pointer is), then leaves the document; the
# program idle after.
j_leave_canvas() {
  local cx cy
  read -r cx cy _ _ <<<"$(j_probe canvas "$doc")"
  j_move $((cx + 2)) $((cy + 2))
  sleep 0.3
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  sleep 0.5
}

# A probe wait (its command and arguments, the bound left out) retried in
# short bounds until it holds or J_WAIT has passed, printing what the probe
# printed: a probe that could not start or read the program in a loaded
# moment (Wine slow to start it, a window busy past the send bound) is
# asked again instead of failing the journey.
j_wait() { # probe command, arguments...
  local end=$((SECONDS + J_WAIT)) out
  while :; do
    if out=$(j_probe "$@" 5000); then
      [ -z "$out" ] || echo "$out"
      return 0
    fi
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# Presses a dialog's button until the dialog goes: once the program is
# idle, and again only when the dialog still stands while the program
# waits for input (the press was lost, not slow), within J_WAIT.
j_press_until_gone() { # dialog hwnd, button text, class, title
  local end=$((SECONDS + J_WAIT)) button
  while [ $SECONDS -lt $end ]; do
    j_probe idle 10000 >/dev/null 2>&1 || continue
    j_probe wait-gone "$3" "$4" 200 >/dev/null && return 0
    button=$(j_probe child "$1" Button "$2") || { j_probe wait-gone "$3" "$4" 2000 >/dev/null; return; }
    j_click_found "$button"
    j_move 1279 1023
    # The press's work (a filter's run under load) may take long: the
    # dialog goes when it ends.
    local idle=0
    while [ $SECONDS -lt $end ]; do
      j_probe wait-gone "$3" "$4" 3000 >/dev/null && return 0
      # Still there and the program idle twice in a row: the press did
      # not arrive.
      if j_probe idle 500 >/dev/null 2>&1; then idle=$((idle + 1)); else idle=0; fi
      [ $idle -lt 2 ] || break
    done
    j_log "the press of $2 did not arrive: pressed again"
  done
  j_probe wait-gone "$3" "$4" 200 >/dev/null
}

# True when the frame is shown and takes input (no modal window over it).
# A probe that the loaded machine fails to start comes back at once with a
# failure, long before its wait is over: such an answer is asked again (a
# frame that is really gone or disabled makes every try wait its 10 s).
j_frame_takes_input() {
  local try
  for try in 1 2 3; do
    j_probe wait-window "tequo2 class" - 10000 >/dev/null && return 0
    sleep 0.5
  done
  return 1
}

# True when no process of the executable runs on the journey's server.
j_no_process() { ! j_probe has-process "$1"; }

# A document made by the keys given (File > New through the menu or its
# shortcut): waits until the frame holds COUNT documents, accepting with
# Return the dialog that may come first (the new-image settings). Prints
# the probe's line of the new, active document.
j_new_document() { # count, keys...
  local count=$1 i line rc
  shift
  # The keys go to the active window: make it the frame (a click on its
  # caption, left of where the tool windows stand).
  j_click 300 8
  sleep 0.3
  j_key "$@"
  for i in 1 2 3; do
    line=$(j_probe wait-documents-or-dialog "$count" $((J_WAIT * 1000)))
    rc=$?
    if [ "$rc" -eq 0 ]; then
      j_probe documents | head -1
      return 0
    fi
    [ "$rc" -eq 3 ] || return 1
    # Its log lines go to stderr: the caller reads the document's line.
    j_log "accepting $line" >&2
    j_shot dialog >&2
    j_key Return
  done
  return 1
}

# The image a document shows, from the framebuffer: the part of its client
# area that is not the margin colour (the colour of the area's top-left
# pixel) as "WxH+X+Y N" (the part's size and place in the client area, and
# its number of colours). The pointer is moved off the documents first:
# Xvfb draws it into the framebuffer. Wine copies a window's drawing to the
# display a little later than the program paints it, so the answer is the
# first one that two reads 0.3 s apart agree on; with a size ("WxH") asked
# for, the first of those whose part has that size.
j_canvas_image() { # document hwnd [size]
  local want=${2:-}
  local x y w h
  read -r x y w h <<<"$(j_probe canvas "$1")" || return 1
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  local seen last= i box colours
  for i in $(seq 1 $((J_WAIT * 3))); do
    sleep 0.3
    box=$(convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${w}x${h}+${x}+${y}" +repage -format '%@' info:) || return 1
    colours=$(convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${w}x${h}+${x}+${y}" +repage -crop "$box" +repage \
      -format '%k' info:) || return 1
    seen="$box $colours"
    if [ "$seen" = "$last" ] && { [ -z "$want" ] || [ "${box%%+*}" = "$want" ]; }; then break; fi
    last=$seen
  done
  echo "$seen"
}

# A screen rectangle from the framebuffer into a PNG file.
j_area_save() { # x y w h file
  convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${3}x${4}+${1}+${2}" +repage "$5"
}

# The number of pixels in which two images differ by more than the fuzz
# (a percentage of the channel range; 0: any difference).
j_image_differences() { # file file fuzz
  compare -metric AE -fuzz "$3%" "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# The bytes of a screen rectangle from the framebuffer, as a checksum.
j_area_sum() { # x y w h
  convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${3}x${4}+${1}+${2}" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

# True when the screen pixel shows the colour ("r,g,b") within the wait:
# the display may lag behind the program's painting.
j_pixel_becomes() { # x y colour
  local i
  for i in $(seq 1 $((J_WAIT * 4))); do
    [ "$(j_pixel "$1" "$2")" = "$3" ] && return 0
    sleep 0.25
  done
  return 1
}

# Clicks the close button of a window (the probe finds it).
j_click_close_box() {
  local at
  at=$(j_probe close-box "$1") || return 1
  j_click ${at% *} ${at#* }
}

# The left edge of the shown tool windows (the frame's owned windows of
# its "_Child" classes), the display's width when none shows.
j_tool_windows_left() {
  j_probe windows | awk -v left=1280 '/^[0-9]+ .*\[tequo2 class_Child[0-9]+\]/ { if ($2 < left) left = $2 } END { print left }'
}

# The probe's line ("hwnd x y w h") of the shown tool window whose title
# starts with the text.
j_tool_window() { # title
  j_probe wait-window '-' "$1*" $((J_WAIT * 1000))
}

# Chooses a tool with its button on the mode bar "編集モード" (the buttons'
# order: 0 the brush, 12 the bucket, ...).
j_choose_tool() { # button index
  local bar at
  bar=$(j_tool_window 編集モード) || return 1
  at=$(j_probe toolbar-button "${bar%% *}" "$1") || return 1
  j_click ${at% *} ${at#* }
  j_activate_frame
}

# Picks a colour in the colour palette's picker, at a point given from the
# palette's top left; prints the drawing colour its swatch then shows.
j_pick_colour() { # dx dy
  local palette x y
  palette=$(j_tool_window カラー) || return 1
  read -r _ x y _ _ <<<"$palette"
  j_click $((x + $1)) $((y + $2)) || return 1
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  sleep 0.5
  j_pixel $((x + 24)) $((y + 43))
  j_activate_frame
}

# Gives the input back to the frame after a tool window took it (a click on
# its caption, left of where the tool windows stand): a document's first
# click while another window is active only activates it.
j_activate_frame() {
  j_click 300 8
  sleep 0.3
}

# A file dialog of the title: types the file's Windows path into its name
# box and accepts; waits until the dialog is gone.
j_file_dialog() { # title, unix path
  local dialog
  dialog=$(j_probe wait-window '#32770' "$1" $((J_WAIT * 1000))) || return 1
  j_shot file-dialog >&2
  sleep 0.5
  j_type "$(j_winpath "$2")"
  sleep 0.3
  j_key Return
  j_probe wait-gone '#32770' "$1" $((J_WAIT * 1000))
}

# The number of documents the frame holds.
j_document_count() { j_probe documents | grep -c .; }

# The screen point of a document's image pixel (0, 0) at 100 %: its client
# area's origin and the image's place in it (j_canvas_image), once the
# image of the size shows.
j_image_origin() { # document hwnd, image size ("WxH")
  local x y w h seen
  read -r x y w h <<<"$(j_probe canvas "$1")" || return 1
  seen=$(j_canvas_image "$1" "$2") || return 1
  [ "${seen%%+*}" = "$2" ] || return 1
  seen=${seen%% *}
  local rest=${seen#*+}
  echo "$((x + ${rest%%+*})) $((y + ${rest#*+}))"
}

# The colour of a screen pixel from the framebuffer: "r,g,b" (0..255).
j_pixel() { # x y
  convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "1x1+$1+$2" +repage -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# A drag with the left button from one screen point to another in steps of
# about 8 pixels, as a hand draws a stroke.
j_drag() { # x0 y0 x1 y1
  local x0=$1 y0=$2 x1=$3 y1=$4 i n
  local dx=$((x1 - x0)) dy=$((y1 - y0))
  n=$(( (${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 8 + 1 ))
  j_move "$x0" "$y0"
  sleep 0.1
  xdotool mousedown 1
  for i in $(seq 1 "$n"); do
    xdotool mousemove --sync $((x0 + dx * i / n)) $((y0 + dy * i / n))
  done
  sleep 0.1
  xdotool mouseup 1
}

# Closes document $doc, which is saved: no question, no document left.
j_close_saved_document() { # screenshot label
  j_step "close the saved document: no question"
  j_click_close_box "$doc" || j_fail "the document has no close button"
  j_check "the document closed without a question" j_probe wait-documents 0 $((J_WAIT * 1000))
  j_check "no save question showed" test "$(j_probe windows | grep -c TQMsgBox)" = 0
  j_step_done "$1"
}

# File > Quit: the program ends with exit code 0 and leaves no process.
j_quit_program() {
  j_step "File > Quit"
  j_key alt+f x
  j_wait_program_exit
  local code=$J_EXIT_CODE
  j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
  j_check "no process of the program is left" j_no_process tequo2_free.exe
  j_step_done ended
}

# Three steps every journey that keeps its work goes through: File > Save As
# of document $doc into the native file (titled by its name, unmodified,
# written); its close box (no save question: it is saved); File > Open of the
# file. Afterwards doc is the reopened document and ox, oy its image pixel
# (0, 0) on screen.
# With an offset (the image's place in the document's client area, which a
# document of the same size and zoom keeps), the reopened image is found
# there instead of by its outline (marks drawn over the canvas edge, such
# as a camera layer's guides, widen the outline).
j_save_close_reopen() { # native file, image size ("WxH"), [offset x, offset y]
  local saved=$1 name
  name=$(basename "$1")
  j_step "File > Save As into the native format"
  j_key alt+f a
  j_file_dialog '画像を保存' "$saved" || j_fail "the save dialog did not take the name"
  j_check "the document is titled by its file, unmodified" j_probe wait-title "$doc" "$name" $((J_WAIT * 1000))
  j_check "the file is written" test -s "$saved"
  j_step_done saved

  j_close_saved_document closed-saved

  j_step "File > Open the saved document"
  j_key alt+f o
  j_file_dialog '画像を開く' "$saved" || j_fail "the open dialog did not take the name"
  j_check "the document opened" j_probe wait-documents 1 $((J_WAIT * 1000))
  local document
  document=$(j_probe documents | head -1)
  doc=${document%% *}
  j_check "it is titled by its file, unmodified" j_probe wait-title "$doc" "$name" $((J_WAIT * 1000))
  local origin cx cy
  if [ $# -ge 4 ]; then
    j_check "the opened document shows its canvas" j_until j_canvas_image "$doc" >/dev/null
    read -r cx cy _ _ <<<"$(j_probe canvas "$doc")"
    ox=$((cx + $3))
    oy=$((cy + $4))
    return 0
  fi
  origin=$(j_image_origin "$doc" "$2") || j_fail "the opened document shows no $2 image"
  read -r ox oy <<<"$origin"
}

# The reopened image (document $doc at ox, oy) against image-saved.png, kept
# before closing. The file keeps 8 bits a channel, so where the composite is
# partly transparent (soft edges) values may come back a step or two apart
# (the count is logged); everywhere else the image is the same byte for byte.
j_check_reopened_image() { # image size ("WxH")
  local w=${1%x*} h=${1#*x}
  j_until j_canvas_image "$doc" "$1" >/dev/null
  j_area_save "$ox" "$oy" "$w" "$h" "$J_OUT/image-reopened.png"
  j_log "pixels differing at all from the image before closing: $(j_image_differences "$J_OUT/image-saved.png" "$J_OUT/image-reopened.png" 0)"
  same_image() { [ "$(j_image_differences "$J_OUT/image-saved.png" "$J_OUT/image-reopened.png" 1)" = 0 ]; }
  j_check "the opened image equals the one before closing (within 2 of 255 per channel)" same_image
}

# File > Open of a file the program reads (its own format or a plug-in's):
# sets doc to the opened document (titled by the file) and ox, oy to its
# image pixel (0, 0) on screen, once the image of the size shows.
j_open_file() { # unix path, image size ("WxH"), documents held afterwards
  local file=$1 name document origin
  name=$(basename "$file")
  j_activate_frame
  j_key alt+f o
  j_file_dialog '画像を開く' "$file" || j_fail "the open dialog did not take $name"
  j_check "$name opened" j_probe wait-documents "${3:-1}" $((J_WAIT * 1000))
  document=$(j_probe documents | head -1)
  doc=${document%% *}
  j_check "it is titled by its file, unmodified" j_probe wait-title "$doc" "$name" $((J_WAIT * 1000))
  origin=$(j_image_origin "$doc" "$2") || j_fail "$name shows no $2 image"
  read -r ox oy <<<"$origin"
}

# The image document $doc shows at ox, oy (100 %), as raw RGB bytes in the
# file (for tests/journeys/outside_images.py compare). Two reads 0.3 s
# apart must agree: the display may lag behind the program's painting.
j_image_rgb() { # image size ("WxH"), file
  local w=${1%x*} h=${1#*x} a b i
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  b=$(j_area_sum "$ox" "$oy" "$w" "$h")
  for i in $(seq 1 $((J_WAIT * 3))); do
    sleep 0.3
    a=$b
    b=$(j_area_sum "$ox" "$oy" "$w" "$h")
    [ "$a" = "$b" ] && break
  done
  convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${w}x${h}+${ox}+${oy}" +repage -depth 8 "rgb:$2"
}

# The items the plug-in libraries add to the Image ("Image") or Filter
# ("Filter") menu, from the journey's copy of plugin.ini and the libraries'
# own answers (an entry whose library does not carry its key shows no
# item), in menu order: "GROUP ENTRY KEY LIBRARY NAME" a line, ENTRY "-"
# for an item of its own and 0..9 for one in a group's folder pop-up. Each
# item's mnemonic is its group's digit (a folder's items: their entry's).
j_plugin_items() { # Image | Filter
  local folder ini group entry value library key name
  folder="$(dirname "$TQ_JOURNEY_EXE")/plugin"
  ini="$folder/plugin.ini"
  [ -f "$ini" ] || return 0
  # Sections and values are ASCII; the folder captions are Shift-JIS.
  LC_ALL=C awk -v want="$1" '
    /^\[/ { section = $0; gsub(/[][\r]/, "", section); next }
    index(section, want) == 1 && substr(section, length(want) + 1) ~ /^[0-9]+$/ {
      line = $0; sub(/\r$/, "", line)
      group = substr(section, length(want) + 1)
      if (line ~ /^File=/) print group, "-", substr(line, 6)
      else if (line ~ /^File[0-9]=/) print group, substr(line, 5, 1), substr(line, 7)
    }' "$ini" | sort -n -k1,1 -k2,2 |
    while read -r group entry value; do
      library=${value%%;*}
      key=${value#*;}
      name=$(j_probe plugin-name "$(j_winpath "$folder/$library")" "$key") || continue
      echo "$group $entry $key $library $name"
    done
}

# File > Quit with unsaved documents: each save question is answered
# "close without saving"; the program ends with exit code 0 and leaves no
# process.
j_quit_discarding() {
  local box button i
  j_step "File > Quit, the changes discarded"
  j_activate_frame
  j_key alt+f x
  for i in $(seq 1 20); do
    box=$(j_probe wait-window TQMsgBox '保存の確認' 3000) || break
    button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
    j_click_found "$button"
    sleep 0.5
  done
  j_wait_program_exit
  local code=$J_EXIT_CODE
  j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
  j_check "no process of the program is left" j_no_process tequo2_free.exe
  j_step_done ended
}

# The first of two windows to show (a dialog or the error in its place):
# prints the probe's line of it with its class appended; false when
# neither showed in time.
j_until_window() { # class title class title
  local i line
  for i in $(seq 1 $((J_WAIT * 2))); do
    if line=$(j_probe wait-window "$1" "$2" 250); then echo "$line $1"; return 0; fi
    if line=$(j_probe wait-window "$3" "$4" 250); then echo "$line $3"; return 0; fi
  done
  return 1
}

# File > Save As of document $doc under a new name through the format's
# options dialog: the dialog of the title shows (screenshot), the button of
# the text (if given) is clicked, then OK; the document is then titled by
# the file.
j_export() { # unix path, dialog title, label, [button text]
  local file=$1 title=$2 label=$3 choice=${4:-} dialog button
  j_step "File > Save As $(basename "$file")"
  j_key alt+f a
  j_file_dialog '画像を保存' "$file" || j_fail "the save dialog did not take the name"
  dialog=$(j_probe wait-window 'tequo2 plugin' "$title" $((J_WAIT * 1000))) || j_fail "no dialog $title"
  j_log "options dialog: $dialog"
  j_step_done "$label-dialog"
  if [ -n "$choice" ]; then
    button=$(j_probe child "${dialog%% *}" Button "$choice") || j_fail "the dialog has no $choice"
    j_click_found "$button"
  fi
  button=$(j_probe child "${dialog%% *}" Button OK) || j_fail "the dialog has no OK"
  j_click_found "$button"
  j_check "the options dialog is gone" j_probe wait-gone 'tequo2 plugin' "$title" $((J_WAIT * 1000))
  j_check "the document is titled by the file" j_probe wait-title "$doc" "$(basename "$file")" $((J_WAIT * 1000))
  j_check "the file is written" test -s "$file"
  j_log "$(basename "$file"): $(identify -format '%m %wx%h, alpha %A, %k colours' "$file" 2>&1)"
  j_step_done "$label-saved"
}

# Starts the program (its own step, with a screenshot of the frame) and
# waits until the plug-in libraries given are loaded (they load before the
# frame shows); the journey is skipped when one of them does not load.
j_start_with_plugins() { # library...
  local loaded=no library
  j_step "start the program"
  j_start_program
  j_wait_frame >/dev/null || j_fail "the frame did not come"
  for _ in $(seq 1 20); do
    loaded=yes
    for library in "$@"; do
      j_probe has-module tequo2_free.exe "$library" || { loaded=no; break; }
    done
    [ "$loaded" = yes ] && break
    sleep 0.5
  done
  [ "$loaded" = yes ] || journey_skip "the program does not load the plug-in libraries $*"
  j_step_done frame
}
