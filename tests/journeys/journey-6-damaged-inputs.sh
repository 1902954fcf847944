#!/usr/bin/env bash
# Journey 6: damaged files opened through the open dialog are refused with
# an error box; the program keeps running and the open document stays as
# it was. The files: a native document the program saved, cut off in the
# middle; a zero-byte file; a BMP whose header claims more than the file
# holds (the open dialog offers the native format only, so the BMP reaches
# the native reader and is refused there).
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

# The damaged files (the cut-off document is made from one the program
# saves below).
: >"$J_FILES/empty.tq2"
# "BM", a file size and a pixel offset far past the end, a 4000 x 4000
# 24-bit header, and no pixels.
printf 'BM\xff\xff\xff\x0f\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\xa0\x0f\x00\x00\xa0\x0f\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
  >"$J_FILES/lying.bmp"

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
j_step_done frame

j_step "a new document with a stroke"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_drag $((ox + 100)) $((oy + 200)) $((ox + 400)) $((oy + 260))
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
read -r cx cy _ _ <<<"$(j_probe canvas "$doc")"
j_move $((cx + 2)) $((cy + 2))
sleep 0.3
j_move 1279 1023
j_probe idle 10000 >/dev/null 2>&1 || true
sleep 0.5
j_step_done document

j_step "Save As, and a copy of the saved file cut off in the middle"
j_activate_frame
j_key alt+f a
j_file_dialog '画像を保存' "$J_FILES/good.tq2" || j_fail "the save dialog did not take the name"
j_check "the document is titled by its file" j_probe wait-title "$doc" "good.tq2" $((J_WAIT * 1000))
size=$(stat -c %s "$J_FILES/good.tq2")
j_check "the saved file is not empty" test "$size" -gt 0
head -c $((size / 2)) "$J_FILES/good.tq2" >"$J_FILES/truncated.tq2"
j_move 1279 1023
j_probe idle 10000 >/dev/null 2>&1 || true
sleep 0.5
before=$(j_area_sum "$ox" "$oy" 512 512)
j_step_done saved

for name in truncated.tq2 empty.tq2 lying.bmp; do
  j_step "File > Open $name"
  j_activate_frame
  j_key alt+f o
  j_file_dialog '画像を開く' "$J_FILES/$name" || j_fail "the open dialog did not take $name"
  box=$(j_probe wait-window TQMsgBox - $((J_WAIT * 1000))) || j_fail "no error box for $name"
  j_log "the box for $name says:"$'\n'"$(j_probe texts "${box%% *}")"
  j_step_done "refused-$name"
  j_key Return
  j_check "the box for $name is gone" j_probe wait-gone TQMsgBox - $((J_WAIT * 1000))
  j_check "the program still runs after $name" j_frame_takes_input
  j_check "one document is open after $name" test "$(j_document_count)" = 1
  j_check "the document is unchanged after $name" j_probe wait-title "$doc" "good.tq2" 1000
  j_move 1279 1023
  image_as_before() { [ "$(j_area_sum "$ox" "$oy" 512 512)" = "$before" ]; }
  j_check "its image is as before after $name" j_until image_as_before
done

j_step "quit (the saved document asks nothing)"
j_activate_frame
j_key alt+F4
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended
