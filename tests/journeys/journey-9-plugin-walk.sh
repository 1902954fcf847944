#!/usr/bin/env bash
# Journey 9: a user's walk through the plug-in items of the Image and
# Filter menus on a PNG made outside the program. The items are the ones
# plugin.ini lists and the libraries carry (j_plugin_items), so an item
# that arrives later is walked too. Each is chosen once with its mnemonic,
# its preview shown and its dialog cancelled (the image stays as it was); the items of the
# table below are then chosen again and run with the settings the table
# gives, and must change the image; Edit > Undo must bring back the image
# before. Filter > reuse the last filter then shows the last filter's
# dialog again. After every item the program still runs and takes input.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

images="python3 $TQ_ROOT/tests/journeys/outside_images.py"
W=128
H=96
size=${W}x${H}

# What running each item must change, and how its dialog is set first:
# "image" (the layer's pixels), after "defaults" or a "swap" (the red
# channel's source moved to the next channel: the defaults change
# nothing). Items not in the table are only opened and cancelled.
declare -A runs=(
  [blur]="image defaults" [sharp]="image defaults" [noise]="image defaults"
  [chan_swap]="image swap"
  [gray]="image defaults" [mono]="image defaults" [nega]="image defaults"
)

j_step "an image made outside the program"
$images png "$J_FILES/walk.png" $W $H || j_fail "the PNG could not be made"

j_start_with_plugins effectpack.dll adjustpack.dll

j_open_file "$J_FILES/walk.png" "$size"
j_step_done opened

alive() {
  j_probe has-process tequo2_free.exe && j_frame_takes_input && test "$(j_document_count)" = 1
}

# How the program answers an item's keys, the first of: its dialog
# ("dialog" and the probe's line of it: class "tequo2 plugin"), a message
# in its place ("message" and its line: the plug-in error, or a question),
# other documents ("documents" and their number: an item that makes
# documents without a dialog), a changed image ("image": an item that works
# without a dialog) or a changed document ("document": its title, with its
# modified mark, or its active layer's name in the layer window changed:
# an item that changes the layers without changing the composite). False when nothing happened in time: an item
# that is enabled and does nothing.
j_choose_item() { # menu key (t or i), group, entry or "-"
  local before list line count i marks
  j_move 1279 1023
  before=$(j_area_sum "$ox" "$oy" $W $H)
  marks=$(document_marks "$(j_probe windows)")
  j_activate_frame
  if [ "$3" = - ]; then j_key "alt+$1" "$2"; else j_key "alt+$1" "$2" "$3"; fi
  j_move 1279 1023
  for i in $(seq 1 $((J_WAIT * 2))); do
    list=$(j_probe windows)
    line=$(grep -F '[tequo2 plugin]' <<<"$list" | grep -v ' disabled$' | head -1)
    if [ -n "$line" ]; then echo "dialog ${line%% \[*}"; return 0; fi
    line=$(grep -F '[TQMsgBox]' <<<"$list" | head -1)
    if [ -n "$line" ]; then echo "message ${line%% \[*}"; return 0; fi
    count=$(grep -c '^  document ' <<<"$list")
    if [ "$count" != 1 ]; then echo "documents $count"; return 0; fi
    if [ "$(j_area_sum "$ox" "$oy" $W $H)" != "$before" ]; then echo image; return 0; fi
    if [ "$(document_marks "$list")" != "$marks" ]; then echo "document $(document_marks "$list")"; return 0; fi
    sleep 0.3
  done
  return 1
}

# The document's title and the layer window's caption (the active
# layer's name), from the probe's list of windows.
document_marks() { # windows list
  grep -E '^  document |\[tequo2 class_Child[0-9]+\] "レイヤー' <<<"$1" | sed 's/^[^"]*//; s/ disabled$//' | tr '\n' ' '
}

# A button of the dialog by its text, clicked.
j_dialog_button() { # dialog line, text
  local button
  button=$(j_probe child "${1%% *}" Button "$2") || j_fail "the dialog has no button $2"
  j_click_found "$button"
}

# An item that answered without its dialog: what it did is logged and
# taken back (a message answered, the documents it made closed without
# saving, a changed image undone), and the image is then the one before.
# Every item of the table must answer with its dialog.
j_other_answer() { # what the item showed, key, label
  local what=${1%% *} line=${1#* } button d
  [ -z "${runs[$2]:-}" ] || j_fail "$3 answered without its dialog: $1"
  j_shot "$2-answer"
  case $what in
  message)
    local message
    message=$(j_probe texts "${line%% *}" | tr '\n' ' ')
    j_log "$3 showed a message: $message"
    for text in OK 'いいえ' '中止'; do
      if button=$(j_probe child "${line%% *}" Button "$text"); then
        j_click_found "$button"
        break
      fi
    done
    j_check "the message went" j_probe wait-gone TQMsgBox - $((J_WAIT * 1000))
    answer="a message: $message"
    ;;
  documents)
    j_log "$3 made documents:"$'\n'"$(j_probe documents)"
    while read -r d _; do
      [ "$d" = "$doc" ] && continue
      j_click_close_box "$d" || j_fail "a made document has no close button"
      if box=$(j_probe wait-window TQMsgBox '保存の確認' 3000); then
        j_dialog_button "$box" '保存しないで閉じる'
      fi
    done <<<"$(j_probe documents)"
    j_check "the made documents closed" j_probe wait-documents 1 $((J_WAIT * 1000))
    answer="$line documents made without a dialog"
    ;;
  image | document)
    j_log "$3 changed the $what without a dialog: $line"
    j_activate_frame
    j_key alt+e u
    answer="the $what changed without a dialog; undone"
    marks_back() { [ "$(document_marks "$(j_probe windows)")" = "$walk_marks" ]; }
    j_check "Undo brought back the document's title and active layer" j_until marks_back
    ;;
  esac
  j_image_rgb "$size" "$J_OUT/after-$2.rgb"
  j_check "the image is the one before $3" cmp -s "$J_OUT/before-$2.rgb" "$J_OUT/after-$2.rgb"
  j_check "the program still runs and takes input" alive
}

