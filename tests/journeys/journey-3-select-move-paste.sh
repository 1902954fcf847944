#!/usr/bin/env bash
# Journey 3: a stroke, a rectangle selected around part of it, moved with
# the transform tool and committed by picking another tool; the moved part
# selected again, copied (the layer's content within the selection), and
# opened from the clipboard as a new document of that rectangle's size;
# back in the first document, undo steps lead back through the painted
# state to the empty canvas.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

ink=0,0,0

# The image's screen pixel of an image point.
at() { echo $((ox + $1)) $((oy + $2)); }
shown() { j_pixel $((ox + $1)) $((oy + $2)); }

j_step "start the program and make a document"
j_start_program
j_wait_frame >/dev/null || j_fail "the frame did not come"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_leave_canvas
blank=$(j_area_sum "$ox" "$oy" 512 512)
j_step_done document

j_step "a stroke from (100, 100) to (300, 100)"
j_drag $(at 100 100) $(at 300 100)
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
j_move 1279 1023
j_check "the stroke shows" j_pixel_becomes $(at 150 100) "$ink"
unpainted=$(shown 250 300)
j_check "(250, 300) is unpainted" test "$unpainted" != "$ink"
j_leave_canvas
painted=$(j_area_sum "$ox" "$oy" 512 512)
j_step_done stroke

j_step "select the rectangle (80, 80)-(200, 130) with the rectangle selection"
j_choose_tool 15 || j_fail "no mode bar"
j_drag $(at 80 80) $(at 200 130)
j_step_done selected

j_step "the transform tool: move the selection by (100, 200)"
j_choose_tool 18 || j_fail "no mode bar"
bar=$(j_tool_window 編集モード) || j_fail "no mode bar"
j_check "the transform's options show" j_until j_probe child "${bar%% *}" Button '左回転'
# Inside the frame, clear of its corners and of the pivot in its middle.
j_drag $(at 100 92) $(at 200 292)
j_move 1279 1023
j_check "the lifted part shows at its new place (250, 300)" j_pixel_becomes $(at 250 300) "$ink"
j_check "the stroke outside the selection stays (250, 100)" test "$(shown 250 100)" = "$ink"
j_step_done moved

j_step "commit by picking the rectangle selection again"
j_choose_tool 15 || j_fail "no mode bar"
j_move 1279 1023
j_check "the moved part stays at (250, 300)" j_pixel_becomes $(at 250 300) "$ink"
j_check "where it was, (150, 100), is unpainted" test "$(shown 150 100)" != "$ink"
j_step_done committed

j_step "Select > Deselect; select the moved part (190, 280)-(310, 320) and copy it (Ctrl+C)"
j_activate_frame
j_key alt+s c
j_probe idle 10000 >/dev/null 2>&1 || true
j_drag $(at 190 280) $(at 310 320)
j_activate_frame
j_key ctrl+c
j_probe idle 10000 >/dev/null 2>&1 || true
# A copy takes the layer's content (the rectangles of its pixel blocks)
# within the selection. The selection is (190, 280)-(310, 320), both ends
# included; the content reaches down past it (the moved part's block is
# the lifted rectangle, (180, 280)-(300, 330)) but across only to x = 306,
# where the stroke left in place ends (its block: the stroke's extent with
# the 16-pixel brush). So the block holds (190, 280)-(307, 321), right and
# bottom exclusive: 117 x 41 pixels.
block=$(j_probe clipboard-block)
j_log "the clipboard holds: $block"
j_check "the clipboard holds the pixel rectangle (190, 280)-(307, 321)" test "$block" = "1 190 280 307 321"
j_step_done copied

j_step "File > Open from the clipboard"
j_key alt+f b
j_check "a second document opened" j_probe wait-documents 2 $((J_WAIT * 1000))
pasted=$(j_probe documents | head -1)
pasted_hwnd=${pasted%% *}
j_check "the new document is another window" test "$pasted_hwnd" != "$doc"
# The status bar shows the new document's size: the copied rectangle's.
size_shown() {
  local w h
  read -r w _ h <<<"$(j_probe status-text 2)"
  [ "$w" = 117 ] && [ "$h" = 41 ]
}
j_check "its size is the copied rectangle's, 117 x 41 (the status bar)" j_until size_shown
j_log "the status bar shows the size $(j_probe status-text 2)"
seen=$(j_canvas_image "$pasted_hwnd" 117x41)
j_log "the pasted document shows $seen"
j_check "it shows a 117 x 41 image" test "${seen%%+*}" = 117x41
j_check "it holds more than the transparency pattern" test "${seen##* }" -gt 2
j_step_done pasted

j_step "back to the first document: undo to the empty canvas"
read -r _ dx dy _ _ <<<"$(j_probe documents | grep "^$doc ")"
j_click $((dx + 60)) $((dy + 10))
j_check "the first document is the active one" j_until test "$(j_probe documents | head -1 | cut -d' ' -f1)" = "$doc"
seen_painted=0
reached_blank=0
for i in 1 2 3 4 5 6 7 8; do
  j_key ctrl+z
  j_leave_canvas
  now=$(j_area_sum "$ox" "$oy" 512 512)
  [ "$now" = "$painted" ] && seen_painted=1
  if [ "$now" = "$blank" ]; then
    reached_blank=1
    j_log "the empty canvas after $i undo steps"
    break
  fi
done
j_check "an undo step showed the stroke as painted, before the move" test "$seen_painted" = 1
j_check "the undo steps led back to the empty canvas" test "$reached_blank" = 1
j_step_done undone

j_step "close both without saving and quit"
j_activate_frame
j_key alt+F4
for i in 1 2; do
  box=$(j_probe wait-window TQMsgBox '保存の確認' 10000) || break
  button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
  j_click_found "$button"
  j_probe wait-gone TQMsgBox '保存の確認' $((J_WAIT * 1000)) >/dev/null
done
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended
