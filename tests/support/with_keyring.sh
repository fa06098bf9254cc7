#!/usr/bin/env bash
# Runs a command against a private D-Bus session, in a throw-away home and
# keyring directory; nothing touches the user's own session or keyring, and
# the bus ends with the command. The first argument says what the bus offers
# as the Secret Service (QUORVIN_TEST_KEYRING tells the command):
#   unlocked     a gnome-keyring-daemon unlocked by a one-time random password
#   activatable  nothing running, but the name can be activated, as on a
#                desktop where D-Bus starts gnome-keyring on demand and it has
#                no keyring yet (its prompt cannot be answered here)
#   none         no Secret Service at all
# Exits 77 (CTest: skipped) when dbus-run-session or gnome-keyring-daemon is missing.
set -euo pipefail
mode="${1:-}"
case "$mode" in
  unlocked|activatable|none) shift ;;
  *) echo "usage: with_keyring.sh unlocked|activatable|none COMMAND [ARGS...]" >&2; exit 2 ;;
esac
for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup installs it); the real credential-store test did not run"
    exit 77
  fi
done
(($#)) || { echo "usage: with_keyring.sh unlocked|activatable|none COMMAND [ARGS...]" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/runtime" "$tmp/home" "$tmp/services"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime"
export QUORVIN_TEST_KEYRING="$mode"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL DISPLAY WAYLAND_DISPLAY

bus=()
if [ "$mode" = none ]; then
  # A session bus that can activate nothing: only an empty service folder.
  cat > "$tmp/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$tmp/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  bus=(--config-file="$tmp/bus.conf")
fi

(umask 077 && head -c 24 /dev/urandom | base64 > "$tmp/password")
dbus-run-session "${bus[@]}" -- bash -c '
  set -uo pipefail
  mode="$1"; secret="$2"; shift 2
  ask=(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus)
  if [ "$mode" = unlocked ]; then
    # In the foreground of this shell, so it is ended with the command
    # whatever becomes of the bus.
    gnome-keyring-daemon --foreground --unlock --components=secrets < "$secret" >/dev/null 2>&1 &
    keyring=$!
    trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
    for _ in $(seq 100); do
      "${ask[@]}" org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q "boolean true" && break
      sleep 0.05
    done
  elif [ "$mode" = activatable ] &&
       ! "${ask[@]}" org.freedesktop.DBus.ListActivatableNames 2>/dev/null | grep -q "\"org.freedesktop.secrets\""; then
    echo "SKIP: no activatable Secret Service on this machine (gnome-keyring installs one)"
    exit 77
  fi
  "$@"
' with_keyring "$mode" "$tmp/password" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
