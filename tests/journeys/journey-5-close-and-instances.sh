#!/usr/bin/env bash
# Journey 5: a second start while the program runs hands over to the
# running one and ends with exit code 0, first with nothing to open, then
# with a saved document on its command line, which the running one opens;
# the frame's close button ends the program with an unmodified document
# and exit code 0; nothing is left behind that keeps a new start from
# showing its frame; closing with an unsaved document asks, "no" ends the
# program with exit code 0 and no process left.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
frame_hwnd=${frame%% *}
j_log "frame $frame"
j_step_done frame

j_step "File > New"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
j_log "document $document"
j_step_done new-document

j_step "a second start while the program runs"
TQ_DEBUG_LOG="$(j_winpath "$J_OUT/debug-second.log")" j_wine "$TQ_JOURNEY_EXE" </dev/null >>"$J_OUT/program.out" 2>&1 &
second_pid=$!
second_code=255
for i in $(seq 1 $((J_WAIT * 10))); do
  if ! kill -0 "$second_pid" 2>/dev/null; then
    wait "$second_pid"
    second_code=$?
    break
  fi
  sleep 0.1
done
j_check "the second start ended with exit code 0 (got $second_code)" test "$second_code" = 0
j_check "one frame is shown" test "$(j_probe windows | grep -c '\[tequo2 class\]')" = 1
j_check "the running frame is still the first one" test "$(j_probe wait-window "tequo2 class" - 1000 | cut -d' ' -f1)" = "$frame_hwnd"
j_check "one process of the program runs" test "$(j_probe count-process tequo2_free.exe)" = 1
j_check "the running program still holds its document" test "$(j_probe documents | cut -d' ' -f1)" = "${document%% *}"
j_step_done second-start

j_step "a stroke, Save As, and the document closed"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_drag $((ox + 100)) $((oy + 100)) $((ox + 400)) $((oy + 300))
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
handed=$J_FILES/handed.tq2
j_activate_frame
j_key alt+f a
j_file_dialog '画像を保存' "$handed" || j_fail "the save dialog did not take the name"
j_check "the document is titled by its file" j_probe wait-title "$doc" "handed.tq2" $((J_WAIT * 1000))
j_click_close_box "$doc" || j_fail "the document has no close button"
j_check "the saved document closed without a question" j_probe wait-documents 0 $((J_WAIT * 1000))
j_step_done saved-and-closed

j_step "a second start with the saved document on its command line"
TQ_DEBUG_LOG="$(j_winpath "$J_OUT/debug-third.log")" j_wine "$TQ_JOURNEY_EXE" "$(j_winpath "$handed")" \
  </dev/null >>"$J_OUT/program.out" 2>&1 &
second_pid=$!
second_code=255
for i in $(seq 1 $((J_WAIT * 10))); do
  if ! kill -0 "$second_pid" 2>/dev/null; then
    wait "$second_pid"
    second_code=$?
    break
  fi
  sleep 0.1
done
j_check "the second start ended with exit code 0 (got $second_code)" test "$second_code" = 0
j_check "the running program opened the document" j_probe wait-documents 1 $((J_WAIT * 1000))
opened=$(j_probe documents | head -1)
j_check "it is the handed-over file" j_probe wait-title "${opened%% *}" "handed.tq2" $((J_WAIT * 1000))
j_check "one frame is shown" test "$(j_probe windows | grep -c '\[tequo2 class\]')" = 1
j_check "one process of the program runs" test "$(j_probe count-process tequo2_free.exe)" = 1
j_step_done handed-over

j_step "close the frame with its close button"
j_click_close_box "$frame_hwnd" || j_fail "the frame has no close button"
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended

j_step "start the program again"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come on the second run"
j_log "frame $frame"
j_step_done started-again

j_step "a new document with a stroke: unsaved changes"
document=$(j_new_document 1 ctrl+n) || j_fail "Ctrl+N made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_drag $((ox + 100)) $((oy + 200)) $((ox + 400)) $((oy + 260))
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
j_step_done unsaved

j_step "Alt+F4 on the frame: the save question"
j_key alt+F4
box=$(j_probe wait-window TQMsgBox '保存の確認' $((J_WAIT * 1000))) || j_fail "no save question"
j_step_done save-question

j_step "answer no: close without saving"
button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
j_click_found "$button"
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended-unsaved
