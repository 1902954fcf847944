#!/usr/bin/env bash
# Journey 8: filters and adjustments from the menus on a PNG made outside
# the program. Filter > blur and Filter > sharpen, each through its dialog
# (its preview shown, then run), Filter > repeat the last filter (the
# sharpen again, no dialog), Image > gray scale through its dialog, and
# Image > colour reduction where the adjustment library carries it. After
# each, the image the document shows equals what the filter makes of the
# image before it, worked out outside the program
# (tests/journeys/outside_images.py steps), and Edit > Undo and Edit >
# Redo take it back and forth. The program then quits without saving.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

images="python3 $TQ_ROOT/tests/journeys/outside_images.py"
W=160
H=120
size=${W}x${H}

j_step "images made outside the program"
$images png "$J_FILES/outside.png" $W $H || j_fail "the PNG could not be made"
$images rgb $W $H >"$J_OUT/original.rgb"
# The program's own results step by step: blur (strength 1), sharpen
# (strength 1), the sharpen repeated, gray scale, blur again (in the
# selection).
$images steps $W $H "$J_OUT/expected" blur:1 sharpen:1 sharpen:1 gray blur:1 <"$J_OUT/original.rgb" ||
  j_fail "the expected images could not be worked out"
j_log "made $(identify -format '%m %wx%h' "$J_FILES/outside.png")"

j_start_with_plugins effectpack.dll adjustpack.dll

# The plug-in items the menus show, and the mnemonic (the group's digit)
# of the one of the key.
filters=$(j_plugin_items Filter)
adjustments=$(j_plugin_items Image)
j_log "Filter menu plug-ins:"$'\n'"$filters"
j_log "Image menu plug-ins:"$'\n'"$adjustments"
digit_of() { awk -v key="$2" '$3 == key && $2 == "-" { print $1; exit }' <<<"$1"; }

j_open_file "$J_FILES/outside.png" "$size"
j_step_done opened

# The shown image against an expected raw RGB file: equal within one step
# of 255 a channel (the display rounds the 16-bit channels to 8 bits).
shows() { # expected file, label
  j_image_rgb "$size" "$J_OUT/shown-$2.rgb"
  local seen worst count
  seen=$($images compare $W $H "$1" "$J_OUT/shown-$2.rgb") || return 1
  read -r worst count <<<"$seen"
  j_log "$2: $count pixels differ, by at most $worst"
  [ "$worst" -le 1 ]
}
j_check "the document shows the PNG as it was made" shows "$J_OUT/original.rgb" original

doc_title() { j_probe documents | awk -v d="$doc" '$1 == d { sub(/^([^ ]+ ){5}/, ""); print }'; }

