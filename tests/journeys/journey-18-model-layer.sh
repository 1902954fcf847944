#!/usr/bin/env bash
# Journey 18: the model layer. The journey writes a model file (one red
# square, tests/journeys/JourneyModelFile.cpp, from the tests' own model
# writer). A new document, Layer > 拡張レイヤーを追加 > モデルレイヤー: the
# file dialog "モデルファイルを開く" takes the file's path, the layer panel
# names a new layer and the tool window "モデルレイヤー" comes up (found by
# its title wherever it stands; moved off the canvas when it covers the
# drag). Its "作成" mode chosen, a rectangle is dragged on the grid: the
# model renders inside the dragged rectangle and nothing changes outside
# it (the colours are not checked, only that pixels changed). The document
# is saved in the native format, closed and opened again: the model layer
# comes back (the layer panel names it, its tool window shows, and a new
# drag renders the model from the file again). The program then quits,
# the last render discarded.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin
: "${TQ_JOURNEY_MODEL:?the program that writes the model file}"

# The rectangle dragged, in image pixels (on the layer's own grid, which
# lies over the lower half of a new 512 x 512 canvas).
x0=154 y0=358 x1=426 y1=426
# The render lies in the box of the rectangle's corners projected to the
# canvas; the two corners not dragged through may lie a little beside the
# dragged ones in the perspective view: the box outside which nothing may
# change is the dragged one grown by this much.
margin=24

model=$J_FILES/square.tqm
j_wine "$TQ_JOURNEY_MODEL" "$(j_winpath "$model")" </dev/null || j_fail "the model file could not be written"
j_check "the model file is written" test -s "$model"

j_step "start the program and make a document"
j_start_program
j_wait_frame >/dev/null || j_fail "the frame did not come"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_log "image pixel (0, 0) at screen ($ox, $oy)"
j_step_done new-document

# The layer panel's caption: "レイヤー：" and the current layer's name.
layer_caption() { j_probe windows | grep -o '\[tequo2 class_Child[0-9]*\] "レイヤー[^"]*"' | head -1 | sed 's/^[^"]*//'; }
# The canvas once two reads 0.5 s apart agree, into the file.
settled_canvas() { # file
  local a b i
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  b=$(j_area_sum "$ox" "$oy" 512 512)
  for i in $(seq 1 40); do
    sleep 0.5
    a=$b
    b=$(j_area_sum "$ox" "$oy" 512 512)
    [ "$a" = "$b" ] && break
  done
  j_area_save "$ox" "$oy" 512 512 "$1"
}
# Waits until the canvas differs from the file.
canvas_changes_from() { # file
  local i
  for i in $(seq 1 $((J_WAIT * 2))); do
    j_area_save "$ox" "$oy" 512 512 "$J_OUT/canvas-now.png"
    [ "$(j_image_differences "$1" "$J_OUT/canvas-now.png" 0)" != 0 ] && return 0
    sleep 0.5
  done
  return 1
}
# The pixels of the two canvas images that differ, counted inside the
# dragged box grown by the margin and outside it: "inside outside".
changed_pixels() { # before after
  local bx=$((x0 - margin)) by=$((y0 - margin)) bw=$((x1 - x0 + 2 * margin)) bh=$((y1 - y0 + 2 * margin))
  convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 0 "$J_OUT/changed.png"
  local all inside
  all=$(convert "$J_OUT/changed.png" -format '%[fx:int(mean*w*h+0.5)]' info:)
  inside=$(convert "$J_OUT/changed.png" -crop "${bw}x${bh}+${bx}+${by}" +repage -format '%[fx:int(mean*w*h+0.5)]' info:)
  echo "$inside $((all - inside))"
}
# The model tool window's line ("hwnd x y w h"); when it covers the
# rectangle to drag (or the canvas's lower half), it is dragged by its
# caption below the document.
model_tool_window() {
  local tool th tx ty tw tt i
  tool=$(j_tool_window モデルレイヤー) || return 1
  read -r th tx ty tw tt <<<"$tool"
  if [ $((tx + tw)) -gt $((ox + x0 - margin)) ] && [ "$tx" -lt $((ox + x1 + margin)) ] &&
    [ $((ty + tt)) -gt $((oy + y0 - margin)) ] && [ "$ty" -lt $((oy + y1 + margin)) ]; then
    j_log "the tool window at ($tx, $ty) covers the drag: moved below the document"
    j_move $((tx + 60)) $((ty + 8))
    sleep 0.2
    xdotool mousedown 1
    for i in $(seq 1 10); do
      j_move $((tx + 60 + (40 - tx) * i / 10)) $((ty + 8 + (890 - ty) * i / 10))
      sleep 0.05
    done
    xdotool mouseup 1
    moved() { read -r _ _ y _ <<<"$(j_tool_window モデルレイヤー)"; [ "${y:-0}" -ge 800 ]; }
    j_until moved || return 1
    tool=$(j_tool_window モデルレイヤー) || return 1
  fi
  echo "$tool"
}
# Chooses the tool window's "作成" and drags the rectangle; the canvas
# before the drag is kept in the file.
drag_model() { # file for the canvas before
  local tool button
  tool=$(model_tool_window) || j_fail "the model tool window is not shown"
  j_log "model tool window $tool"
  button=$(j_probe child "${tool%% *}" Button 作成) || j_fail "the tool window has no 作成"
  j_click_found "$button"
  j_move 1279 1023
  j_activate_frame
  settled_canvas "$1"
  j_drag $((ox + x0)) $((oy + y0)) $((ox + x1)) $((oy + y1))
  j_move 1279 1023
}

