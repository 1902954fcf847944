#!/usr/bin/env bash
# Journey 4: the text tool chosen on the mode bar; a click on the canvas
# makes a text layer, the current one in the layer panel; a short text
# typed shows there in the text page's face (its default a horizontal
# Japanese face); Escape ends the edit and the text stays in the layer.
# Save As into the native format, close, open again: the text layer is back
# under its name, the current layer, with its text on screen as before. The
# native file keeps the text layer whole: a text-tool click on its text
# edits it again, and what is typed joins the text in the same layer.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

# The number of dark pixels (all channels below about 40 %) in an image
# rectangle: the typed text is black, the transparency pattern and the
# caret are not dark.
dark() { # x y w h (image pixels)
  convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${3}x${4}+$((ox + $1))+$((oy + $2))" +repage \
    -colorspace gray -threshold 40% -format '%[fx:int(w*h*(1-mean)+0.5)]' info:
}
# The pointer away from the documents, the program idle, the display
# caught up.
settle() {
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  sleep 0.5
}
# The text's area: from the click at (100, 100), a line of 16-pixel
# characters.
text_dark() { dark 90 90 160 40; }
dark_at_least() { [ "$(text_dark)" -ge "$1" ]; }

j_step "start the program and make a document"
j_start_program
j_wait_frame >/dev/null || j_fail "the frame did not come"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
settle
j_check "the text's area is empty to begin with" test "$(text_dark)" = 0
j_step_done document

j_step "the text tool: a click on the canvas makes a text layer"
j_choose_tool 14 || j_fail "no mode bar"
bar=$(j_tool_window 編集モード) || j_fail "no mode bar"
j_check "the text tool's options show" j_until j_probe child "${bar%% *}" Button '適用'
j_log "the text page's face: $(j_probe texts "${bar%% *}" | grep -m1 'ゴシック\|明朝' || echo '(not read)')"
j_click $((ox + 100)) $((oy + 100))
j_check "the layer panel shows the new text layer as the current one" \
  j_probe wait-window '-' 'レイヤー：テキストレイヤー1' $((J_WAIT * 1000))
j_step_done text-layer

j_step "type a short text"
j_type "abc"
settle
j_check "the program still runs" j_probe has-process tequo2_free.exe
j_check "no crash box shows" test "$(j_probe windows | grep -c 'Exception')" = 0
j_check "the typed text shows" j_until dark_at_least 20
typed=$(text_dark)
j_log "dark pixels of the typed text: $typed"
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
j_step_done typed

j_step "Escape ends the edit: the text stays in the layer"
j_key Escape
settle
j_check "the text still shows" j_until dark_at_least $((typed / 2))
j_check "the text layer is still the current one" j_probe wait-window '-' 'レイヤー：テキストレイヤー1' 10000
j_until j_canvas_image "$doc" 512x512 >/dev/null
j_area_save "$ox" "$oy" 512 512 "$J_OUT/image-saved.png"
committed=$(text_dark)
j_step_done committed

saved=$J_FILES/journey-4.tq2
j_activate_frame
j_save_close_reopen "$saved" 512x512
settle
j_check "the layer panel shows the text layer, current" \
  j_probe wait-window '-' 'レイヤー：テキストレイヤー1' $((J_WAIT * 1000))
j_check "its text shows" j_until dark_at_least $((committed / 2))
j_check_reopened_image 512x512
j_step_done reopened

j_step "the file keeps the text: a text-tool click on it edits the reopened text layer"
j_choose_tool 14 || j_fail "no mode bar"
j_click $((ox + 104)) $((oy + 104))
j_type "d"
settle
j_check "the typed character joins the reopened text" j_until dark_at_least $((committed + 5))
j_log "dark pixels after typing one more character: $(text_dark) (before: $committed)"
j_check "no new layer was made: the reopened text layer is the current one" \
  j_probe wait-window '-' 'レイヤー：テキストレイヤー1' 10000
j_check "no second text layer shows" test "$(j_probe windows | grep -c 'テキストレイヤー2')" = 0
j_key Escape
j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
j_step_done typed-again

j_step "close without saving and quit"
j_move 1279 1023
j_activate_frame
j_key alt+F4
box=$(j_probe wait-window TQMsgBox '保存の確認' $((J_WAIT * 1000))) || j_fail "no save question"
button=$(j_probe child "${box%% *}" Button '保存しないで閉じる') || j_fail "the question has no 'no' button"
j_click_found "$button"
j_wait_program_exit
code=$J_EXIT_CODE
j_check "the program ended with exit code 0 (got $code)" test "$code" = 0
j_check "no process of the program is left" j_no_process tequo2_free.exe
j_step_done ended
