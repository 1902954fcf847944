# Sourced by scripts/test.sh and scripts/run.sh: the private Wine prefix and
# the display session (Xvfb, the Wine server, the virtual desktop) that
# Windows executables run in. Nothing here touches $HOME/.wine or $HOME.

TQ_ROOT=${TQ_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
TQ_WINE_DIR=${TQ_WINE_DIR:-$TQ_ROOT/build/wine}
export TQ_WINEPREFIX=${TQ_WINEPREFIX:-$TQ_WINE_DIR/prefix}
# Bump when the prefix settings below change, so old prefixes are rebuilt.
TQ_PREFIX_VERSION=3

tq_wine() {
  WINEPREFIX="$TQ_WINEPREFIX" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 /usr/lib/wine/wine64 "$@"
}

tq_wineserver() {
  WINEPREFIX="$TQ_WINEPREFIX" /usr/lib/wine/wineserver "$@"
}

# Creates the prefix once: crashes fail instead of waiting on a debugger,
# a virtual desktop stands in for a window manager, user folders are real
# folders inside the prefix, and the Wine fonts are linked in.
tq_prepare_prefix() {
  local stamp="$TQ_WINEPREFIX/.tq-prefix-version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$TQ_PREFIX_VERSION" ]; then
    return 0
  fi
  echo "preparing the Wine prefix in $TQ_WINEPREFIX"
  tq_wineserver -k >/dev/null 2>&1 || true
  rm -rf "$TQ_WINEPREFIX"
  mkdir -p "$TQ_WINEPREFIX"
  tq_wine wineboot -u </dev/null >/dev/null 2>&1
  tq_wineserver -w
  local reg="$TQ_WINE_DIR/settings.reg"
  cat >"$reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
"Auto"="0"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1280x1024"
REG
  tq_wine regedit /S "Z:${reg//\//\\}" </dev/null >/dev/null 2>&1
  tq_wineserver -w
  local users="$TQ_WINEPREFIX/drive_c/users"
  local u
  for u in "$users"/*; do
    [ -d "$u" ] || continue
    local d
    for d in Desktop Documents Downloads Music Pictures Videos Templates; do
      if [ -L "$u/$d" ]; then rm -f "$u/$d"; mkdir -p "$u/$d"; fi
    done
  done
  mkdir -p "$TQ_WINEPREFIX/drive_c/windows/Fonts"
  ln -sf /usr/share/wine/fonts/* "$TQ_WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  echo "$TQ_PREFIX_VERSION" >"$stamp"
}

# Starts Xvfb on a free display, the Wine server and the virtual desktop.
# Their standard streams are detached so that they never hold ctest's pipes.
tq_start_session() {
  mkdir -p "$TQ_WINE_DIR/fb"
  local dfile="$TQ_WINE_DIR/display"
  rm -f "$dfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fbdir "$TQ_WINE_DIR/fb" \
    3>"$dfile" </dev/null >/dev/null 2>&1 &
  TQ_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$dfile" ] && break
    sleep 0.1
  done
  if ! [ -s "$dfile" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$dfile")"
  tq_wineserver -p </dev/null >/dev/null 2>&1
  tq_wine wineboot </dev/null >/dev/null 2>&1
  (tq_wine explorer /desktop=Default,1280x1024 </dev/null >/dev/null 2>&1 &)
  sleep 1
}

tq_stop_session() {
  tq_wineserver -k >/dev/null 2>&1 || true
  if [ -n "${TQ_XVFB_PID:-}" ]; then
    kill "$TQ_XVFB_PID" 2>/dev/null || true
    wait "$TQ_XVFB_PID" 2>/dev/null || true
    TQ_XVFB_PID=
  fi
}