j_step "Layer > 拡張レイヤーを追加 > モデルレイヤー, the model file typed into its dialog"
settled_canvas "$J_OUT/canvas-blank.png"
caption=$(layer_caption)
j_activate_frame
j_key alt+l
sleep 0.5
j_key n
sleep 0.5
j_key m
j_file_dialog 'モデルファイルを開く' "$model" || j_fail "the model file dialog did not take the path"
tool=$(j_tool_window モデルレイヤー) || j_fail "the model tool window did not come"
j_log "model tool window $tool"
new_layer() { [ "$(layer_caption)" != "$caption" ]; }
j_check "the layer panel names a new layer" j_until new_layer
model_caption=$(layer_caption)
j_log "layer panel: $model_caption"
j_check "no error box" test "$(j_probe windows | grep -c TQMsgBox)" = 0
j_step_done model-layer

j_step "作成 in the tool window, a rectangle dragged on the grid"
drag_model "$J_OUT/canvas-grid.png"
j_check "the canvas changes" canvas_changes_from "$J_OUT/canvas-grid.png"
settled_canvas "$J_OUT/canvas-model.png"
read -r inside outside <<<"$(changed_pixels "$J_OUT/canvas-grid.png" "$J_OUT/canvas-model.png")"
j_log "pixels changed by the render: $inside inside the dragged box, $outside outside"
j_check "the model rendered inside the dragged rectangle" test "$inside" -ge 2000
j_check "and nothing changed outside it" test "$outside" = 0
j_step_done model-rendered

# The model layer is stored in the native document as its own record, its
# body empty: it comes back as a model layer that loads the model file of
# the per-user setting again and starts transparent.
saved=$J_FILES/model.tq2
read -r cx cy _ _ <<<"$(j_probe canvas "$doc")"
j_save_close_reopen "$saved" 512x512 $((ox - cx)) $((oy - cy))
model_back() { [ "$(layer_caption)" = "$model_caption" ]; }
j_check "the layer panel names the model layer again" j_until model_back
j_step_done reopened

j_step "a rectangle dragged on the reopened model layer"
drag_model "$J_OUT/canvas-reopened.png"
j_check "the canvas changes" canvas_changes_from "$J_OUT/canvas-reopened.png"
settled_canvas "$J_OUT/canvas-model-again.png"
read -r inside outside <<<"$(changed_pixels "$J_OUT/canvas-reopened.png" "$J_OUT/canvas-model-again.png")"
j_log "pixels changed by the render: $inside inside the dragged box, $outside outside"
j_check "the model rendered again inside the dragged rectangle" test "$inside" -ge 2000
j_check "and nothing changed outside it" test "$outside" = 0
j_step_done model-rendered-again

j_quit_discarding
