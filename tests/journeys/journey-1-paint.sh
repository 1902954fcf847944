#!/usr/bin/env bash
# Journey 1: a new document, three strokes painted with the brush by mouse
# drags (the first in the starting black, the others in two colours picked
# in the colour palette; each seen on screen where it was drawn, and
# nowhere else), a layer added with the layer panel's button, the bucket
# filling the new layer around the strokes, the fill undone and redone
# with the keys; Save As into the native format through the save dialog,
# the document closed and opened again through the open dialog: the same
# image, both layers. Then a stroke on it, its close button: the save
# question, "stop closing" keeps it as it was, "close without saving"
# closes it; File > Quit ends with exit code 0.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

# The brush's colour at start: black.
ink=0,0,0

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
j_log "frame $frame"
j_step_done frame

j_step "File > New"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
j_log "document $document"
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_log "image pixel (0, 0) at screen ($ox, $oy)"
# The transparency pattern's colours where the strokes will go.
pattern=$(j_pixel $((ox + 250)) $((oy + 100)))
j_log "unpainted pixel: $pattern"
j_check "the canvas is unpainted where the first stroke goes" test "$pattern" != "$ink"
j_step_done new-document

# Strokes in image coordinates: from, to, and a point in the middle.
strokes=(
  "100 100 400 100 250 100"
  "100 160 100 420 100 300"
  "160 180 420 440 290 310"
)
# Points of the colour palette's picker (from its top left) for the
# second and third strokes.
picks=("" "150 30" "110 70")
n=0
for stroke in "${strokes[@]}"; do
  n=$((n + 1))
  read -r x0 y0 x1 y1 mx my <<<"$stroke"
  if [ -n "${picks[$((n - 1))]}" ]; then
    j_step "pick a colour in the colour palette"
    read -r cx cy <<<"${picks[$((n - 1))]}"
    last=$ink
    ink=$(j_pick_colour "$cx" "$cy") || j_fail "no colour palette"
    j_log "the drawing colour is now $ink"
    j_check "the picked colour differs from the last one" test "$ink" != "$last" -a "$ink" != "$pattern"
    inks+=("$ink")
    j_step_done "colour-$n"
  else
    inks=("$ink")
  fi
  j_step "paint stroke $n with the brush from ($x0, $y0) to ($x1, $y1)"
  j_drag $((ox + x0)) $((oy + y0)) $((ox + x1)) $((oy + y1))
  j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
  j_move 1279 1023
  j_check "stroke $n shows in the brush's colour at ($mx, $my)" j_pixel_becomes $((ox + mx)) $((oy + my)) "$ink"
  # Nine tenths of the way: the tip's soft edge lightens the very end.
  ex=$((x0 + (x1 - x0) * 9 / 10)) ey=$((y0 + (y1 - y0) * 9 / 10))
  j_check "stroke $n shows near its end ($ex, $ey)" j_pixel_becomes $((ox + ex)) $((oy + ey)) "$ink"
  j_step_done "stroke-$n"
done
# Away from every stroke the canvas is as it was.
away=("300 40" "40 300" "470 200" "200 470" "300 250")
unpainted=()
for point in "${away[@]}"; do
  read -r px py <<<"$point"
  colour=$(j_pixel $((ox + px)) $((oy + py)))
  unpainted+=("$colour")
  for used in "${inks[@]}"; do
    j_check "($px, $py), away from the strokes, is not in $used" test "$colour" != "$used"
  done
done
j_check "the title shows the modified mark" j_probe wait-title "$doc" "無題*" 1000

j_step "add a layer with the layer panel's button"
panel=$(j_tool_window レイヤー) || j_fail "no layer panel"
read -r _ lx ly lw lh <<<"$panel"
j_click $((lx + 21)) $((ly + lh - 36))
j_check "the panel shows the new layer as the current one" j_probe wait-window '-' 'レイヤー：描画レイヤー2' $((J_WAIT * 1000))
j_step_done layer-added

