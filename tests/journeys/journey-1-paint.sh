#!/usr/bin/env bash
# Journey 1, the parts the program has today: a new document, three strokes
# painted with the brush by mouse drags (seen on screen where they were
# drawn, and nowhere else), the document's modified mark, closing it with
# its close button: the save question, "stop closing" keeps it as it was,
# "close without saving" closes it; then File > Quit ends with exit code 0.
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
n=0
for stroke in "${strokes[@]}"; do
  n=$((n + 1))
  read -r x0 y0 x1 y1 mx my <<<"$stroke"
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
for point in "300 40" "40 300" "470 200" "200 470" "300 250"; do
  read -r px py <<<"$point"
  j_check "($px, $py), away from the strokes, is unpainted" test "$(j_pixel $((ox + px)) $((oy + py)))" != "$ink"
done
before=$(j_area_sum "$ox" "$oy" 512 512)
j_check "the title shows the modified mark" j_probe wait-title "$doc" "無題*" 1000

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
j_check "the document is still marked modified" j_probe wait-title "$doc" "無題*" 1000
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

j_step "File > Quit"
j_key alt+f x
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended
