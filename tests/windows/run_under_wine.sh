#!/usr/bin/env bash
# Runs the cross-compiled Windows layer of the self-update under Wine:
#   run_under_wine.sh <folder with update_win_test.exe and stand-in.exe>
# Skips (exit 77, with a SKIP line) where Wine or the cross compiler is
# missing. Every Wine step is bounded in time and needs no display.
#
# The prefix and the files Wine runs live in a private folder under the
# temporary directory, not in the build tree: Wine refuses a configuration
# folder whose parent it does not own, and a checkout may sit on a mount
# whose owner or exec rights differ from the local disk.
set -euo pipefail
bin="$(realpath -m "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
exec </dev/null

skip() { echo "SKIP: $*"; exit 77; }
command -v wine >/dev/null 2>&1 || skip "Wine is not installed (scripts/setup installs it)"
command -v wineboot >/dev/null 2>&1 || skip "wineboot is not installed (scripts/setup installs it)"
[ -f "$bin/update_win_test.exe" ] && [ -f "$bin/stand-in.exe" ] ||
  skip "the Windows layer was not cross-compiled (x86_64-w64-mingw32-g++ is missing)"
command -v osslsigncode >/dev/null 2>&1 || skip "osslsigncode is not installed (scripts/setup installs it)"
command -v openssl >/dev/null 2>&1 || skip "openssl is not installed"

tmp_root="${TMPDIR:-/tmp}"
base="$tmp_root/quorvin-wine-$(id -u)"
mkdir -p -m 700 "$base" 2>/dev/null || true
if [ ! -d "$base" ] || [ ! -O "$base" ] || [ -L "$base" ]; then
  base="$(mktemp -d "$tmp_root/quorvin-wine.XXXXXX")"
fi
chmod 700 "$base"

export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko prompts, no window: console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY WINELOADER WINESERVER WINEPREFIX
run="$(mktemp -d "$base/run.XXXXXX")"
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true; rm -rf "$run"' EXIT

# Makes the prefix once per user; a half-made one (no .ready) is made again.
# Suites of other build trees may run at the same time: one makes it, the
# others wait.
make_prefix() {
  export WINEPREFIX="$1"
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    echo "making the Wine prefix $WINEPREFIX"
    if ! timeout 300 wineboot -i >"$run/wineboot.log" 2>&1; then
      echo "wineboot failed or timed out; its last lines:"
      tail -n 20 "$run/wineboot.log" | sed 's/^/  /'
      timeout 30 wineserver -k >/dev/null 2>&1 || true
      return 1
    fi
    timeout 120 wineserver -w || true
    touch "$WINEPREFIX/.ready"
  fi
}
(
  flock -w 600 9 || true
  make_prefix "$base/prefix" || make_prefix "$base/prefix"
) 9>"$base/lock" || {
  # A prefix in a folder of this run alone, in case the shared one is damaged.
  make_prefix "$run/prefix" || skip "Wine cannot make a prefix on this machine (see the lines above)"
}
[ -n "${WINEPREFIX:-}" ] || export WINEPREFIX="$base/prefix"

# The programs and fixtures run from the private folder too.
cp "$bin/update_win_test.exe" "$bin/stand-in.exe" "$run/"
fixtures="$run/fixtures"
"$here/make_fixtures.sh" "$run/stand-in.exe" "$fixtures"
windows_path="Z:${fixtures//\//\\}"
# Wine's own complaints (no 32-bit loader, no display) go to a log; only the
# test's lines are shown, and the log's end when a step fails.
log="$bin/wine-stderr.log"
: >"$log"
step() {
  if ! timeout "$1" wine "$run/update_win_test.exe" "$2" "$windows_path" 2>>"$log"; then
    echo "update_win_test.exe $2 failed; Wine's last lines:"
    tail -n 20 "$log" | sed 's/^/  /'
    exit 1
  fi
}
step 120 trust
step 180 cases
