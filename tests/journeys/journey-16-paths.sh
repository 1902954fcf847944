#!/usr/bin/env bash
# Journey 16: paths. A new document, Layer > パスレイヤーを追加; with the path
# tools of the mode bar a rectangle and an ellipse that overlap are drawn,
# a point of the ellipse (its bottom anchor) is dragged down with the free
# line tool, and a free path is drawn apart from them; the fill tool's
# click inside the overlap fills that region (the parts of the rectangle
# and the ellipse outside it stay unpainted). Every point is then selected with
# the rectangle selection, so that the selection overlay draws each path's
# anchors and curves over the composite. The document is saved in the
# native format, closed and opened again: the same selection shows the same
# canvas, pixel for pixel (the paths came back as paths with their points,
# the composite with them), and the filled region is still filled. The
# program then quits (a selection change discarded).
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

at() { echo $((ox + $1)) $((oy + $2)); }
shown() { j_pixel $((ox + $1)) $((oy + $2)); }
# The paths draw in the drawing colour (black), within a few steps over the
# transparent canvas (the control-point overlay lifts the line along a
# path's middle by 65); the canvas shows its light checks where nothing is.
inked() { # image x y
  local r g b
  IFS=, read -r r g b <<<"$(shown "$1" "$2")"
  [ "$r" -le 80 ] && [ "$g" -le 80 ] && [ "$b" -le 80 ]
}
unpainted() { # image x y
  local r g b
  IFS=, read -r r g b <<<"$(shown "$1" "$2")"
  [ "$r" -ge 160 ] && [ "$g" -ge 160 ] && [ "$b" -ge 160 ]
}
marked() { ! unpainted "$@"; }
# The canvas once two reads 0.5 s apart agree: its sum.
settled_sum() {
  local a b i
  b=$(j_area_sum "$ox" "$oy" 512 512)
  for i in $(seq 1 40); do
    sleep 0.5
    a=$b
    b=$(j_area_sum "$ox" "$oy" 512 512)
    [ "$a" = "$b" ] && break
  done
  echo "$b"
}
# Waits until the canvas differs from the sum given.
changes_from() { # sum
  local i
  for i in $(seq 1 $((J_WAIT * 2))); do
    [ "$(j_area_sum "$ox" "$oy" 512 512)" != "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

j_step "start the program and make a document"
j_start_program
j_wait_frame >/dev/null || j_fail "the frame did not come"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_log "image pixel (0, 0) at screen ($ox, $oy)"
j_step_done document

j_step "Layer > パスレイヤーを追加"
layer_caption() { j_probe windows | grep -o '\[tequo2 class_Child[0-9]*\] "レイヤー[^"]*"' | head -1 | sed 's/^[^"]*//'; }
before=$(layer_caption)
j_activate_frame
j_key alt+l h
caption_changed() { [ "$(layer_caption)" != "$before" ]; }
j_check "the layer panel shows a new current layer" j_until caption_changed
j_log "the layer panel: $(layer_caption)"
j_step_done path-layer

# The rectangle (100, 100)-(300, 260) and the ellipse in the box
# (220, 180)-(420, 380) overlap in the corner around (285, 245).
j_step "the rectangle tool: a rectangle from (100, 100) to (300, 260)"
j_choose_tool 2 || j_fail "no mode bar"
j_leave_canvas
blank=$(settled_sum)
j_drag $(at 100 100) $(at 300 260)
j_check "the document is marked modified" j_wait wait-modified "$doc" 1
j_move 1279 1023
j_check "its left side is drawn" j_until inked 100 180
j_check "its bottom side is drawn" j_until inked 200 260
j_check "its inside stays unpainted" unpainted 150 150
j_step_done rectangle

j_step "the ellipse tool: an ellipse in the box (220, 180)-(420, 380)"
j_choose_tool 6 || j_fail "no mode bar"
j_drag $(at 220 180) $(at 420 380)
j_move 1279 1023
j_check "its right end is drawn" j_until inked 420 280
j_check "its bottom end is drawn" j_until inked 320 380
j_check "(320, 440) below it is unpainted" unpainted 320 440
j_step_done ellipse

j_step "the free line tool: the ellipse's bottom anchor dragged from (320, 380) to (320, 440)"
j_choose_tool 0 || j_fail "no mode bar"
j_move $(at 320 380)
sleep 0.3
xdotool mousedown 1
for i in $(seq 1 12); do
  j_move $(at 320 $((380 + 5 * i)))
  sleep 0.05
done
sleep 0.2
xdotool mouseup 1
j_leave_canvas
j_check "the ellipse now reaches (320, 440)" j_until inked 320 438
j_check "its right end stays" inked 420 280
j_step_done point-dragged

j_step "the free line tool: a free path from (40, 470) to (200, 470), apart from the shapes"
j_move $(at 40 470)
sleep 0.2
xdotool mousedown 1
for i in $(seq 0 32); do
  # A wave: up and down by 20 pixels.
  y=$((470 + (i % 8 < 4 ? i % 8 : 8 - i % 8) * 5 - 10))
  j_move $(at $((40 + 5 * i)) "$y")
  sleep 0.03
done
sleep 0.2
xdotool mouseup 1
j_leave_canvas
j_check "the free path is drawn" j_until inked 40 460
j_step_done free-path

j_step "the fill tool: a click inside the overlap at (285, 245)"
j_choose_tool 12 || j_fail "no mode bar"
j_check "the overlap is unpainted before" unpainted 285 245
j_click $(at 285 245)
j_leave_canvas
j_check "the overlap is filled with the drawing colour" j_until inked 285 245
j_check "the rectangle's own part stays unpainted" unpainted 150 150
j_check "the ellipse's own part stays unpainted" unpainted 370 330
j_check "outside both stays unpainted" unpainted 450 120
j_step_done filled

# Every point selected: the selection overlay draws each path's anchors
# (filled boxes) and curves over the composite.
select_all_points() { # label
  j_choose_tool 15 || j_fail "no mode bar"
  local before
  j_leave_canvas
  before=$(settled_sum)
  j_drag $(at 4 4) $(at 508 508)
  j_leave_canvas
  j_check "the selected points show" changes_from "$before"
  settled_sum >/dev/null
  j_area_save "$ox" "$oy" 512 512 "$J_OUT/$1.png"
  j_step_done "$1"
}
j_step "the rectangle selection over the whole canvas: every point selected"
select_all_points selected-before
j_check "the selected anchor of the dragged point shows as a box" marked 320 440

saved=$J_FILES/paths.tq2
j_save_close_reopen "$saved" 512x512
j_leave_canvas
j_check "the reopened overlap is still filled" j_until inked 285 245
j_check "the reopened ellipse reaches its dragged point" inked 320 438

j_step "the same selection on the reopened document"
select_all_points selected-after
same_canvas() { [ "$(j_image_differences "$J_OUT/selected-before.png" "$J_OUT/selected-after.png" 0)" = 0 ]; }
j_log "pixels that differ: $(j_image_differences "$J_OUT/selected-before.png" "$J_OUT/selected-after.png" 0)"
j_check "the reopened paths show the same points and the same composite" same_canvas
compare "$J_OUT/selected-before.png" "$J_OUT/selected-after.png" "$J_OUT/selected-difference.png" 2>/dev/null || true

j_quit_discarding
