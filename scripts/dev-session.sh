#!/usr/bin/env bash
# For development: makes sure a long-lived display session (Xvfb, the Wine
# server and the virtual desktop) runs for the build tree's Wine prefix and
# prints its DISPLAY. Several developers' test runs can share it:
#   DISPLAY=$(scripts/dev-session.sh) scripts/wine-run build/win64/tests/.../x.exe
# `scripts/dev-session.sh stop` ends it. scripts/test.sh does not use it.
set -euo pipefail
TQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$TQ_ROOT/scripts/wine-env.sh"
state="$TQ_WINE_DIR/dev-session"
mkdir -p "$state"

if [ "${1:-}" = "stop" ]; then
  [ -f "$state/xvfb.pid" ] && kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
  rm -f "$state/xvfb.pid" "$state/display"
  exit 0
fi

exec 9>"$state/session.lock"
flock 9
if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null && [ -s "$state/display" ]; then
  cat "$state/display"
  exit 0
fi
tq_prepare_prefix >&2
dfile="$state/displayfd"
rm -f "$dfile"
mkdir -p "$state/fb"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -fbdir "$state/fb" 3>"$dfile" 9>&- </dev/null >/dev/null 2>&1 &
echo $! >"$state/xvfb.pid"
for _ in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.1; done
display=":$(tr -d '[:space:]' <"$dfile")"
export DISPLAY="$display"
tq_wine wineboot 9>&- </dev/null >/dev/null 2>&1
(setsid bash -c 'source "$0"; tq_wine explorer /desktop=Default,1280x1024' "$TQ_ROOT/scripts/wine-env.sh" 9>&- </dev/null >/dev/null 2>&1 &)
sleep 1
echo "$display" >"$state/display"
echo "$display"