j_step "the bucket: fill the new layer around the strokes, judged on the merged image"
j_choose_tool 12 || j_fail "no mode bar"
bar=$(j_tool_window 編集モード) || j_fail "no mode bar"
j_check "the bucket's options show" j_until j_probe child "${bar%% *}" Static '許容誤差'
merged=$(j_probe child "${bar%% *}" Button '統合した画像で判定') || j_fail "no merged-image option"
j_click_found "$merged"
j_activate_frame
fill=$(j_pick_colour 70 40) || j_fail "no colour palette"
j_log "the fill colour is $fill"
read -r px py <<<"${away[0]}"
j_click $((ox + px)) $((oy + py))
j_move 1279 1023
for i in "${!away[@]}"; do
  read -r px py <<<"${away[$i]}"
  j_check "($px, $py) is filled" j_pixel_becomes $((ox + px)) $((oy + py)) "$fill"
done
j_check "the first stroke shows over the fill" test "$(j_pixel $((ox + 250)) $((oy + 100)))" = "${inks[0]}"
filled=$(j_area_sum "$ox" "$oy" 512 512)
j_step_done filled

j_step "undo the fill (Ctrl+Z)"
j_key ctrl+z
j_move 1279 1023
for i in "${!away[@]}"; do
  read -r px py <<<"${away[$i]}"
  j_check "($px, $py) is unpainted again" j_pixel_becomes $((ox + px)) $((oy + py)) "${unpainted[$i]}"
done
j_step_done undone

j_step "redo the fill (Ctrl+Y)"
j_key ctrl+y
j_move 1279 1023
read -r px py <<<"${away[0]}"
j_check "($px, $py) is filled again" j_pixel_becomes $((ox + px)) $((oy + py)) "$fill"
image_filled() { [ "$(j_area_sum "$ox" "$oy" 512 512)" = "$filled" ]; }
j_check "the image is the filled one, byte for byte" j_until image_filled
j_area_save "$ox" "$oy" 512 512 "$J_OUT/image-saved.png"
j_step_done redone

saved=$J_FILES/journey-1.tq2
j_save_close_reopen "$saved" 512x512
j_check_reopened_image 512x512
j_check "both layers came back (the top one current)" j_probe wait-window '-' 'レイヤー：描画レイヤー2' 10000
j_step_done reopened

j_step "one more stroke with the brush (in the fill's colour, on the filled layer)"
j_choose_tool 0 || j_fail "no mode bar"
j_drag $((ox + 60)) $((oy + 480)) $((ox + 460)) $((oy + 480))
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
# The brush's outline follows the pointer over the document and stays
# where the pointer left it: it leaves the image by the margin.
read -r cx cy _ _ <<<"$(j_probe canvas "$doc")"
j_move $((cx + 2)) $((cy + 2))
sleep 0.3
j_move 1279 1023
j_probe idle 10000 >/dev/null 2>&1 || true
sleep 0.5
before=$(j_area_sum "$ox" "$oy" 512 512)
j_check "the title shows the modified mark" j_probe wait-title "$doc" "journey-1.tq2*" 1000
j_step_done stroke-after-open

j_step "close the document with its close button: the save question"
j_click_close_box "$doc" || j_fail "the document has no close button"
box=$(j_probe wait-window TQMsgBox '保存の確認' $((J_WAIT * 1000))) || j_fail "no save question"
texts=$(j_probe texts "${box%% *}")
j_log "the question says:"$'\n'"$texts"
for answer in 上書き保存する 名前を付けて保存する 保存しないで閉じる 閉じるのを止める; do
  j_check "the question offers $answer" grep -qx "$answer" <<<"$texts"
done
j_step_done save-question

j_step "answer: stop closing"
button=$(j_probe child "${box%% *}" Button '閉じるのを止める') || j_fail "the question has no stop button"
j_click_found "$button"
j_check "the question is gone" j_probe wait-gone TQMsgBox '保存の確認' $((J_WAIT * 1000))
j_check "the document is still open" test "$(j_document_count)" = 1
j_check "the document is still marked modified" j_probe wait-title "$doc" "journey-1.tq2*" 1000
j_move 1279 1023
image_as_before() { [ "$(j_area_sum "$ox" "$oy" 512 512)" = "$before" ]; }
j_check "the document's image on screen is as before the question (where the box was too)" j_until image_as_before
j_step_done kept

j_step "close it again and answer: close without saving"
j_click_close_box "$doc" || j_fail "the document has no close button"
box=$(j_probe wait-window TQMsgBox '保存の確認' $((J_WAIT * 1000))) || j_fail "no save question the second time"
button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
j_click_found "$button"
j_check "the document closed" j_probe wait-documents 0 $((J_WAIT * 1000))
j_check "the frame takes input" j_frame_takes_input
j_step_done closed

j_quit_program
