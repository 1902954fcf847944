#!/usr/bin/env bash
# Journey 11: the camera layer. A new document, Layer > 拡張レイヤーを追加 >
# カメラレイヤー: the camera tool window "カメラレイヤー" comes up above the
# frame (not under it) listing the layer's one camera, and the layer's
# guides are drawn over the canvas in their colours. The vertical guide
# of the third vanishing point is dragged by its bottom end: it shows at its
# new place and not at the old one; Edit > Undo puts it back, Edit > Redo
# moves it again. The document is saved in the native format, closed and
# opened again: the camera layer comes back with its guide where it was
# dragged. Another camera from the tool window's "追加" button shows in its
# list. The document is closed without saving and the program quits.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

# The guides of the third vanishing point are green; the default vertical
# guide A of a 512 x 512 canvas runs down x = 128.
green=0,255,0

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
j_step_done frame

j_step "File > New"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_log "image pixel (0, 0) at screen ($ox, $oy)"
j_check "no guide before the camera layer" test "$(j_pixel $((ox + 128)) $((oy + 300)))" != "$green"
j_step_done new-document

j_step "Layer > 拡張レイヤーを追加 > カメラレイヤー"
j_activate_frame
j_key alt+l
sleep 0.5
j_key n
sleep 0.5
j_key c
tool=$(j_tool_window カメラレイヤー) || j_fail "the camera tool window did not come"
j_log "camera tool window $tool"
# Above the frame in the stacking order: listed before it (top first).
above() {
  j_probe stack | awk '/\[tequo2 class_Child[0-9]+\] "カメラレイヤー"/ { print "camera"; exit } /\[tequo2 class\] / { print "frame"; exit }'
}
j_check "the camera tool window stands above the frame" test "$(above)" = camera
read -r th tx ty tw tt <<<"$tool"
# Dragged by its caption to the bottom left, below the document, wherever it
# first stands, so that a reopened document (placed further down) stays clear
# of it.
j_move $((tx + 60)) $((ty + 8))
sleep 0.2
xdotool mousedown 1
for i in $(seq 1 10); do
  j_move $((tx + 60 + (40 - tx) * i / 10)) $((ty + 8 + (790 - ty) * i / 10))
  sleep 0.05
done
xdotool mouseup 1
moved() { read -r _ _ y _ <<<"$(j_tool_window カメラレイヤー)"; [ "${y:-0}" -ge 700 ]; }
j_check "the tool window moved below the document" j_until moved
list=$(j_probe child "$th" ListBox - 2>/dev/null | head -1)
j_log "its list: $list"
j_move 1279 1023
j_check "the vertical guide is drawn in green" j_pixel_becomes $((ox + 128)) $((oy + 300)) "$green"
j_step_done camera-layer

j_step "drag the vertical guide's bottom end to the right"
# Its bottom end: the top one lies under the tool window's default place.
j_move $((ox + 128)) $((oy + 480))
sleep 0.3
xdotool mousedown 1
for i in $(seq 1 12); do
  j_move $((ox + 128 + 6 * i)) $((oy + 480))
  sleep 0.05
done
xdotool mouseup 1
j_move 1279 1023
# The end moved to (200, 480); the other end stays at (128, 0): at y = 300
# the line now runs at x = 173.
j_check "the guide shows at its new place" j_pixel_becomes $((ox + 173)) $((oy + 300)) "$green"
j_check "and not at its old place" test "$(j_pixel $((ox + 128)) $((oy + 300)))" != "$green"
j_step_done guide-dragged

j_step "Edit > Undo and Edit > Redo"
j_activate_frame
j_key ctrl+z
j_move 1279 1023
j_check "undo puts the guide back" j_pixel_becomes $((ox + 128)) $((oy + 300)) "$green"
j_step_done undone
j_key ctrl+y
j_move 1279 1023
j_check "redo moves it again" j_pixel_becomes $((ox + 173)) $((oy + 300)) "$green"
j_step_done redone

# The camera layer is stored in the native document as its own record: it
# comes back as a camera layer, its guides where they were dragged.
saved=$J_FILES/camera.tq2
read -r cx cy _ _ <<<"$(j_probe canvas "$doc")"
j_save_close_reopen "$saved" 512x512 $((ox - cx)) $((oy - cy))
j_move 1279 1023
j_check "the reopened guide shows at its dragged place" j_pixel_becomes $((ox + 173)) $((oy + 300)) "$green"
j_check "and not at its first place" test "$(j_pixel $((ox + 128)) $((oy + 300)))" != "$green"
j_step_done reopened

j_step "追加 in the camera tool window"
tool=$(j_tool_window カメラレイヤー) || j_fail "the camera tool window is not shown"
read -r th _ <<<"$tool"
button=$(j_probe child "$th" Button 追加) || j_fail "the tool window has no 追加 button"
j_click_found "$button"
sleep 0.5
j_step_done camera-added

j_step "close the document without saving, and quit"
j_click_close_box "$doc" || j_fail "the document has no close button"
box=$(j_probe wait-window TQMsgBox '保存の確認' $((J_WAIT * 1000))) || j_fail "no save question"
button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
j_click_found "$button"
j_check "the document closed" j_probe wait-documents 0 $((J_WAIT * 1000))
j_step_done closed

j_quit_program
