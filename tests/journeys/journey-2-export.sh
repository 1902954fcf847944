#!/usr/bin/env bash
# Journey 2: a document painted opaque (the bucket over its whole layer,
# two brush strokes in colours picked in the colour palette) exported
# through File > Save As as PNG, BMP, JPEG and GIF. Each format's options
# dialog of the codec plug-in shows (a screenshot each); the PNG takes the
# 24-bit choice made in its dialog, the others their defaults. The files
# are read back outside the program (ImageMagick) and compared with the
# composite the document showed before: PNG and BMP pixel for pixel
# (within 2 of 255 a channel), JPEG and GIF by size and a loose tolerance.
# Then the document closes without a question (it was saved) and File >
# Quit ends with exit code 0.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

j_step "start the program"
j_start_program
frame=$(j_wait_frame) || j_fail "the frame did not come"
j_log "frame $frame"
# The plug-ins are loaded before the frame shows.
loaded=no
for _ in $(seq 1 20); do
  if j_probe has-module tequo2_free.exe codecpack.dll; then loaded=yes; break; fi
  sleep 0.5
done
[ "$loaded" = yes ] || journey_skip "the program loads no codec plug-in (no plug-in host yet)"
j_step_done frame

j_step "File > New"
document=$(j_new_document 1 alt+f n) || j_fail "File > New made no document"
doc=${document%% *}
origin=$(j_image_origin "$doc" 512x512) || j_fail "the document shows no 512 x 512 image"
read -r ox oy <<<"$origin"
j_log "image pixel (0, 0) at screen ($ox, $oy)"
j_step_done new-document

j_step "the bucket fills the whole layer"
j_choose_tool 12 || j_fail "no mode bar"
fill=$(j_pick_colour 70 40) || j_fail "no colour palette"
j_log "the fill colour is $fill"
j_click $((ox + 256)) $((oy + 256))
j_move 1279 1023
for point in "3 3" "508 3" "3 508" "508 508" "256 256"; do
  read -r px py <<<"$point"
  j_check "($px, $py) is filled" j_pixel_becomes $((ox + px)) $((oy + py)) "$fill"
done
j_step_done filled

j_step "two strokes with the brush in two more colours"
j_choose_tool 0 || j_fail "no mode bar"
strokes=("60 80 450 120 255 100" "120 440 400 200 260 320")
picks=("150 30" "110 70")
for n in 0 1; do
  read -r cx cy <<<"${picks[$n]}"
  ink=$(j_pick_colour "$cx" "$cy") || j_fail "no colour palette"
  read -r x0 y0 x1 y1 mx my <<<"${strokes[$n]}"
  j_drag $((ox + x0)) $((oy + y0)) $((ox + x1)) $((oy + y1))
  j_move 1279 1023
  j_check "stroke $((n + 1)) shows in $ink" j_pixel_becomes $((ox + mx)) $((oy + my)) "$ink"
done
j_step_done strokes

j_step "the composite as the document shows it at 100 %"
j_until j_canvas_image "$doc" 512x512 >/dev/null
j_area_save "$ox" "$oy" 512 512 "$J_OUT/composite.png"
j_step_done composite

# The normalised root mean square difference of two images (0..1).
j_rmse() { # file file
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
same_image() { [ "$(j_image_differences "$J_OUT/composite.png" "$1" 1)" = 0 ]; }

# An exported file read back: a 512 x 512 image of the format, equal to the
# composite ("exact": within 2 of 255 a channel) or within an RMSE bound.
j_check_export() { # file, format, exact | bound
  local file=$1 format=$2 error
  # ImageMagick names a version 3 BMP "BMP3".
  local seen
  seen=$(identify -format '%m %wx%h' "$file" | sed 's/^BMP3 /BMP /')
  j_check "the file is a 512 x 512 $format" test "$seen" = "$format 512x512"
  if [ "$3" = exact ]; then
    j_log "$format pixels differing at all from the composite: $(j_image_differences "$J_OUT/composite.png" "$file" 0)"
    j_check "the $format equals the composite (within 2 of 255 a channel)" same_image "$file"
  else
    error=$(j_rmse "$J_OUT/composite.png" "$file")
    j_log "$format RMSE against the composite: $error"
    j_check "the $format stays near the composite (RMSE below $3)" below "$error" "$3"
  fi
}

png=$J_FILES/export.png
j_export "$png" 'PNGで保存' png 'フルカラー(24bit)'
j_check_export "$png" PNG exact
j_check "the 24-bit PNG has no alpha channel" test "$(identify -format '%A' "$png")" != True

bmp=$J_FILES/export.bmp
j_export "$bmp" 'ビットマップで保存' bmp
j_check_export "$bmp" BMP exact

jpeg=$J_FILES/export.jpg
j_export "$jpeg" 'JPEGで保存' jpeg
j_check_export "$jpeg" JPEG 0.04

gif=$J_FILES/export.gif
j_export "$gif" 'GIFで保存' gif
j_check_export "$gif" GIF 0.05

j_close_saved_document closed

j_quit_program
