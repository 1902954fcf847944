#!/usr/bin/env bash
# Journey 4, as far as the program goes today: the text tool chosen on the
# mode bar, a click on the canvas makes a text layer, the current one in
# the layer panel; typing into it leaves the program running (the first
# character typed used to end it: a font the graphics library refused was
# used after it had been freed). The typed text does not show under Wine
# (the graphics library refuses the font made from the default face), so
# the journey then stops as skipped; once it shows, the journey saves,
# opens the file again and finds the text layer.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

j_step "start the program and make a document"
j_start_program
j_wait_frame >/dev/null || j_fail "the frame did not come"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_step_done document

j_step "the text tool: a click on the canvas makes a text layer"
j_choose_tool 14 || j_fail "no mode bar"
bar=$(j_tool_window 編集モード) || j_fail "no mode bar"
j_check "the text tool's options show" j_until j_probe child "${bar%% *}" Button '適用'
j_click $((ox + 100)) $((oy + 100))
j_check "the layer panel shows the new text layer as the current one" \
  j_probe wait-window '-' 'レイヤー：テキストレイヤー1' $((J_WAIT * 1000))
j_step_done text-layer

j_step "type a short text"
j_type "abc"
j_probe idle 10000 >/dev/null 2>&1 || true
sleep 1
j_check "the program still runs" j_probe has-process tequo2_free.exe
j_check "no crash box shows" test "$(j_probe windows | grep -c 'Exception')" = 0
j_check "the text layer is still the current one" j_probe wait-window '-' 'レイヤー：テキストレイヤー1' 10000
j_step_done typed

j_step "close without saving and quit"
j_move 1279 1023
j_activate_frame
j_key Escape
j_key alt+F4
box=$(j_probe wait-window TQMsgBox '保存の確認' 10000) &&
  button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') && j_click_found "$button"
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended

journey_skip "the typed text does not show under Wine (the font made from the default face is refused); saving and reopening the text layer wait for it"
