#!/usr/bin/env bash
# Journey 10: batch conversion through File > 一括変換. A folder of native
# documents (made by batch_figures.exe) and a BMP (made by ImageMagick, blue
# with a red top-left pixel) is chosen in the folder dialog; the batch
# dialog shows; the step "反転：水平方向" is added and the BMP saver chosen;
# "実行" asks the saver's options (its dialog, answered OK), the BMP
# converted into its own format asks before it is overwritten ("上書きする"),
# and the dialog goes idle with every file converted. The outputs are read
# back outside the program (ImageMagick): each document's BMP of its size,
# the BMP flipped. A folder of documents is then converted to 32-bit PNGs
# (the saver's options: alpha kept): each PNG, read back outside the
# program, equals its document's composite: its layer's pixels as
# batch_figures painted them, over the opaque white canvas. A second run over a folder of larger documents is stopped
# with "中止" while it runs: the dialog goes idle again with only part of the
# files converted, every file written whole and no temporary file left.
# Then File > Quit ends with exit code 0.
source "$TQ_ROOT/scripts/journey-lib.sh"
: "${TQ_BATCH_FIGURES:?the program that makes the documents}"
journey_begin

small=$J_FILES/small
large=$J_FILES/large
j_step "the folders: 4 documents and a BMP; 3 documents and their pixels; 30 documents of 2048 x 2048"
j_wine "$TQ_BATCH_FIGURES" docs "$(j_winpath "$small")" 4 200 </dev/null || j_fail "no documents"
pngs=$J_FILES/png
j_wine "$TQ_BATCH_FIGURES" docs "$(j_winpath "$pngs")" 3 160 "$(j_winpath "$J_FILES/pixels")" </dev/null ||
  j_fail "no documents for the PNGs"
convert -size 64x48 xc:blue -fill red -draw 'point 0,0' "BMP3:$small/picture.bmp" || j_fail "no BMP"
j_wine "$TQ_BATCH_FIGURES" docs "$(j_winpath "$large")" 1 2048 </dev/null || j_fail "no large document"
for i in $(seq 1 29); do cp "$large/d000.tq2" "$large/$(printf 'd%03d.tq2' "$i")"; done
j_log "$(ls "$small" | tr '\n' ' ')"

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
loaded=no
for _ in $(seq 1 20); do
  if j_probe has-module tequo2_free.exe codecpack.dll; then loaded=yes; break; fi
  sleep 0.5
done
[ "$loaded" = yes ] || journey_skip "the program loads no codec plug-in"
j_step_done frame

# File > 一括変換 over a folder: the folder dialog's name field (its
# placeholder selected first) takes the folder's path, Return goes into the
# folder (the placeholder comes back), Return again takes it; the batch
# dialog's line is printed.
j_batch_dialog() { # unix folder
  j_click 300 8
  sleep 0.3
  j_key alt+f t
  j_probe wait-window '#32770' '一括変換するフォルダ' $((J_WAIT * 1000)) >/dev/null || return 1
  sleep 0.5
  j_key End shift+Home
  j_type "$(j_winpath "$1")"
  sleep 0.3
  j_key Return
  sleep 1
  j_shot folder-chosen >&2
  j_key Return
  j_probe wait-gone '#32770' '一括変換するフォルダ' $((J_WAIT * 1000)) >/dev/null || return 1
  j_probe wait-window - '一括変換' $((J_WAIT * 1000))
}

# Clicks the button of the text in the dialog.
j_dialog_button() { # dialog hwnd, text
  local found
  found=$(j_probe child "$1" Button "$2") || return 1
  j_click_found "$found"
}

# The dialog's texts hold the line.
j_dialog_says() { j_probe texts "$1" | grep -qF -- "$2"; }

