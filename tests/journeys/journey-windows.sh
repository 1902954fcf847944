#!/usr/bin/env bash
# The document windows: the program starts with the agreement accepted, new
# documents come through the menu and the shortcut, the Window menu
# arranges and switches them, the version box comes and goes, the
# documents close by their close button and by Window > Close all, and
# File > Quit ends the program with exit code 0.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin
# The new-image defaults of a fresh prefix.
new_size=512x512

# The document shows its whole image at 100 %: the part of its client area
# that is not margin is the image's size, in the two greys of the
# transparency pattern.
check_new_image() { # document hwnd, what
  local seen
  seen=$(j_canvas_image "$1" "$new_size") || j_fail "no screenshot of the $2"
  j_log "$2 shows $seen"
  j_check "the $2 shows its ${new_size} image in the transparency pattern" \
    test "${seen%%+*}" = "$new_size" -a "${seen##* }" = 2
}

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
read -r frame_hwnd fx fy fw fh <<<"$frame"
j_log "frame $frame"
j_check "the frame is titled てくお２" j_probe wait-title "$frame_hwnd" "てくお２" 1000
j_check "no agreement or other box is shown" test "$(j_probe windows | grep -c '#32770\|TQMsgBox')" = 0
j_check "the frame holds no document" test "$(j_document_count)" = 0
j_step_done frame

j_step "File > New through the menu"
first=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
first_hwnd=${first%% *}
j_log "document $first"
j_check "the new document is titled 無題 and unmodified" j_probe wait-title "$first_hwnd" "無題" 1000
check_new_image "$first_hwnd" "first document"
j_step_done new-document

j_step "File > New by its shortcut Ctrl+N"
second=$(j_new_document 2 ctrl+n) || j_fail "Ctrl+N made no second document"
second_hwnd=${second%% *}
j_log "document $second"
j_check "the second document is a new window and the active one" test "$second_hwnd" != "$first_hwnd"
j_check "the second document is titled 無題" j_probe wait-title "$second_hwnd" "無題" 1000
read -r _ ax ay _ _ <<<"$first"
read -r _ bx by _ _ <<<"$second"
j_check "the second document is placed below and right of the first" test "$bx" -gt "$ax" -a "$by" -gt "$ay"
j_step_done second-document

j_step "Window > Tile"
before=$(j_probe documents)
j_key alt+w t
layout_changed() { documents=$(j_probe documents) && [ "$documents" != "$before" ]; }
j_until layout_changed || j_fail "Tile moved no document"
j_probe idle 10000 >/dev/null
documents=$(j_probe documents)
j_log "documents after tiling:"$'\n'"$documents"
read -r _ ax ay aw ah _ <<<"$(grep "^$first_hwnd " <<<"$documents")"
read -r _ bx by bw bh _ <<<"$(grep "^$second_hwnd " <<<"$documents")"
j_check "the two documents sit side by side without overlap" \
  test $((ax + aw)) -le "$bx" -o $((bx + bw)) -le "$ax"
j_check "the tiled documents are of one height at one top" test "$ay" = "$by" -a "$ah" = "$bh"
# The tool windows stand at the right of the frame: the documents are
# tiled in the part they leave free, and each still shows its image (as
# much of it as its narrower window holds) in the transparency pattern.
tools_left=$(j_tool_windows_left)
j_log "the tool windows start at x = $tools_left"
j_check "the tiled documents leave the tool windows uncovered" \
  test $((ax + aw)) -le "$tools_left" -a $((bx + bw)) -le "$tools_left"
for tiled in "$first_hwnd" "$second_hwnd"; do
  seen=$(j_canvas_image "$tiled") || j_fail "no screenshot of a tiled document"
  j_log "tiled document $tiled shows $seen"
  j_check "the tiled document $tiled shows its image in the transparency pattern" \
    test "${seen##* }" = 2
done
j_step_done tiled

j_step "Window > Next window"
active=$(j_probe documents | head -1)
j_key alt+w n
other_active() { [ "$(j_probe documents | head -1 | cut -d' ' -f1)" != "${active%% *}" ]; }
j_check "the other document became the active one" j_until other_active
j_step_done next-window

j_step "Help > Version"
j_key alt+h a
box=$(j_probe wait-window '#32770' 'バージョン情報' $((J_WAIT * 1000))) || j_fail "no version box"
texts=$(j_probe texts "${box%% *}")
j_log "the version box says:"$'\n'"$texts"
j_check "the version box names the program and its version" \
  grep -q '^てくお２$' <<<"$texts"
j_check "the version box gives a version number" grep -Eq '^Version [0-9]+(\.[0-9]+){3}$' <<<"$texts"
frame_disabled() { j_probe windows | grep -q "^$frame_hwnd .* disabled$"; }
j_check "the frame waits while the box shows" j_until frame_disabled
j_step_done version-box
j_key Return
j_check "Return closes the version box" j_probe wait-gone '#32770' 'バージョン情報' $((J_WAIT * 1000))
j_check "the frame takes input again" j_frame_takes_input

j_step "close the active document with its close button"
active=$(j_probe documents | head -1)
j_click_close_box "${active%% *}" || j_fail "the document has no close button"
j_check "the unmodified document closed without a question" j_probe wait-documents 1 $((J_WAIT * 1000))
j_check "no box came" test "$(j_probe windows | grep -c '#32770\|TQMsgBox')" = 0
left=$(j_probe documents | head -1)
j_check "the other document is left" test "${left%% *}" != "${active%% *}"
j_step_done document-closed

j_step "a third document, then Window > Close all"
j_new_document 2 ctrl+n >/dev/null || j_fail "Ctrl+N made no document"
j_key alt+w l
j_check "Close all closed both unmodified documents" j_probe wait-documents 0 $((J_WAIT * 1000))
j_check "the frame is still there and takes input" j_frame_takes_input
j_step_done all-closed

j_step "File > Quit"
j_key alt+f x
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no window of the program is left" j_probe wait-gone "tequo2 class" - 1000
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended
