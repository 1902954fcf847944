#!/usr/bin/env bash
# Journey 5a: closing the program with an unsaved document. The save
# question comes, "no" (保存しないで閉じる) is answered, and the program ends
# with exit code 0, leaving no process of its own behind.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
read -r frame_hwnd fx fy fw fh <<<"$frame"
j_log "frame $frame"
j_step_done frame

j_step "File > New through the menu"
j_click $((fx + fw / 2)) $((fy + fh / 2))
j_key alt+f n
j_probe wait-documents 1 $((J_WAIT * 1000)) || j_fail "File > New made no document"
document=$(j_probe documents | head -1)
j_log "document $document"
j_step_done new-document

j_step "Layer > Add a drawing layer: the document is modified"
j_key alt+l a
doc_hwnd=${document%% *}
j_probe wait-modified "$doc_hwnd" 1 $((J_WAIT * 1000)) || j_fail "the document's title shows no change"
j_step_done layer-added

j_step "File > Quit: the save question"
j_key alt+f x
box=$(j_probe wait-window TQMsgBox '保存の確認' $((J_WAIT * 1000))) || j_fail "no save question"
j_probe texts "${box%% *}" | sed 's/^/    /'
j_step_done save-question

j_step "answer no: close without saving"
button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
j_click_found "$button"
code=$(j_wait_program_exit)
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended
