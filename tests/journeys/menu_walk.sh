#!/usr/bin/env bash
# The menu walk, sourced by journeys 12 to 15 (each walks a part of
# the menu bar, so that each stays well inside its time): every item of the
# document's menu bar chosen once, from the keyboard (Alt and the menu's
# mnemonic, Down to the item, Right into a nested pop-up, Return), on a
# document with a layer of each kind: a drawn layer (painted, the current
# one), a text layer, a path layer, a camera layer and a scene layer; a
# second, plain document lies behind it. The items come from the program's
# resource script (tests/journeys/menu_items.py), so an item added to a
# menu is walked too and needs a line in the table below, which says what
# each must change and how the walk takes it back. No item may crash the
# program, hang it, or be enabled and do nothing: after each, the program
# runs, takes input and shows the documents as they were before it. An
# item the table marks disabled must be drawn grayed when the keyboard
# reaches it (the Path menu's items are checked in one pass through the
# open menu). The plug-in items of the Image and Filter menus are walked
# by journey 9; the frame's own menu (no document) holds a subset of these
# items.
#
# TQ_MENU_DISCOVER=1 chooses every item whatever the table says and logs
# what it did (to write the table).
source "$TQ_ROOT/scripts/journey-lib.sh"

# What each item must change, and how the walk takes it back:
#   dialog TITLE            a window of the title shows (a prefix with *):
#                           cancelled with Escape
#   message TEXT            the program's message box, a line of its texts
#                           starting with TEXT: its button "キャンセル",
#                           "閉じるのを止める", "いいえ" or OK
#   image | layers | windows | toolbar | clipboard | documents | placement
#   | palettes              the active document's client area / the layer
#                           panel / the set of shown windows / the frame's
#                           tool bar / the clipboard / the number of
#                           documents / their places / the brush settings
#                           or colour window change; then the restore word:
#     undo                  Edit > Undo brings the state back
#     undo-layers           Edit > Undo brings the layers back; the canvas
#                           is not compared (the reason in the table)
#     undo-image            Edit > Undo brings the canvas back and the layer
#                           panel's caption; the panel's rows are not
#                           compared (they come back scrolled)
#     undo+brush            and the brush tool chosen again (the item
#                           chose the transform tool)
#     again                 the item chosen once more brings it back
#     item:ID               the item ID chosen brings it back
#     tool:N                the tool of the mode bar's button N chosen
#                           again (the item chose another tool); the
#                           item's change of the canvas stays (no undo
#                           step), the rest is compared
#     close                 the documents made are closed, discarded
#     keep                  the change stays (nothing after depends on it)
#   selects                 makes a selection (its outline moves on the
#                           canvas): Select > Deselect takes it back
#   selection WHAT          chosen after Select > All; WHAT is "dialog
#                           TITLE" (cancelled), "unselects" (the selection
#                           goes: the canvas as before Select > All) or
#                           "layers" (the layer panel changes: undone);
#                           Select > Deselect afterwards
#   opacity-selection WHAT  the same, chosen after Select >
#                           レイヤーの不透明度で選択 (the painted pixels of the
#                           current layer) in place of Select > All
#   invisible WHAT          drawn enabled, changes only what the walk cannot
#                           see (WHAT): the state stays, and Edit > Undo
#                           changes nothing either (it takes back the item's
#                           own step; without one it would take back the
#                           fill the path passes' setup made)
#   disabled REASON         drawn grayed on this document
#   unchecked REASON        not chosen here, for the reason given
declare -A expect=(
  # File
  [32773]="dialog 新規作成"
  [32776]="dialog 画像を開く"
  [32995]="disabled no folder has been used yet"
  [32808]="dialog 画像を保存"
  [32807]="dialog 画像を保存"
  [32998]="disabled no folder has been used yet"
  [32884]="disabled the clipboard holds nothing yet (File > クリップボードに保存 comes after it)"
  [32886]="clipboard keep"
  [32778]="message 保存の確認"
  [32990]="disabled no file has been opened yet"
  [32992]="disabled no file has been saved yet"
  [33300]="dialog 一括変換するフォルダ"
  [32931]="dialog 環境設定"
  [32974]="dialog キーボード設定"
  [105]="message 保存の確認"
  # Edit
  [32830]="image item:32831"
  [32831]="disabled nothing was undone"
  [33019]="disabled the last step is no brush stroke"
  [32832]="disabled nothing is selected"
  [32833]="disabled nothing is selected"
  [32834]="image undo+brush"
  [32882]="dialog 塗りつぶし"
  [32881]="image undo"
  [33090]="dialog キャンバス色の変更"
  [33089]="dialog グリッド設定"
  # Image
  [32939]="dialog サイズ変更"
  [32946]="dialog 画像の拡大・縮小"
  [32959]="image undo"
  [32960]="image undo"
  [32961]="image undo"
  [32954]="dialog 画像の回転"
  [32952]="image undo"
  [32953]="image undo"
  [32944]="dialog 切り抜き"
  # Layer
  [32836]="layers undo"
  [32895]="layers undo"
  [33023]="layers undo"
  [33259]="layers undo"
  # The model file dialog; cancelled, no layer is added.
  [33260]="dialog モデルファイルを開く"
  [33256]="layers undo"
  [32840]="layers undo"
  [32775]="layers undo"
  [32772]="dialog 変更するレイヤーの名前を入力してください"
  [32846]="disabled the current layer is the top one"
  [32847]="disabled the current layer is the top one"
  [32848]="layers undo"
  [32849]="layers undo"
  [32858]="image undo"
  [32864]="layers undo"
  [32962]="dialog レイヤーの拡大・縮小"
  [32963]="image undo"
  [32964]="image undo"
  [32965]="image undo"
  [32966]="dialog レイヤーの回転"
  [32967]="image undo"
  [32968]="image undo"
  [32855]="layers undo"
  [33002]="disabled the current layer is in no group"
  [32866]="layers undo"
  [32867]="layers undo"
  [32872]="dialog 画像を開く"
  [32889]="dialog 画像を保存"
  [32892]="clipboard keep"
  [32893]="clipboard keep"
  # Select
  [32814]="image undo"
  [32818]="selection unselects"
  [32819]="selection dialog 選択範囲をぼかす"
  [33012]="selection dialog 選択範囲を縮小"
  [33014]="selection dialog 選択範囲を拡大"
  [32817]="selection unselects"
  [32874]="selects"
  [32877]="selection layers"
  # Tiles the selected pixels (the stroke, chosen by the layer's opacity)
  # over the layer.
  [33021]="opacity-selection layers"
  [33060]="disabled no transform is shown"
  [33058]="disabled no transform is shown"
  # Filter
  [32942]="disabled no filter has run"
  [33016]="disabled no filter has run"
  # View
  [32920]="windows again"
  [32921]="windows again"
  [32922]="windows again"
  [32923]="windows again"
  [32924]="windows again"
  [32925]="windows again"
  [32926]="windows again"
  [32927]="windows again"
  [32909]="windows again"
  [32934]="image item:32935"
  [32935]="image item:32934"
  [32929]="image again"
  [33222]="toolbar again"
  # Window
  [33253]="image item:33254"
  [33254]="image item:33253"
  [32783]="placement keep"
  [32784]="placement keep"
  [32785]="unchecked arranges the minimised documents; the walk minimises none"
  [32780]="message 保存の確認"
  # Help
  # The journey's prefix has no browser: the shell's launcher fails, and
  # the program says so in its error box (the box draws its text itself:
  # the walk reads its caption; the screenshot shows the text).
  [33007]="message エラー"
  [33008]="message エラー"
  [104]="dialog バージョン情報"
)
# The Path menu on the layered document (a drawn layer current, the brush
# chosen: no path tool mode) holds no item that acts: each must be drawn
# grayed (checked in one pass through the open menu).
path_reason="the current layer is a drawn layer: no path mode"

# The Path menu on a path layer (journey 15's third document): two closed
# paths that overlap, a rectangle and an ellipse, the ellipse current and
# selected, the free line tool chosen (the point-editing mode). Every item
# needs a line here; the disabled ones are checked in one pass through the
# open menu, the others one by one as the table above says.
none_picked="no point or segment of the current path is picked (the ellipse was drawn, nothing clicked)"
pressure_same="the current path's pressure already has this form"
declare -A path_expect=(
  [33040]="disabled $none_picked"
  [33112]="image undo"
  # Asks for the paths the intersections go to (cancelled).
  [33250]="dialog 交点に制御点を挿入"
  # Nothing picked: the whole current path goes. Its undo brings the path
  # back without the point overlay the point-editing tool draws over the
  # current path (its anchors show again once it is clicked): the canvas
  # is not compared after it.
  [33028]="image undo-layers"
  [33127]="image undo"
  [33132]="palettes keep"
  [33137]="image undo"
  [33138]="image undo"
  [33139]="image undo"
  [33140]="image undo"
  [33128]="image undo"
  [33129]="image undo"
  [33130]="palettes keep"
  [33131]="palettes keep"
  # Pressure: at the previous point, at the next, and of the direction
  # points.
  [33197]="disabled $pressure_same"
  [33198]="image undo"
  [33199]="image undo"
  [33200]="image undo"
  [33201]="disabled $pressure_same"
  [33202]="disabled $pressure_same"
  [33203]="disabled $pressure_same"
  [33183]="disabled $pressure_same"
  [33184]="image undo"
  [33185]="image undo"
  [33186]="image undo"
  [33187]="disabled $pressure_same"
  [33188]="disabled $pressure_same"
  [33189]="disabled $pressure_same"
  [33190]="disabled $pressure_same"
  [33191]="image undo"
  [33192]="image undo"
  [33193]="image undo"
  [33194]="disabled $pressure_same"
  [33195]="disabled $pressure_same"
  [33196]="disabled $pressure_same"
  [33046]="disabled $none_picked"
  [33047]="disabled $none_picked"
  [33048]="disabled $none_picked"
  [33055]="disabled $none_picked"
  [33056]="disabled $none_picked"
  [33087]="disabled $none_picked"
  [33243]="disabled $none_picked"
  [33088]="disabled the whole path already shows"
  [33245]="image undo"
  # Fill kinds and regions, on the ellipse the setup filled with the
  # background colour.
  [33061]="image undo"
  [33062]="image undo"
  # The background colour is the path's by then (背景色に設定 before it).
  [33063]="image undo"
  [33064]="image undo"
  [33065]="image undo"
  [33079]="image undo"
  [33080]="image undo"
  [33081]="unchecked the ellipse's fill region is the brush's middle already (a new path's): it changes nothing"
  [33082]="image undo"
  [33083]="image undo"
  [33084]="image undo"
  [33236]="image undo"
  [33239]="image undo"
  [33237]="unchecked taking the fill's colours into the colour window is being built (today enabled and does nothing)"
  [33241]="unchecked taking the fill's colours into the colour window is being built (today enabled and does nothing)"
  [33205]="dialog 全領域を塗る"
  [33034]="image undo"
  [33036]="disabled the current path is closed"
  [33030]="disabled $none_picked"
  [33038]="disabled joining works on the path selection (the selection tools' mode)"
  [33032]="image undo"
  [33107]="disabled the ellipse, drawn last, is already the top sub-layer"
  [33108]="disabled the ellipse, drawn last, is already the top sub-layer"
  # The ellipse, drawn last, is the top sub-layer: it can go down. The
  # layer panel shows its sub-layer rows scrolled after the undo.
  [33109]="image undo-image"
  [33110]="image undo-image"
  # Undone, the layer panel may show its rows scrolled otherwise than before.
  [33209]="layers undo-image"
  # Selects the paths that cross the current one (the rectangle and the
  # ellipse) and chooses the rectangle selection tool (the selection's mode,
  # walked by journeys 19 and 20), without an undo step: the free line tool
  # chosen again, so that the items below take their point-editing form
  # (the selection stays).
  [33207]="image tool:0"
  # Hides the current path (the ellipse); 隠しているパスを表示 shows it
  # again, and it is the current path again.
  [33095]="image item:33097"
  # Hides the rectangle, the other path.
  [33142]="image undo"
  [33097]="disabled no path is hidden"
  # Drops the path selection (its overlay goes): the last item that needs
  # one.
  [33211]="image keep"
  # Undone, the sub-layer goes and the ellipse is the current path again,
  # its point overlay drawn (33211 took it down before): the canvas is not
  # compared.
  [33224]="layers undo"
  [33230]="layers undo"
)

# The Path menu in the path selection's mode (journeys 19 to 21): the
# path layer of the table above, a small square apart drawn first, the
# rectangle selection tool dragged over the rectangle and the ellipse's
# upper left (the rectangle's four points selected, the ellipse's top and
# left ones, none of the square's).
sel_pressure_same="the selected points' pressure already has this form"
declare -A selection_expect=(
  # Journey 19: a point in the middle of every selected segment.
  [33040]="image undo"
  [33112]="image undo"
  [33250]="dialog 交点に制御点を挿入"
  # The selected points go: the rectangle whole (too few would be left),
  # the ellipse's top and left ones.
  [33028]="image undo"
  [33127]="image undo"
  [33132]="palettes keep"
  [33137]="image undo"
  [33138]="image undo"
  [33139]="image undo"
  [33140]="image undo"
  [33128]="image undo"
  [33129]="image undo"
  [33130]="palettes keep"
  [33131]="palettes keep"
  [33197]="disabled $sel_pressure_same"
  [33198]="image undo"
  [33199]="image undo"
  [33200]="image undo"
  [33201]="disabled $sel_pressure_same"
  [33202]="disabled $sel_pressure_same"
  [33203]="disabled $sel_pressure_same"
  [33183]="disabled $sel_pressure_same"
  [33184]="image undo"
  [33185]="image undo"
  [33186]="image undo"
  [33187]="disabled $sel_pressure_same"
  [33188]="disabled $sel_pressure_same"
  [33189]="disabled $sel_pressure_same"
  [33190]="disabled $sel_pressure_same"
  [33191]="image undo"
  [33192]="image undo"
  [33193]="image undo"
  [33194]="disabled $sel_pressure_same"
  [33195]="disabled $sel_pressure_same"
  [33196]="disabled $sel_pressure_same"
  # Journey 20. The direction-point types of the selected points change, and
  # with them no shape: the rectangle's corners have no handles, the
  # ellipse's are symmetric already.
  [33046]="invisible the selected points' direction-point type"
  [33047]="invisible the selected points' direction-point type"
  [33048]="invisible the selected points' direction-point type"
  # The rectangle's straight segments become curves with their handles on
  # the anchors: the same lines.
  [33055]="invisible the selected segments' kind"
  [33056]="image undo"
  [33087]="disabled no selected segment is hidden"
  [33243]="image undo"
  [33088]="disabled no selected path has a hidden segment"
  [33245]="image undo"
  # Fill kinds and regions: the rectangle gets one, the ellipse (filled
  # with the background colour by the setup) changes.
  [33061]="image undo"
  [33062]="image undo"
  [33063]="image undo"
  [33064]="image undo"
  [33065]="image undo"
  [33079]="image undo"
  [33080]="image undo"
  [33081]="unchecked every selected path's fill region is the brush's middle already (a new path's): it changes nothing"
  [33082]="image undo"
  [33083]="image undo"
  [33084]="image undo"
  [33236]="image undo"
  [33239]="image undo"
  [33237]="palettes keep"
  [33241]="palettes keep"
  [33205]="dialog 全領域を塗る"
  # Journey 21.
  [33034]="image undo"
  [33036]="disabled every selected path is closed"
  [33030]="image undo"
  [33038]="disabled no open ends are selected"
  [33032]="image undo"
  [33107]="disabled the selected paths, the ellipse and the rectangle, are the top sub-layers already"
  [33108]="disabled the selected paths, the ellipse and the rectangle, are the top sub-layers already"
  [33109]="layers undo"
  [33110]="layers undo"
  [33209]="layers undo"
  # Selects the paths that cross the selected ones: the ellipse's other
  # points (no undo step). The items below work on that selection.
  [33207]="image keep"
  # Hides the rectangle and the ellipse; 隠しているパスを表示 shows them
  # again, their points selected as before.
  [33095]="image item:33097"
  # Hides the square, the path without selected points.
  [33142]="image undo"
  [33097]="disabled no path is hidden"
  # Drops the path selection: the last item that needs one.
  [33211]="image keep"
  # Undone, the sub-layer goes and the ellipse is the current path again,
  # drawn with its point marks (33211 took the selection's down before):
  # the canvas is not compared.
  [33224]="layers undo-layers"
  [33230]="layers undo"
)

discover=${TQ_MENU_DISCOVER:-0}

# The program with its two documents; doc is the layered one, ox, oy its
# image pixel (0, 0) on screen.
menu_walk_setup() {
  j_step "start the program and make two documents (the Window menu switches between them)"
  j_start_program
  j_wait_frame >/dev/null || j_fail "the frame did not come"
  j_new_document 1 alt+f n >/dev/null || j_fail "File > New made no document"
  document=$(j_new_document 2 alt+f n) || j_fail "File > New made no second document"
  doc=${document%% *}
  origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
  read -r ox oy <<<"$origin"
  j_step_done document

  # The layer panel's caption: "レイヤー：" and the current layer's name.
  layer_caption() { j_probe windows | grep -o '\[tequo2 class_Child[0-9]*\] "レイヤー[^"]*"' | head -1 | sed 's/^[^"]*//'; }

  j_step "a layer of each kind; a drawn layer on top, painted, the current one"
  add_layer() { # keys, label
    local before
    before=$(layer_caption)
    j_activate_frame
    j_key "$@"
    changed() { [ "$(layer_caption)" != "$before" ]; }
    j_until changed || j_fail "the layer was not added ($*)"
    j_log "added: $(layer_caption)"
  }
  add_layer alt+l t
  add_layer alt+l h
  add_layer alt+l n c
  add_layer alt+l n s
  add_layer alt+l a
  # The text layer chose the text tool: the brush paints.
  j_choose_tool 0 || j_fail "no mode bar"
  j_drag $((ox + 100)) $((oy + 120)) $((ox + 400)) $((oy + 380))
  j_move 1279 1023
  j_check "the stroke shows" j_pixel_becomes $((ox + 250)) $((oy + 250)) 0,0,0
  # The brush's outline stays where the stroke ended until the canvas is
  # painted again: a dialog over it (File > New, cancelled) clears it.
  j_key alt+f n
  dialog=$(j_probe wait-window - '新規作成' $((J_WAIT * 1000))) || j_fail "no new-image dialog"
  j_key Escape
  j_check "the dialog went" j_probe wait-gone - '新規作成' $((J_WAIT * 1000))
  j_step_done layers
}

# What the walk compares, one line each (j_state): the program's shown
# top-level windows (class and title), the documents (place and title),
# the active document's client area, the layer panel, the clipboard.
j_state() {
  local list x y w h panel
  list=$(j_probe state)
  grep -E '\[(tequo2[^]]*|TQApp[^]]*|TQMsgBox|#32770)\]' <<<"$list" | sed 's/^\([0-9]*\) [-0-9]* [-0-9]* [0-9]* [0-9]* /\1 /' |
    sort | sed 's/^/window /'
  grep '^  document ' <<<"$list" | sed 's/^  document [0-9]* /document /'
  if read -r _ x y w h < <(grep '^canvas ' <<<"$list"); then
    echo "image $(j_area_sum "$x" "$y" "$w" "$h")"
  fi
  panel=$(grep -F '] "レイヤー' <<<"$list" | head -1)
  if [ -n "$panel" ]; then
    read -r _ x y w h _ <<<"$panel"
    echo "layers $(j_area_sum "$x" "$y" "$w" "$h") $(sed 's/^[^"]*//; s/ disabled$//' <<<"$panel")"
  fi
  if read -r _ x y w h < <(grep '^toolbar ' <<<"$list"); then
    echo "toolbar $(j_area_sum "$x" "$y" "$w" "$h")"
  fi
  grep '^clipboard ' <<<"$list"
  # The brush settings and the colour window: what the Path menu's "get"
  # items set.
  local palettes=""
  for title in ブラシ設定 カラー; do
    if read -r _ x y w h _ < <(grep -F "] \"$title\"" <<<"$list" | head -1); then
      palettes+=" $(j_area_sum "$x" "$y" "$w" "$h")"
    fi
  done
  [ -z "$palettes" ] || echo "palettes$palettes"
}

# The part of the state a kind of change is seen in.
state_part() { # kind, state
  case $1 in
  windows) grep '^window ' <<<"$2" | grep -v '\[#32768\]' | sed 's/ "[^"]*"\( disabled\)\?$//' ;;
  documents) grep '^document ' <<<"$2" | wc -l ;;
  placement) grep '^document ' <<<"$2" ;;
  caption) grep '^layers ' <<<"$2" | cut -d' ' -f3- ;;
  *) grep "^$1 " <<<"$2" ;;
  esac
}

# The state, the pointer away and the program idle, once two reads agree.
j_settled_state() {
  local a b i
  j_move 1279 1023
  j_probe idle 10000 >/dev/null 2>&1 || true
  b=$(j_state)
  for i in $(seq 1 20); do
    sleep 0.3
    a=$b
    b=$(j_state)
    [ "$a" = "$b" ] && break
  done
  echo "$b"
}

# The keys that reach an item: Alt and the menu's mnemonic, Down to the
# place, Right into a nested pop-up and Down there.
j_menu_keys() { # key, path
  local key=$1 path=$2 part first=1 n
  keys=("alt+$key")
  IFS=. read -ra parts <<<"$path"
  for part in "${parts[@]}"; do
    [ $first = 1 ] || keys+=(Right)
    first=0
    for n in $(seq 1 "$part"); do keys+=(Down); done
  done
}

# The deepest open pop-up menu: the probe's line of the topmost menu
# window.
open_menu() { j_probe windows | grep -F '[#32768]' | head -1; }

# True when the highlighted item of the open menu is drawn grayed: the
# highlight bar holds no pixel of the highlight's text colour (the
# prefix's colours: white on blue, a grayed item gray on blue).
highlight='#3096FA'
highlight_text='#FFFFFF'
highlighted_item_grayed() {
  local line x y w h
  line=$(open_menu)
  [ -n "$line" ] || return 2
  read -r _ x y w h _ <<<"$line"
  j_area_save "$x" "$y" "$w" "$h" "$J_OUT/menu.png"
  local bar text
  bar=$(convert "$J_OUT/menu.png" -fill black +opaque "$highlight" -fill white -opaque "$highlight" -format '%@' info:)
  text=$(convert "$J_OUT/menu.png" -crop "$bar" +repage -fill black +opaque "$highlight_text" -fill white \
    -opaque "$highlight_text" -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "${text:-0}" = 0 ]
}

# The highlighted item drawn grayed, read again for a moment while it is
# not: Wine may draw the highlight's move a little after the key (under
# load), and an item not drawn yet must not read as enabled.
highlighted_item_grayed_settled() {
  local i
  for i in 1 2 3 4 5 6 7 8; do
    highlighted_item_grayed && return 0
    sleep 0.25
  done
  return 1
}

# Escape until no menu is open.
close_menus() {
  local i
  for i in 1 2 3 4; do
    [ -n "$(open_menu)" ] || return 0
    j_key Escape
    sleep 0.2
  done
  [ -z "$(open_menu)" ]
}

# Chooses the item: its keys, the screenshot of the open menu, Return.
# Answers "grayed" (the menu closed again, nothing chosen) or "chosen".
j_menu_choose() { # key, path, label
  j_activate_frame
  j_menu_keys "$1" "$2"
  j_key "${keys[@]}"
  sleep 0.3
  j_probe idle 10000 >/dev/null 2>&1 || true
  if { [ "${expect_grayed:-0}" = 1 ] && highlighted_item_grayed_settled; } || highlighted_item_grayed; then
    grayed=yes
  else
    grayed=no
  fi
  j_shot "$3-menu" >/dev/null
  j_key Return
}

# A state line of the kind that changed, or nothing.
changed_kinds() { # before, after
  local kind
  for kind in windows documents placement image layers toolbar clipboard palettes; do
    [ "$(state_part "$kind" "$1")" = "$(state_part "$kind" "$2")" ] || echo "$kind"
  done
}

# A window that takes the input from the frame (the frame disabled) and
# was not there before: its probe line. A tool window an item shows is a
# change of the shown windows instead. The Path menu's dialogs are modal to
# the document (the frame stays enabled), and no item of the path layer's
# pass shows a tool window: there any new window is the item's.
new_window() { # before
  local line list
  list=$(j_probe windows)
  grep -q '\[tequo2 class\] .* disabled$' <<<"$list" || [ "$path_phase" != 0 ] || return 1
  while read -r line; do
    [ -n "$line" ] || continue
    grep -q "^window ${line%% *} " <<<"$1" || { echo "$line"; return 0; }
  done < <(grep -E '\[(tequo2[^]]*|TQApp[^]]*|TQMsgBox|#32770)\]' <<<"$list" | grep -v ' disabled$')
  return 1
}

# Waits for the item's answer: a new window, or a change of state.
# Prints "window LINE" or "change KINDS"; false when nothing changed in
# the bound.
j_item_answer() { # before, seconds
  local i line after kinds
  for i in $(seq 1 $(($2 * 2))); do
    if line=$(new_window "$1"); then echo "window $line"; return 0; fi
    after=$(j_state)
    kinds=$(changed_kinds "$1" "$after" | tr '\n' ' ')
    if [ -n "$kinds" ]; then
      # Let it settle: a change may come in parts.
      after=$(j_settled_state)
      if line=$(new_window "$1"); then echo "window $line"; return 0; fi
      kinds=$(changed_kinds "$1" "$after" | tr '\n' ' ')
      # A passing change (a menu's own repaint) is no answer.
      if [ -n "$kinds" ]; then echo "change $kinds"; return 0; fi
    fi
    sleep 0.5
  done
  return 1
}

# A button of a window by one of the texts, clicked; false when it has none.
click_button_of() { # hwnd, text...
  local hwnd=$1 button text
  shift
  for text in "$@"; do
    if button=$(j_probe child "$hwnd" Button "$text"); then
      j_click_found "$button"
      return 0
    fi
  done
  return 1
}

# Takes back a window the item showed: a message by its cancel, no or OK
# button, anything else by Escape.
dismiss_window() { # probe line with class
  local hwnd=${1%% *}
  if grep -qF '[TQMsgBox]' <<<"$1"; then
    click_button_of "$hwnd" 'キャンセル' '閉じるのを止める' 'いいえ' OK || return 1
  else
    j_key Escape
  fi
  j_until j_probe wait-gone - "$(sed 's/.*\] "\(.*\)"$/\1/; s/ disabled$//' <<<"$1")" 1000 >/dev/null
}

# Edit > Undo: the Edit menu's first item.
undo() { j_activate_frame; j_key alt+e Return; }

# Closes the documents that are not in the list, discarding them.
close_new_documents() { # documents before (probe lines)
  local d box
  while read -r d _; do
    [ -n "$d" ] || continue
    grep -q "^$d " <<<"$1" && continue
    j_click_close_box "$d" || return 1
    if box=$(j_probe wait-window TQMsgBox '保存の確認' 3000); then
      click_button_of "${box%% *}" '保存しないで閉じる' || return 1
    fi
  done <<<"$(j_probe documents)"
  j_probe wait-documents "$(grep -c . <<<"$1")" $((J_WAIT * 1000))
}

alive() { j_probe has-process tequo2_free.exe && j_frame_takes_input; }

# The parts the walk requires to come back after a restore (the tool bar's
# undo and redo buttons follow the history, which grows).
same_parts() { # before, after, [parts]
  local kind
  for kind in ${3:-windows documents image layers}; do
    [ "$(state_part "$kind" "$1")" = "$(state_part "$kind" "$2")" ] || { j_log "  differs: $kind"; return 1; }
  done
}

declare -A menu_names=([f]=ファイル [e]=編集 [i]=イメージ [l]=レイヤー [s]=選択 [t]=フィルタ [p]=パス [v]=表示 [w]=ウィンドウ
  [h]=ヘルプ)
summary=()
faults=()
fault() { # id caption what
  faults+=("$1 $2: $3")
  j_log "FAULT: $1 $2: $3"
}

walk_item() { # key path id caption
  local key=$1 path=$2 id=$3 caption=$4 spec kind arg label answer what before after docs_before
  spec=${expect[$id]:-}
  if [ "$key" = p ]; then
    if [ "$path_phase" != 0 ]; then spec=$(path_spec "$id"); else spec="disabled $path_reason"; fi
  fi
  [ -n "$spec" ] || { [ "$discover" = 1 ] && spec="discover -"; } || j_fail "item $id $caption has no line in the table"
  kind=${spec%% *}
  arg=${spec#* }
  label="$id"
  if [ "$kind" = unchecked ] && [ "$discover" != 1 ]; then
    summary+=("$id ${menu_names[$key]} > $caption: not chosen ($arg)")
    return 0
  fi
  j_step "${menu_names[$key]} > $caption ($id): $spec"
  # The state after the item before is this one's state before.
  if [ -n "$last_state" ]; then before=$last_state; else before=$(j_settled_state); fi
  docs_before=$(j_probe documents)
  if [ "$kind" = selection ] || [ "$kind" = selects ] || [ "$kind" = opacity-selection ]; then
    walk_selection_item "$key" "$path" "$id" "$caption" "$kind" "$arg" "$before"
    return 0
  fi
  expect_grayed=$([ "$kind" = disabled ] && echo 1 || echo 0)
  j_menu_choose "$key" "$path" "$label"
  expect_grayed=0
  if [ "$kind" = invisible ] && [ "$discover" != 1 ]; then
    [ "$grayed" = no ] || fault "$id" "$caption" "the table says it changes $arg, it is drawn grayed"
    after=$(j_settled_state)
    same_parts "$before" "$after" || fault "$id" "$caption" "the table says it changes only $arg, what shows changed"
    undo
    after=$(j_settled_state)
    same_parts "$before" "$after" || fault "$id" "$caption" "Edit > Undo changed what shows: the item recorded no step"
    summary+=("$id ${menu_names[$key]} > $caption: changed $arg only, undone")
    j_check "the program still runs and takes input" alive
    last_state=$after
    return 0
  fi
  if [ "$kind" = disabled ] && [ "$discover" != 1 ]; then
    [ "$grayed" = yes ] || fault "$id" "$caption" "the table says disabled ($arg), it is drawn enabled"
    sleep 0.5
    close_menus
    after=$(j_settled_state)
    same_parts "$before" "$after" || fault "$id" "$caption" "disabled, yet something changed"
    summary+=("$id ${menu_names[$key]} > $caption: disabled ($arg)")
    last_state=$after
    return 0
  fi
  if ! answer=$(j_item_answer "$before" $([ "$discover" = 1 ] && echo 3 || echo 8)); then
    close_menus
    if [ "$grayed" = yes ]; then
      summary+=("$id ${menu_names[$key]} > $caption: drawn grayed, nothing happened")
      [ "$discover" = 1 ] || fault "$id" "$caption" "the table says $spec, it is disabled"
    else
      summary+=("$id ${menu_names[$key]} > $caption: ENABLED AND DID NOTHING")
      fault "$id" "$caption" "enabled and does nothing"
    fi
    j_check "the program still runs and takes input" alive
    last_state=
    return 0
  fi
  what=${answer%% *}
  j_log "  answer: $answer (drawn grayed: $grayed)"
  case $kind in
  dialog)
    [ "$what" = window ] && [[ "$(sed 's/.*\] "\(.*\)"$/\1/; s/ disabled$//' <<<"${answer#window }")" == $arg ]] ||
      fault "$id" "$caption" "no dialog $arg but: $answer"
    ;;
  message)
    [ "$what" = window ] && grep -qF '[TQMsgBox]' <<<"$answer" &&
      { grep -qF "\"$arg\"" <<<"$answer" || j_probe texts "$(cut -d' ' -f2 <<<"$answer")" | grep -q "^$arg"; } ||
      fault "$id" "$caption" "no message $arg but: $answer"
    ;;
  image | layers | windows | toolbar | clipboard | documents | placement | palettes)
    [ "$what" = change ] && grep -qw "$kind" <<<"$answer" || fault "$id" "$caption" "no change of $kind but: $answer"
    ;;
  esac
  summary+=("$id ${menu_names[$key]} > $caption: $answer")
  j_shot "$label-answer" >/dev/null
  # Take it back.
  local restore=${arg%% *}
  if [ "$what" = window ]; then
    dismiss_window "${answer#window }" || j_fail "the window of $caption could not be dismissed"
    restore=none
  elif [ "$kind" = discover ]; then
    case $answer in
    *documents*) restore=close ;;
    *windows*) restore=again ;;
    *image* | *layers*) restore=undo ;;
    *) restore=keep ;;
    esac
  fi
  case $restore in
  undo | undo-layers | undo-image) undo ;;
  undo+brush) undo; j_choose_tool 0 ;;
  again) j_menu_choose "$key" "$path" "$label-again" ;;
  item:*) local other=${restore#item:} line
    line=$(python3 "$TQ_ROOT/tests/journeys/menu_items.py" "$TQ_ROOT/resources/tequo2.rc" IDR_MENU_DOCUMENT | awk -v id="$other" '$3 == id')
    j_menu_choose "${line%% *}" "$(cut -d' ' -f2 <<<"$line")" "$label-back" ;;
  close) close_new_documents "$docs_before" || j_fail "the documents $caption made could not be closed" ;;
  tool:*) j_choose_tool "${restore#tool:}" || j_fail "no mode bar" ;;
  esac
  after=$(j_settled_state)
  local parts="windows documents image layers"
  [ "$restore" != undo-layers ] || parts="windows documents layers"
  [ "$restore" != undo-image ] || parts="windows documents image caption"
  [ "${restore%%:*}" != tool ] || parts="windows documents layers"
  if [ "$restore" != keep ] && ! same_parts "$before" "$after" "$parts"; then
    [ "$discover" = 1 ] && j_log "  NOT BACK after $restore" || fault "$id" "$caption" "the state did not come back ($restore)"
  fi
  j_check "the program still runs and takes input" alive
  last_state=$after
}
last_state=

# Select > All and Select > Deselect (the Select menu's first and sixth
# items).
select_all() { j_activate_frame; j_key alt+s Return; sleep 0.5; }
# Select > レイヤーの不透明度で選択 (the Select menu's seventh item).
select_by_opacity() { j_activate_frame; j_key alt+s Down Down Down Down Down Down Return; sleep 0.5; }
deselect() { j_activate_frame; j_key alt+s Down Down Down Down Down Return; sleep 0.5; }

# An item that makes a selection or needs one (the selection's outline
# moves, so the canvas is compared only once no selection is left).
walk_selection_item() { # key path id caption kind what before
  local key=$1 path=$2 id=$3 caption=$4 kind=$5 what=$6 before=$7 after line title
  if [ "$kind" = selection ]; then select_all; fi
  if [ "$kind" = opacity-selection ]; then select_by_opacity; fi
  j_menu_choose "$key" "$path" "$id"
  [ "$grayed" = no ] || fault "$id" "$caption" "drawn grayed"
  case $kind:${what%% *} in
  selects:*)
    image_moves() { [ "$(state_part image "$(j_state)")" != "$(state_part image "$before")" ]; }
    j_until image_moves || fault "$id" "$caption" "no selection shows"
    summary+=("$id ${menu_names[$key]} > $caption: a selection shows")
    ;;
  selection:dialog)
    title=${what#dialog }
    if line=$(j_probe wait-window - "$title" 15000); then
      summary+=("$id ${menu_names[$key]} > $caption: dialog \"$(j_probe texts "${line%% *}" | head -1)\"")
      j_shot "$id-answer" >/dev/null
      j_key Escape
      j_probe wait-gone - "$(j_probe texts "${line%% *}" | head -1)" $((J_WAIT * 1000)) >/dev/null ||
        j_fail "the dialog of $caption did not go"
    else
      fault "$id" "$caption" "no dialog $title"
    fi
    ;;
  selection:unselects)
    back() { same_parts "$before" "$(j_state)" 2>/dev/null; }
    if j_until back; then
      summary+=("$id ${menu_names[$key]} > $caption: the selection went")
    else
      fault "$id" "$caption" "the selection stayed"
    fi
    ;;
  selection:layers | opacity-selection:layers)
    layers_change() { [ "$(state_part layers "$(j_state)")" != "$(state_part layers "$before")" ]; }
    if j_until layers_change; then
      summary+=("$id ${menu_names[$key]} > $caption: the layers changed")
      j_shot "$id-answer" >/dev/null
      undo
    else
      fault "$id" "$caption" "the layers did not change"
    fi
    ;;
  esac
  deselect
  after=$(j_settled_state)
  same_parts "$before" "$after" || fault "$id" "$caption" "the state did not come back"
  j_check "the program still runs and takes input" alive
  last_state=$after
}

# The items of a menu that are all disabled on this document, checked in
# one pass through the open menu: from each item to the next with Left out
# of a nested pop-up, Down, and Right into one; each must be drawn grayed.
walk_grayed() { # key, reason, items ("KEY PATH ID CAPTION" lines)
  local prev=0 path id caption c i before after
  local -a P N moves
  j_step "${menu_names[$1]}: every item drawn grayed ($2)"
  before=$(j_settled_state)
  j_activate_frame
  j_key "alt+$1"
  sleep 0.3
  while read -r _ path id caption; do
    [ -n "$path" ] || continue
    IFS=. read -ra P <<<"$prev"
    IFS=. read -ra N <<<"$path"
    c=0
    while [ $c -lt ${#P[@]} ] && [ $c -lt ${#N[@]} ] && [ "${P[$c]}" = "${N[$c]}" ]; do c=$((c + 1)); done
    moves=()
    if [ $c -lt ${#N[@]} ]; then
      for ((i = c + 1; i < ${#P[@]}; i++)); do moves+=(Left); done
      for ((i = ${P[$c]:-0}; i < ${N[$c]}; i++)); do moves+=(Down); done
      for ((i = c + 1; i < ${#N[@]}; i++)); do
        moves+=(Right)
        for ((k = 0; k < ${N[$i]}; k++)); do moves+=(Down); done
      done
    fi
    [ ${#moves[@]} -eq 0 ] || j_key "${moves[@]}"
    sleep 0.2
    j_probe idle 5000 >/dev/null 2>&1 || true
    if highlighted_item_grayed_settled; then
      summary+=("$id ${menu_names[$1]} > $caption: disabled ($2)")
    else
      fault "$id" "$caption" "the table says disabled ($2), it is drawn enabled"
      j_shot "$id-enabled" >/dev/null
    fi
    prev=$path
  done <<<"$3"
  j_shot "${menu_names[$1]}-grayed" >/dev/null
  close_menus
  after=$(j_settled_state)
  same_parts "$before" "$after" || fault "${menu_names[$1]}" "-" "walking the menu changed the state"
  j_check "the program still runs and takes input" alive
  last_state=$after
}

# The line of the path pass's table for an item: the path layer's table
# in the point-editing passes (P1, P2), the selection's in the selection
# passes (S1 to S3).
path_spec() { # id
  if [ "$path_phase" = 2 ]; then echo "${selection_expect[$1]:-}"; else echo "${path_expect[$1]:-}"; fi
}

# The Path menu on a path layer: a third document with a path layer, a
# rectangle and an ellipse overlapping on it (the ellipse drawn last, the
# current path), the free line tool chosen. The items the table marks
# disabled are checked in one pass, the others chosen one by one. The
# selection passes (S1 to S3) draw a small square apart first and end with
# the rectangle selection tool (the path selection's mode) dragged over
# the rectangle and the ellipse's upper left: every point of the rectangle
# selected, the ellipse's top and left ones, none of the square's.
path_phase=0
walk_path_layer() { # the Path menu's items ("KEY PATH ID CAPTION" lines), pass (P1, P2, S1, S2 or S3)
  local line key path id caption grayed_items="" spec
  j_step "a third document: a path layer with a rectangle and an ellipse that overlap, the free line tool"
  document=$(j_new_document 3 alt+f n) || j_fail "File > New made no third document"
  doc=${document%% *}
  origin=$(j_image_origin "$doc" 512x512) || j_fail "the third document shows no 512 x 512 image"
  read -r ox oy <<<"$origin"
  add_layer alt+l h
  j_choose_tool 2 || j_fail "no mode bar"
  if [ "${2:0:1}" = S ]; then
    local empty
    empty=$(j_settled_state)
    j_drag $((ox + 20)) $((oy + 440)) $((ox + 80)) $((oy + 495))
    j_move 1279 1023
    square_shows() { [ "$(state_part image "$(j_state)")" != "$(state_part image "$empty")" ]; }
    j_check "the square shows" j_until square_shows
  fi
  j_drag $((ox + 100)) $((oy + 100)) $((ox + 300)) $((oy + 260))
  j_choose_tool 6 || j_fail "no mode bar"
  j_drag $((ox + 220)) $((oy + 180)) $((ox + 420)) $((oy + 380))
  j_move 1279 1023
  j_check "the ellipse shows" j_pixel_becomes $((ox + 420)) $((oy + 280)) 0,0,0
  j_choose_tool 0 || j_fail "no mode bar"
  # Another drawing colour (from the colour window's picker) and another
  # brush (the list's fourth), so that applying them to the path or taking
  # them from it changes something.
  j_pick_colour 70 40 >/dev/null || j_fail "no colour window"
  local brushes
  brushes=$(j_tool_window ブラシリスト) || j_fail "no brush list"
  read -r _ bx by _ <<<"$brushes"
  j_click $((bx + 152)) $((by + 87))
  j_move 1279 1023
  j_activate_frame
  # The ellipse filled with the background colour (Path > 塗りつぶし >
  # 背景色), so that the fill's kinds and regions change what shows.
  local before fill
  before=$(j_settled_state)
  fill=$(python3 "$TQ_ROOT/tests/journeys/menu_items.py" "$TQ_ROOT/resources/tequo2.rc" IDR_MENU_DOCUMENT | awk '$3 == 33063')
  [ -n "$fill" ] || j_fail "no item 33063 in the Path menu"
  j_menu_choose p "$(cut -d' ' -f2 <<<"$fill")" fill-setup
  fill_shows() { [ "$(state_part image "$(j_state)")" != "$(state_part image "$before")" ]; }
  j_check "the ellipse's fill shows" j_until fill_shows
  # P2's fills take the background colour: the path's own (色 > 背景色に
  # 設定, a P1 item), so that 背景色 and タイル(背景色) change what shows.
  if [ "$2" = P2 ] || [ "$2" = S2 ]; then
    fill=$(python3 "$TQ_ROOT/tests/journeys/menu_items.py" "$TQ_ROOT/resources/tequo2.rc" IDR_MENU_DOCUMENT | awk '$3 == 33131')
    [ -n "$fill" ] || j_fail "no item 33131 in the Path menu"
    before=$(j_settled_state)
    j_menu_choose p "$(cut -d' ' -f2 <<<"$fill")" colour-setup
    colour_taken() { [ "$(state_part palettes "$(j_state)")" != "$(state_part palettes "$before")" ]; }
    j_check "the background colour is the path's" j_until colour_taken
  fi
  path_phase=1
  if [ "${2:0:1}" = S ]; then
    j_step_done path-document
    j_step "the rectangle selection tool dragged over the rectangle and the ellipse's upper left: their points there selected"
    before=$(j_settled_state)
    j_choose_tool 15 || j_fail "no mode bar"
    j_drag $((ox + 60)) $((oy + 60)) $((ox + 340)) $((oy + 300))
    j_move 1279 1023
    j_check "the selected points show" j_until fill_shows
    j_activate_frame
    path_phase=2
  fi
  j_step_done path-document
  last_state=
  while read -r key path id caption; do
    [ -n "$key" ] || continue
    spec=$(path_spec "$id")
    [ -n "$spec" ] || [ "$discover" = 1 ] || j_fail "Path item $id $caption has no line in the path layer's table"
    if [ "${spec%% *}" = disabled ] && [ "$discover" != 1 ]; then
      grayed_items+="$key $path $id $caption"$'\n'
    fi
  done <<<"$1"
  if [ -n "$grayed_items" ]; then walk_grayed p "on the path layer: see the table" "$grayed_items"; fi
  while read -r key path id caption; do
    [ -n "$key" ] || continue
    # TQ_MENU_IDS, when set, limits the walk to the ids it lists.
    [ -z "${TQ_MENU_IDS:-}" ] || grep -qw "$id" <<<"$TQ_MENU_IDS" || continue
    spec=$(path_spec "$id")
    spec=${spec:-discover}
    [ "${spec%% *}" = disabled ] && [ "$discover" != 1 ] && continue
    walk_item "$key" "$path" "$id" "$caption"
  done <<<"$1"
  path_phase=0
}

# Walks the items of the menus given (their mnemonics), then quits.
menu_walk_run() { # menu keys (TQ_MENU_ONLY, when set, in their place)
  local items key path id caption line
  items=$(python3 "$TQ_ROOT/tests/journeys/menu_items.py" "$TQ_ROOT/resources/tequo2.rc" IDR_MENU_DOCUMENT) ||
    j_fail "the menus could not be read"
  while read -r key path id caption; do
    grep -qw "$key" <<<"${TQ_MENU_ONLY:-$1}" || continue
    if [ "$key" = p ] && [ "$discover" != 1 ]; then continue; fi
    walk_item "$key" "$path" "$id" "$caption"
  done <<<"$items"
  if grep -qw p <<<"${TQ_MENU_ONLY:-$1}" && [ "$discover" != 1 ]; then walk_grayed p "$path_reason" "$(grep '^p ' <<<"$items")"; fi
  # The path layer's pass in two parts (each journey well inside its time):
  # P1 the items of the Path menu's first six places, P2 the rest.
  local path_items
  path_items=$(grep '^p ' <<<"$items")
  if grep -qw P1 <<<"${TQ_MENU_ONLY:-$1}"; then walk_path_layer "$(awk '{ split($2, a, "."); if (a[1] <= 5) print }' <<<"$path_items")" P1; fi
  if grep -qw P2 <<<"${TQ_MENU_ONLY:-$1}"; then walk_path_layer "$(awk '{ split($2, a, "."); if (a[1] > 5) print }' <<<"$path_items")" P2; fi
  # The path selection's mode in three parts: S1 the first six places, S2
  # the direction points, segments and fills, S3 the rest.
  if grep -qw S1 <<<"${TQ_MENU_ONLY:-$1}"; then walk_path_layer "$(awk '{ split($2, a, "."); if (a[1] <= 5) print }' <<<"$path_items")" S1; fi
  if grep -qw S2 <<<"${TQ_MENU_ONLY:-$1}"; then walk_path_layer "$(awk '{ split($2, a, "."); if (a[1] > 5 && a[1] <= 8) print }' <<<"$path_items")" S2; fi
  if grep -qw S3 <<<"${TQ_MENU_ONLY:-$1}"; then walk_path_layer "$(awk '{ split($2, a, "."); if (a[1] > 8) print }' <<<"$path_items")" S3; fi
  j_log "the items and what they did:"
  for line in "${summary[@]}"; do j_log "  $line"; done
  if [ "${#faults[@]}" -gt 0 ]; then
    for line in "${faults[@]}"; do j_log "  FAULT $line"; done
    [ "$discover" = 1 ] || j_fail "${#faults[@]} items failed"
  fi
  j_quit_discarding
}
