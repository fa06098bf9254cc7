#!/usr/bin/env bash
# The client started where there is no display to show on: one line saying
# it needs a graphical desktop session, and exit status 1 (no abort, no other
# output). Run with nothing in the environment, then with a display named that
# cannot be reached (X11, Wayland).
set -uo pipefail
client="${1:?usage: expect_no_display.sh CLIENT}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
chmod 700 "$tmp"
failed=0
expect() {
  local what="$1"; shift
  local out rc
  out="$(cd "$tmp" && timeout 60 env -i "$@" "$client" 2>&1 </dev/null)"
  rc=$?
  local lines
  lines="$(printf '%s\n' "$out" | grep -c .)"
  if [ "$rc" -ne 1 ] || [ "$lines" -ne 1 ] || [[ "$out" != *"needs a graphical desktop session"* ]]; then
    echo "FAIL ($what): exit status $rc, output:"
    printf '%s\n' "$out" | sed 's/^/  | /'
    failed=1
  else
    echo "ok ($what): $out"
  fi
}
expect "empty environment"
expect "unreachable X display" HOME="$tmp" DISPLAY=:97
expect "unreachable Wayland display" HOME="$tmp" XDG_RUNTIME_DIR="$tmp" WAYLAND_DISPLAY=wayland-nowhere
exit "$failed"