# The saver combo on the saver's line: opened, a line down at a time
# until the dialog shows the line, Return.
j_choose_saver() { # dialog hwnd, line
  local combo i
  combo=$(j_probe child "$1" ComboBox 'てくお２ファイル(*.tq2)') || return 1
  j_click_found "$combo"
  sleep 0.3
  for i in 1 2 3 4 5 6 7 8; do
    j_key Down
    sleep 0.2
    j_dialog_says "$1" "$2" && break
  done
  j_key Return
  sleep 0.3
  j_dialog_says "$1" "$2"
}
j_choose_bmp() { j_choose_saver "$1" 'BMPファイル(*.bmp)'; }

j_step "File > 一括変換 over the small folder"
dialog=$(j_batch_dialog "$small") || j_fail "no batch dialog"
dialog=${dialog%% *}
j_log "batch dialog $dialog"
j_check "the dialog starts idle" j_dialog_says "$dialog" '終了'
j_step_done batch-dialog

j_step "the step 反転：水平方向 and the BMP saver"
combo=$(j_probe child "$dialog" ComboBox '■編集') || j_fail "no command list"
j_click_found "$combo"
sleep 0.3
# The lines: ■編集, its two commands, a spacer, ■イメージ, then resize,
# scale, four rotations, and the horizontal flip.
j_key Down Down Down Down Down Down Down Down Down Down Down Return
sleep 0.3
j_check "the flip is chosen" j_dialog_says "$dialog" '反転：水平方向'
j_dialog_button "$dialog" '追加' || j_fail "no add button"
j_choose_bmp "$dialog" || j_fail "the BMP saver was not chosen"
j_step_done steps

j_step "実行: the saver's options, then the overwrite question"
j_dialog_button "$dialog" '実行' || j_fail "no run button"
options=$(j_probe wait-window 'tequo2 plugin' 'ビットマップで保存' $((J_WAIT * 1000))) || j_fail "no BMP options"
j_shot bmp-options
button=$(j_probe child "${options%% *}" Button OK) || j_fail "the options have no OK"
j_click_found "$button"
overwrite=$(j_probe wait-button '上書きする' $((J_WAIT * 1000))) || j_fail "no overwrite question"
j_shot overwrite-question
j_click_found "$overwrite"
j_check "the run ends with every file converted" j_until j_dialog_says "$dialog" '変換 5件　失敗 0件　スキップ 0件'
j_check "the dialog is idle again" j_until j_dialog_says "$dialog" '終了'
j_step_done converted

j_step "the outputs read back"
for i in 0 1 2 3; do
  out=$small/d00$i.bmp
  j_check "$(basename "$out") is a 200 x 200 BMP" test "$(identify -format '%wx%h' "$out" 2>/dev/null)" = 200x200
done
j_check "the BMP was flipped: red top right" \
  test "$(convert "$small/picture.bmp" -format '%[pixel:p{63,0}]' info:)" = 'srgb(255,0,0)'
j_check "and blue top left" test "$(convert "$small/picture.bmp" -format '%[pixel:p{0,0}]' info:)" = 'srgb(0,0,255)'
j_check "no temporary file is left" test -z "$(ls "$small" | grep tmp)"
j_dialog_button "$dialog" '終了' || j_fail "no close button"
j_check "the dialog closes" j_probe wait-gone - '一括変換' $((J_WAIT * 1000))
j_step_done closed

j_step "File > 一括変換 over a folder of documents into 32-bit PNGs"
dialog=$(j_batch_dialog "$pngs") || j_fail "no batch dialog"
dialog=${dialog%% *}
j_choose_saver "$dialog" 'PNGファイル(*.png)' || j_fail "the PNG saver was not chosen"
j_dialog_button "$dialog" '実行' || j_fail "no run button"
options=$(j_probe wait-window 'tequo2 plugin' 'PNGで保存' $((J_WAIT * 1000))) || j_fail "no PNG options"
button=$(j_probe child "${options%% *}" Button 'アルファ付きフルカラー(32bit)') || j_fail "no 32-bit choice"
j_click_found "$button"
j_shot png-options
button=$(j_probe child "${options%% *}" Button OK) || j_fail "the options have no OK"
j_click_found "$button"
j_check "the run ends with every document converted" j_until j_dialog_says "$dialog" '変換 3件　失敗 0件　スキップ 0件'
j_check "the dialog is idle again" j_until j_dialog_says "$dialog" '終了'
j_step_done png-converted

