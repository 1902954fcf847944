#!/usr/bin/env bash
# Journey 7: images made outside the program (a PNG and two BMPs written
# byte by byte by tests/journeys/outside_images.py, a JPEG by ImageMagick)
# opened through File > Open. Each shows as the independent reader reads
# it (ImageMagick; the JPEG within a few steps, decoders differ), takes a
# brush stroke, and is exported through File > Save As as a 24-bit PNG;
# the export, read back outside the program, equals the composite the
# document showed. Each document then closes without a question (it was
# saved) and File > Quit ends with exit code 0.
source "$TQ_ROOT/scripts/journey-lib.sh"
journey_begin

images="python3 $TQ_ROOT/tests/journeys/outside_images.py"

j_step "images made outside the program"
# Odd widths: the BMP rows carry padding.
$images png "$J_FILES/outside.png" 192 144 || j_fail "the PNG could not be made"
$images bmp "$J_FILES/outside24.bmp" 181 133 24 || j_fail "the 24-bit BMP could not be made"
$images bmp "$J_FILES/outside8.bmp" 150 110 8 || j_fail "the 8-bit BMP could not be made"
$images rgb 176 128 | convert -size 176x128 -depth 8 rgb:- -quality 92 -sampling-factor 1x1 "$J_FILES/outside.jpg" ||
  j_fail "the JPEG could not be made"
for file in outside.png outside24.bmp outside8.bmp outside.jpg; do
  j_log "$file: $(identify -format '%m %wx%h %[bit-depth] bits, %k colours' "$J_FILES/$file" 2>&1)"
done

j_start_with_plugins codecpack.dll

# The file's pixels as ImageMagick reads them, against what the document
# shows: the largest channel difference at most the bound.
shows_file() { # file, size, bound, label
  local w=${2%x*} h=${2#*x} seen worst count
  convert "$1" -depth 8 "rgb:$J_OUT/$4-read.rgb" || return 1
  j_image_rgb "$2" "$J_OUT/$4-shown.rgb"
  seen=$($images compare "$w" "$h" "$J_OUT/$4-read.rgb" "$J_OUT/$4-shown.rgb") || return 1
  read -r worst count <<<"$seen"
  j_log "$4: $count pixels differ from the file, by at most $worst"
  [ "$worst" -le "$3" ]
}

# The export read back by ImageMagick against the composite kept before:
# equal within one step of 255 a channel.
export_equals() { # file, label
  local seen worst count
  convert "$1" -depth 8 "rgb:$J_OUT/$2-export.rgb" || return 1
  seen=$($images compare "$w" "$h" "$J_OUT/$2-composite.rgb" "$J_OUT/$2-export.rgb") || return 1
  read -r worst count <<<"$seen"
  j_log "$2 export: $count pixels differ from the composite, by at most $worst"
  [ "$worst" -le 1 ]
}

# One outside image: opened, compared, painted on, exported, compared.
journey_image() { # file, size, bound on opening, label
  local file=$1 size=$2 label=$4 w=${2%x*} h=${2#*x}
  j_step "File > Open $(basename "$file")"
  j_open_file "$file" "$size"
  j_check "it shows as ImageMagick reads it (within $3 of 255 a channel)" shows_file "$file" "$size" "$3" "$label"
  j_step_done "$label-opened"

  j_step "a brush stroke across it"
  j_activate_frame
  j_drag $((ox + w / 8)) $((oy + h / 3)) $((ox + w * 7 / 8)) $((oy + h * 2 / 3))
  j_move 1279 1023
  j_check "the stroke shows (black, the drawing colour)" j_pixel_becomes $((ox + w / 2)) $((oy + h / 2)) 0,0,0
  j_check "the document is marked modified" j_wait wait-modified "$doc" 1
  j_image_rgb "$size" "$J_OUT/$label-composite.rgb"
  convert -size "$size" -depth 8 "rgb:$J_OUT/$label-composite.rgb" "$J_OUT/$label-composite.png"
  j_check "the stroke changed the image" test "$(cmp -s "$J_OUT/$label-read.rgb" "$J_OUT/$label-composite.rgb"; echo $?)" = 1
  j_step_done "$label-painted"

  local export=$J_FILES/$label-export.png
  j_export "$export" 'PNGで保存' "$label-png" 'フルカラー(24bit)'
  j_check "the export is a $size PNG" test "$(identify -format '%m %wx%h' "$export")" = "PNG $size"
  j_check "the export equals the composite the document showed" export_equals "$export" "$label"
  j_close_saved_document "$label-closed"
}

journey_image "$J_FILES/outside.png" 192x144 0 png
journey_image "$J_FILES/outside24.bmp" 181x133 0 bmp24
journey_image "$J_FILES/outside8.bmp" 150x110 0 bmp8
journey_image "$J_FILES/outside.jpg" 176x128 4 jpeg

j_quit_program