# A plug-in's dialog chosen with the keys: its frame (class "tequo2
# plugin", captioned with the plug-in's name) shows; its preview button is
# pressed (a screenshot; the document then shows the expected image, when
# one is given), then its run button; the dialog goes and the document is
# marked modified. Without keys, the dialog is the one already open.
j_plugin_dialog() { # label, title, expected file or "-", keys...
  local label=$1 title=$2 expected=$3 dialog button before
  shift 3
  before=$(doc_title)
  # No keys: the dialog is already open.
  if [ $# -gt 0 ]; then
    j_activate_frame
    j_key "$@"
  fi
  dialog=$(j_probe wait-window 'tequo2 plugin' "$title" $((J_WAIT * 1000))) || j_fail "no dialog $title"
  j_log "dialog: $dialog"
  j_shot "$label-dialog"
  button=$(j_probe child "${dialog%% *}" Button 'プレビュー') || j_fail "the dialog $title has no preview"
  j_click_found "$button"
  j_probe idle 10000 >/dev/null 2>&1 || true
  j_check "the dialog stays after the preview" j_probe wait-window 'tequo2 plugin' "$title" 5000
  j_shot "$label-preview"
  if [ "$expected" != - ]; then
    j_check "the preview shows the result in the document" shows "$expected" "$label-preview"
    j_check "the preview leaves the document's title (its modified mark) as it was" test "$(doc_title)" = "$before"
  fi
  button=$(j_probe child "${dialog%% *}" Button '実行') || j_fail "the dialog $title has no run button"
  j_click_found "$button"
  j_check "the dialog $title is gone" j_probe wait-gone 'tequo2 plugin' "$title" $((J_WAIT * 1000))
  j_check "the document is marked modified" j_probe wait-modified "$doc" 1 $((J_WAIT * 1000))
}

# Edit > Undo shows the image before, Edit > Redo the image after again.
undo_redo() { # before, after, label
  j_step "Edit > Undo and Edit > Redo of the $3"
  j_activate_frame
  j_key alt+e u
  j_check "Undo shows the image before the $3" shows "$1" "$3-undone"
  j_shot "$3-undone"
  j_activate_frame
  j_key alt+e r
  j_check "Redo shows the $3 again" shows "$2" "$3-redone"
  j_step_done "$3-redone"
}

j_step "Filter > repeat the last filter before any filter ran: nothing to repeat"
j_activate_frame
j_key alt+t r
sleep 1
j_key Escape Escape
j_check "no plug-in dialog showed" test "$(j_probe windows | grep -c '\[tequo2 plugin\]')" = 0
j_check "the image stayed as it was" shows "$J_OUT/original.rgb" nothing-repeated
j_check "the document is not marked modified" j_probe wait-modified "$doc" 0 1000
j_step_done nothing-repeated

blur=$(digit_of "$filters" blur)
sharp=$(digit_of "$filters" sharp)
[ -n "$blur" ] && [ -n "$sharp" ] || j_fail "the Filter menu has no blur or no sharpen"

j_step "Filter > blur, through its dialog"
j_plugin_dialog blur 'ぼかし' "$J_OUT/expected-1.rgb" alt+t "$blur"
j_check "the document shows the blurred image" shows "$J_OUT/expected-1.rgb" blurred
j_step_done blurred
undo_redo "$J_OUT/original.rgb" "$J_OUT/expected-1.rgb" blur

j_step "Filter > sharpen, through its dialog"
j_plugin_dialog sharp 'シャープ' "$J_OUT/expected-2.rgb" alt+t "$sharp"
j_check "the document shows the sharpened image" shows "$J_OUT/expected-2.rgb" sharpened
j_step_done sharpened
undo_redo "$J_OUT/expected-1.rgb" "$J_OUT/expected-2.rgb" sharpen

j_step "Filter > repeat the last filter: the sharpen again, without its dialog"
j_activate_frame
j_key alt+t r
j_check "the document shows the image sharpened twice" shows "$J_OUT/expected-3.rgb" sharpened-twice
j_check "no plug-in dialog showed" test "$(j_probe windows | grep -c '\[tequo2 plugin\]')" = 0
j_step_done repeated
undo_redo "$J_OUT/expected-2.rgb" "$J_OUT/expected-3.rgb" repeat

gray=$(digit_of "$adjustments" gray)
[ -n "$gray" ] || j_fail "the Image menu has no gray scale"
j_step "Image > gray scale, through its dialog"
j_plugin_dialog gray 'グレースケール' "$J_OUT/expected-4.rgb" alt+i "$gray"
j_check "the document shows the gray image" shows "$J_OUT/expected-4.rgb" gray
j_step_done gray
undo_redo "$J_OUT/expected-3.rgb" "$J_OUT/expected-4.rgb" gray

j_step "a rectangle selected, Filter > blur: the image changes inside it only"
# The selection's outline moves (its dashes run), so the image is read
# once rather than until two reads agree, and a band of 2 pixels around
# the outline (where it is drawn and where its edge may fall a pixel either
# way) is left out of every comparison while it shows.
sx=40
sy=30
sx1=120
sy1=90
band="$((sx - 2)),$((sy - 2)),$((sx1 - sx + 4)),4 $((sx - 2)),$((sy1 - 2)),$((sx1 - sx + 4)),4"
band="$band $((sx - 2)),$((sy - 2)),4,$((sy1 - sy + 4)) $((sx1 - 2)),$((sy - 2)),4,$((sy1 - sy + 4))"
read_once() { # file
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  sleep 1
  convert "xwd:$J_OUT/fb/Xvfb_screen0" -crop "${W}x${H}+${ox}+${oy}" +repage -depth 8 "rgb:$1"
}
# The largest difference between two images, leaving out the rectangles.
worst_outside() { # file, file, rectangles...
  local seen
  seen=$($images compare $W $H "$@") || return 1
  j_log "  largest difference $seen pixels differing" >&2
  echo "${seen%% *}"
}
j_choose_tool 15 || j_fail "no mode bar"
j_drag $((ox + sx)) $((oy + sy)) $((ox + sx1)) $((oy + sy1))
j_plugin_dialog blur-selection 'ぼかし' - alt+t "$blur"
read_once "$J_OUT/shown-blur-selection.rgb"
j_check "outside the selection the image stayed as it was" test "$(worst_outside "$J_OUT/expected-4.rgb" \
  "$J_OUT/shown-blur-selection.rgb" $band $((sx + 2)),$((sy + 2)),$((sx1 - sx - 4)),$((sy1 - sy - 4)))" -le 1
j_check "inside the selection the image is blurred as the whole image would be" test "$(worst_outside \
  "$J_OUT/expected-5.rgb" "$J_OUT/shown-blur-selection.rgb" $band 0,0,$W,$sy 0,$sy1,$W,$((H - sy1)) \
  0,0,$sx,$H $sx1,0,$((W - sx1)),$H)" -le 1
j_step_done blurred-in-selection
j_activate_frame
j_key alt+e u
read_once "$J_OUT/shown-selection-undone.rgb"
j_check "Undo shows the image before the blur in the selection" test "$(worst_outside "$J_OUT/expected-4.rgb" \
  "$J_OUT/shown-selection-undone.rgb" $band)" -le 1
j_activate_frame
j_key alt+s c
j_check "with the selection cleared the whole image is the one before" shows "$J_OUT/expected-4.rgb" selection-cleared
j_step_done selection-cleared

reduce=$(digit_of "$adjustments" col_reduce)
reduce_name=$(awk '$3 == "col_reduce" && $2 == "-" { print $5; exit }' <<<"$adjustments")
if [ -n "$reduce" ]; then
  j_step "Image > colour reduction, through its dialog"
  # Of the gray image: its colours before, and after at most as many.
  j_image_rgb "$size" "$J_OUT/before-reduce.rgb"
  before=$(convert -size "$size" -depth 8 "rgb:$J_OUT/before-reduce.rgb" -format '%k' info:)
  j_activate_frame
  j_key alt+i "$reduce"
  seen=$(j_until_window 'tequo2 plugin' "$reduce_name" TQMsgBox 'エラー') || j_fail "Image > $reduce_name showed nothing"
  [[ $seen == *TQMsgBox* ]] && j_fail "Image > $reduce_name answered with an error: $seen"
  j_plugin_dialog reduce "$reduce_name" -
  j_image_rgb "$size" "$J_OUT/reduced.rgb"
  after=$(convert -size "$size" -depth 8 "rgb:$J_OUT/reduced.rgb" -format '%k' info:)
  j_log "colours before the reduction $before, after $after"
  j_check "the image changed" test "$(cmp -s "$J_OUT/before-reduce.rgb" "$J_OUT/reduced.rgb"; echo $?)" = 1
  j_check "the reduction left no more colours than were there" test "$after" -le "$before"
  j_step_done reduced
  undo_redo "$J_OUT/before-reduce.rgb" "$J_OUT/reduced.rgb" reduction
else
  j_fail "the Image menu has no colour reduction"
fi

j_quit_discarding
