#!/usr/bin/env bash
# Runs the cross-compiled Windows layer of the self-update under Wine:
#   run_under_wine.sh <folder with update_win_test.exe and stand-in.exe>
# Skips (exit 77, with a SKIP line) where Wine or the cross compiler is
# missing. The Wine prefix lives in that folder, is made once, and needs no
# display; every Wine step is bounded in time.
set -euo pipefail
bin="$(realpath -m "$1")"
here="$(cd "$(dirname "$0")" && pwd)"

skip() { echo "SKIP: $*"; exit 77; }
command -v wine >/dev/null 2>&1 || skip "Wine is not installed (scripts/setup installs it)"
[ -f "$bin/update_win_test.exe" ] && [ -f "$bin/stand-in.exe" ] ||
  skip "the Windows layer was not cross-compiled (x86_64-w64-mingw32-g++ is missing)"
command -v osslsigncode >/dev/null 2>&1 || skip "osslsigncode is not installed (scripts/setup installs it)"
command -v openssl >/dev/null 2>&1 || skip "openssl is not installed"

export WINEPREFIX="$bin/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko prompts, no window: console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# Wine refuses a prefix owned by another user; the build tree is ours.
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT

if [ ! -f "$WINEPREFIX/.ready" ]; then
  rm -rf "$WINEPREFIX"
  echo "making the Wine prefix $WINEPREFIX"
  timeout 300 wineboot -i >/dev/null 2>&1 || { echo "wineboot failed or timed out"; exit 1; }
  timeout 120 wineserver -w || true
  touch "$WINEPREFIX/.ready"
fi

fixtures="$bin/wine-fixtures"
"$here/make_fixtures.sh" "$bin/stand-in.exe" "$fixtures"
windows_path="Z:${fixtures//\//\\}"
# Wine's own complaints (no 32-bit loader, no display) go to stderr; only the
# test's lines are shown.
timeout 120 wine "$bin/update_win_test.exe" trust "$windows_path" 2>"$bin/wine-stderr.log"
timeout 180 wine "$bin/update_win_test.exe" cases "$windows_path" 2>>"$bin/wine-stderr.log"