results=()
walk() { # menu key, menu name, items
  local menu=$1 title=$2 group entry key library name seen outcome button answer dialog caption
  while read -r group entry key library name; do
    [ -n "$group" ] || continue
    j_step "$title > $name ($library $key): opened, previewed and cancelled"
    j_image_rgb "$size" "$J_OUT/before-$key.rgb"
    walk_marks=$(document_marks "$(j_probe windows)")
    seen=$(j_choose_item "$menu" "$group" "$entry") || j_fail "$title > $name is enabled and does nothing"
    if [ "${seen%% *}" != dialog ]; then
      # An item may answer without a dialog (channel decomposition makes its
      # layers at once; a merge over a plain layer says why it cannot): the
      # walk logs the answer and takes it back.
      j_other_answer "$seen" "$key" "$title > $name"
      results+=("$title > $name: $answer")
      j_step_done "$key-answered"
      continue
    fi
    dialog=${seen#dialog }
    # Its caption is the plug-in's own title for it (mostly its name).
    caption=$(j_probe texts "${dialog%% *}" | head -1)
    j_log "the dialog of $name is captioned $caption"
    j_shot "$key-dialog"
    # Its preview first, where it has one: cancelling takes the preview
    # back too.
    if button=$(j_probe child "${dialog%% *}" Button 'プレビュー'); then
      j_click_found "$button"
      j_probe idle 10000 >/dev/null 2>&1 || true
      j_shot "$key-preview"
      outcome="opened, previewed and cancelled"
    else
      outcome="opened and cancelled"
    fi
    j_check "the dialog $caption went" j_press_until_gone "${dialog%% *}" '中止' 'tequo2 plugin' "$caption"
    j_image_rgb "$size" "$J_OUT/after-$key.rgb"
    j_check "cancelling $name left the image alone" cmp -s "$J_OUT/before-$key.rgb" "$J_OUT/after-$key.rgb"
    j_check "the program still runs and takes input" alive
    j_step_done "$key-cancelled"

    if [ -n "${runs[$key]:-}" ]; then
      local change=${runs[$key]% *} setting=${runs[$key]#* }
      j_step "$title > $name: run ($setting), then Edit > Undo"
      seen=$(j_choose_item "$menu" "$group" "$entry") || j_fail "$title > $name showed nothing"
      [ "${seen%% *}" = dialog ] || j_fail "$title > $name answered without its dialog: $seen"
      dialog=${seen#dialog }
      if [ "$setting" = swap ]; then
        local combo
        combo=$(j_probe child "${dialog%% *}" ComboBox -) || j_fail "the dialog $name has no channel list"
        j_click_found "$combo"
        sleep 0.5
        j_key Down Return
      fi
      j_check "the dialog $caption went" j_press_until_gone "${dialog%% *}" '実行' 'tequo2 plugin' "$caption"
      j_image_rgb "$size" "$J_OUT/run-$key.rgb"
      j_check "running $name changed the $change" test "$(cmp -s "$J_OUT/before-$key.rgb" "$J_OUT/run-$key.rgb"; echo $?)" = 1
      j_check "the program still runs and takes input" alive
      j_shot "$key-run"
      j_activate_frame
      j_key alt+e u
      j_image_rgb "$size" "$J_OUT/undone-$key.rgb"
      j_check "Undo brought back the image before $name" cmp -s "$J_OUT/before-$key.rgb" "$J_OUT/undone-$key.rgb"
      j_step_done "$key-undone"
      outcome="$outcome; run: the $change changed; undone"
      last_filter=$([ "$menu" = t ] && echo "$caption" || echo "${last_filter:-}")
    fi
    results+=("$title > $name: $outcome")
  done <<<"$3"
}

filters=$(j_plugin_items Filter)
adjustments=$(j_plugin_items Image)
[ -n "$filters" ] || j_fail "the Filter menu has no plug-in items"
[ -n "$adjustments" ] || j_fail "the Image menu has no plug-in items"
last_filter=
walk i イメージ "$adjustments"
walk t フィルタ "$filters"

if [ -n "$last_filter" ]; then
  j_step "Filter > reuse the last filter: the dialog of $last_filter again"
  j_activate_frame
  j_key alt+t u
  dialog=$(j_probe wait-window 'tequo2 plugin' "$last_filter" $((J_WAIT * 1000))) || j_fail "no dialog $last_filter"
  j_shot reuse-dialog
  j_check "the dialog went" j_press_until_gone "${dialog%% *}" '中止' 'tequo2 plugin' "$last_filter"
  j_check "the program still runs and takes input" alive
  j_step_done reuse-cancelled
fi

j_log "the walk:"
for line in "${results[@]}"; do j_log "  $line"; done

j_quit_discarding