# The PNG against the layer's pixels: the documents' canvas is opaque
# white, so the PNG is the layer over white (within 1 of 255 a channel)
# and opaque throughout.
png_equals_layer() { # number
  local out=$pngs/d00$1.png pixels=$J_FILES/pixels/d00$1.rgba seen worst count
  [ "$(identify -format '%m %wx%h' "$out" 2>/dev/null)" = 'PNG 160x160' ] || return 1
  convert "$out" -background white -alpha remove -depth 8 "rgb:$J_OUT/png$1-out.rgb" || return 1
  convert -size 160x160 -depth 8 "rgba:$pixels" -background white -alpha remove -depth 8 "rgb:$J_OUT/png$1-layer.rgb" ||
    return 1
  seen=$(python3 "$TQ_ROOT/tests/journeys/outside_images.py" compare 160 160 "$J_OUT/png$1-layer.rgb" "$J_OUT/png$1-out.rgb") ||
    return 1
  read -r worst count <<<"$seen"
  j_log "d00$1.png: $count pixels differ from the layer over white, by at most $worst"
  [ "$worst" -le 1 ] || return 1
  [ "$(convert "$out" -alpha extract -format '%[fx:minima.r]' info:)" = 1 ]
}
j_step "the PNGs read back"
for i in 0 1 2; do
  j_check "d00$i.png equals its layer's pixels" png_equals_layer "$i"
done
j_check "no temporary file is left" test -z "$(ls "$pngs" | grep tmp)"
j_dialog_button "$dialog" '終了' || j_fail "no close button"
j_check "the dialog closes" j_probe wait-gone - '一括変換' $((J_WAIT * 1000))
j_step_done png-closed

j_step "a run over the large folder, stopped"
dialog=$(j_batch_dialog "$large") || j_fail "no batch dialog"
dialog=${dialog%% *}
j_choose_bmp "$dialog" || j_fail "the BMP saver was not chosen"
j_dialog_button "$dialog" '実行' || j_fail "no run button"
options=$(j_probe wait-window 'tequo2 plugin' 'ビットマップで保存' $((J_WAIT * 1000))) || j_fail "no BMP options"
button=$(j_probe child "${options%% *}" Button OK) || j_fail "the options have no OK"
j_click_found "$button"
# Running: "中止" in place of "終了", and a file or more converted.
j_running() { j_probe texts "$1" | grep -q '^中止$' && j_probe texts "$1" | grep -q '^変換 [1-9]'; }
j_check "the run shows its progress" j_until j_running "$dialog"
j_shot running
j_dialog_button "$dialog" '中止' || j_fail "no stop button"
j_check "the dialog is idle again" j_until j_dialog_says "$dialog" '終了'
j_step_done stopped
done_count=$(ls "$large" | grep -c '\.bmp$')
j_log "$done_count of 30 converted before the stop"
j_check "the stop came before the end" test "$done_count" -lt 30
j_check "the dialog counts what was written" j_dialog_says "$dialog" "変換 ${done_count}件"
for out in "$large"/*.bmp; do
  j_check "$(basename "$out") is whole" test "$(identify -format '%wx%h' "$out" 2>/dev/null)" = 2048x2048
done
j_check "no temporary file is left" test -z "$(ls "$large" | grep tmp)"
j_dialog_button "$dialog" '終了' || j_fail "no close button"
j_check "the dialog closes" j_probe wait-gone - '一括変換' $((J_WAIT * 1000))

j_quit_program
