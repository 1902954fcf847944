#!/usr/bin/env bash
# Journey 9: a user's walk through the plug-in items of the Image and
# Filter menus on a PNG made outside the program. The items are the ones
# plugin.ini lists and the libraries carry (j_plugin_items), so an item
# that arrives later is walked too. Each is chosen once with its mnemonic
# and its dialog cancelled (the image stays as it was); the items of the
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

j_step "start the program"
j_start_program
j_wait_frame >/dev/null || j_fail "the frame did not come"
loaded=no
for _ in $(seq 1 20); do
  if j_probe has-module tequo2_free.exe effectpack.dll && j_probe has-module tequo2_free.exe adjustpack.dll; then
    loaded=yes
    break
  fi
  sleep 0.5
done
[ "$loaded" = yes ] || journey_skip "the program loads no filter or adjustment plug-in"
j_step_done frame

j_open_file "$J_FILES/walk.png" "$size"
j_step_done opened

alive() {
  j_probe has-process tequo2_free.exe && j_frame_takes_input && test "$(j_document_count)" = 1
}

# What the item shows after its keys: its dialog (class "tequo2 plugin",
# captioned with its name) or the plug-in error in its place.
j_choose_item() { # menu key (t or i), group, entry or "-", name
  j_activate_frame
  if [ "$3" = - ]; then j_key "alt+$1" "$2"; else j_key "alt+$1" "$2" "$3"; fi
  j_until_window 'tequo2 plugin' "$4" TQMsgBox 'エラー'
}

# A button of the dialog by its text, clicked.
j_dialog_button() { # dialog line, text
  local button
  button=$(j_probe child "${1%% *}" Button "$2") || j_fail "the dialog has no button $2"
  j_click_found "$button"
}

results=()
walk() { # menu key, menu name, items
  local menu=$1 title=$2 group entry key library name seen before after outcome
  while read -r group entry key library name; do
    [ -n "$group" ] || continue
    j_step "$title > $name ($library $key): opened and cancelled"
    j_image_rgb "$size" "$J_OUT/before-$key.rgb"
    seen=$(j_choose_item "$menu" "$group" "$entry" "$name") || j_fail "$title > $name showed nothing"
    if [[ $seen == *TQMsgBox* ]]; then
      # Incomplete: the adjustment library names the channel, colour
      # reduction and scaling items before it builds them; until it does,
      # choosing one shows the plug-in error, which the walk accepts for
      # an item outside the table.
      j_shot "$key-refused"
      j_dialog_button "$seen" OK
      j_check "the error went" j_probe wait-gone TQMsgBox 'エラー' $((J_WAIT * 1000))
      [ -z "${runs[$key]:-}" ] || j_fail "$title > $name is refused"
      j_image_rgb "$size" "$J_OUT/after-$key.rgb"
      j_check "the refusal left the image alone" cmp -s "$J_OUT/before-$key.rgb" "$J_OUT/after-$key.rgb"
      j_check "the program still runs and takes input" alive
      results+=("$title > $name: refused (the plug-in error)")
      j_step_done "$key-refused"
      continue
    fi
    j_shot "$key-dialog"
    j_dialog_button "$seen" '中止'
    j_check "the dialog $name went" j_probe wait-gone 'tequo2 plugin' "$name" $((J_WAIT * 1000))
    j_image_rgb "$size" "$J_OUT/after-$key.rgb"
    j_check "cancelling $name left the image alone" cmp -s "$J_OUT/before-$key.rgb" "$J_OUT/after-$key.rgb"
    j_check "the program still runs and takes input" alive
    j_step_done "$key-cancelled"
    outcome="opened and cancelled"

    if [ -n "${runs[$key]:-}" ]; then
      local change=${runs[$key]% *} setting=${runs[$key]#* }
      j_step "$title > $name: run ($setting), then Edit > Undo"
      seen=$(j_choose_item "$menu" "$group" "$entry" "$name") || j_fail "$title > $name showed nothing"
      [[ $seen == *TQMsgBox* ]] && j_fail "$title > $name is refused"
      if [ "$setting" = swap ]; then
        local combo
        combo=$(j_probe child "${seen%% *}" ComboBox -) || j_fail "the dialog $name has no channel list"
        j_click_found "$combo"
        sleep 0.5
        j_key Down Return
      fi
      j_dialog_button "$seen" '実行'
      j_check "the dialog $name went" j_probe wait-gone 'tequo2 plugin' "$name" $((J_WAIT * 1000))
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
      last_filter=$([ "$menu" = t ] && echo "$name" || echo "${last_filter:-}")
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
  j_dialog_button "$dialog" '中止'
  j_check "the dialog went" j_probe wait-gone 'tequo2 plugin' "$last_filter" $((J_WAIT * 1000))
  j_check "the program still runs and takes input" alive
  j_step_done reuse-cancelled
fi

j_log "the walk:"
for line in "${results[@]}"; do j_log "  $line"; done

j_quit_discarding
