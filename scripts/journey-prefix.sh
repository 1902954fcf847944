#!/usr/bin/env bash
# The journeys' Wine prefixes.
#   journey-prefix.sh template       makes the template once (or again when
#                                    its settings changed)
#   journey-prefix.sh fresh DEST     a fresh prefix in DEST from the template
#
# The template is the project's prefix (scripts/wine-env.sh: crashes fail,
# virtual desktop, real user folders, the Wine fonts) plus what a journey
# starts the program with: the user agreement accepted and the tablet off
# (the program's per-user values "LicenseAccepted" = 1 and "Tablet" = 0).
# A fresh prefix shares the template's program files by hard links (Wine
# only reads them) and has its own copy of everything else (registry, ini
# files, user folders), so a journey never changes the template: 1 s and a
# few megabytes instead of a new boot of 10 s and 700 MB.
set -euo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
template=${TQ_JOURNEY_TEMPLATE:-$TQ_ROOT/build/wine/journey-template}
# Bump when the settings below change.
journey_settings_version=1

make_template() {
  local work="$template.work"
  mkdir -p "$work"
  exec 8>"$work/lock"
  flock 8
  local stamp="$template/.tq-journey-version"
  local want
  want="$(TQ_WINE_DIR=$work bash -c 'source "$0"; echo $TQ_PREFIX_VERSION' "$TQ_ROOT/scripts/wine-env.sh").$journey_settings_version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then return 0; fi
  rm -rf "$template"
  (
    export TQ_WINE_DIR="$work" TQ_WINEPREFIX="$template"
    source "$TQ_ROOT/scripts/wine-env.sh"
    tq_prepare_prefix >&2
    cat >"$work/journey.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\vomel\tequo2]
"LicenseAccepted"=dword:00000001
"Tablet"=dword:00000000
REG
    tq_wine regedit /S "Z:${work//\//\\}\\journey.reg" </dev/null >/dev/null 2>&1
    tq_wineserver -w
  )
  grep -q '"LicenseAccepted"=dword:00000001' "$template/user.reg" || {
    echo "the template prefix lacks the program's settings" >&2
    return 1
  }
  echo "$want" >"$stamp"
}

fresh_prefix() {
  local dest=$1
  make_template
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  cp -al "$template" "$dest"
  rm -f "$dest/.tq-journey-version"
  # Everything but the program files becomes the prefix's own copy.
  find "$dest" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
      -o -iname '*.ocx' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.tlb' -o -iname '*.ax' \
      -o -iname '*.ds' -o -iname '*.com' -o -iname '*.msstyles' \) -print0 |
    while IFS= read -r -d '' f; do
      cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f"
    done
}

case "${1:-}" in
  template) make_template ;;
  fresh) fresh_prefix "${2:?destination}" ;;
  *) echo "usage: $0 template | fresh DEST" >&2; exit 2 ;;
esac
