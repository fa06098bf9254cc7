#!/usr/bin/env bash
# Runs a command in a session of its own with an accessibility bus, as a
# screen reader's desktop has: an X server (Xvfb) on a free display, a
# private D-Bus session and the AT-SPI bus and registry in it. Qt programs
# in it use that display (xcb) with their accessibility bridge switched on.
# Nothing touches the user's own display or session; all of it ends with
# the command.
# Exits 77 (CTest: skipped) with the reason when a part is missing or the
# bus does not start.
set -euo pipefail
skip() {
  echo "SKIP: $1; the accessibility-bus check did not run"
  exit 77
}
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x "$l" ]] && launcher="$l" && break
done
[[ -n "$launcher" ]] || skip "at-spi-bus-launcher is not installed (scripts/setup installs at-spi2-core)"
for tool in Xvfb dbus-run-session dbus-send; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs it)"
done
(($#)) || { echo "usage: with_atspi.sh COMMAND [ARGS...]" >&2; exit 2; }

tmp="$(mktemp -d)"
xvfb=""
cleanup() {
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/runtime" "$tmp/home"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s "$tmp/display" ]] && break; sleep 0.05; done
[[ -s "$tmp/display" ]] || skip "Xvfb did not start"
export DISPLAY=":$(head -n1 "$tmp/display")"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# The X keyboard library copies the keymap's names with strndup from buffers
# without a final NUL, which AddressSanitizer's strict string checks report.
if [[ -n "${ASAN_OPTIONS:-}" ]]; then export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"; fi

set +e
dbus-run-session -- bash -c '
  set -uo pipefail
  launcher="$1"; shift
  "$launcher" --launch-immediately >/dev/null 2>&1 &
  bus=$!
  trap "kill $bus 2>/dev/null; wait $bus 2>/dev/null" EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.05
  done
  if ! dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    echo "SKIP: the AT-SPI bus did not start; the accessibility-bus check did not run"
    exit 77
  fi
  # Screen readers switch this on; the registry then starts on demand.
  dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null 2>&1
  "$@"
' with_atspi "$launcher" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
code=$?
set -e
exit $code
