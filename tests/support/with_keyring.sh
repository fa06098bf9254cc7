#!/usr/bin/env bash
# Runs a command against a real Secret Service: a private D-Bus session with a
# gnome-keyring-daemon unlocked by a one-time random password, in a throw-away
# keyring directory. Nothing touches the user's own session or keyring; the
# bus and the daemon end with the command.
# Exits 77 (CTest: skipped) when dbus-run-session or gnome-keyring-daemon is missing.
set -euo pipefail
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup installs it); the real credential-store test did not run"
    exit 77
  fi
done
(($#)) || { echo "usage: with_keyring.sh COMMAND [ARGS...]" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data" "$tmp/runtime" "$tmp/home"
chmod 700 "$tmp/runtime"
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime"
export QUORVIN_TEST_KEYRING=1
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

(umask 077 && head -c 24 /dev/urandom | base64 > "$tmp/password")
dbus-run-session -- bash -c '
  set -uo pipefail
  secret="$1"; shift
  # In the foreground of this shell, so it is ended with the command whatever
  # becomes of the bus.
  gnome-keyring-daemon --foreground --unlock --components=secrets < "$secret" >/dev/null 2>&1 &
  keyring=$!
  trap "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null" EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
  done
  "$@"
' with_keyring "$tmp/password" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
