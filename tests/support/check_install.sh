#!/usr/bin/env bash
# `cmake --install` puts the client, its desktop entry and its icon where a
# Linux desktop finds them, and the entry names what was installed.
set -euo pipefail
build="${1:?usage: check_install.sh BUILD_DIR}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
entry="$prefix/share/applications/quorvin.desktop"
[ -x "$prefix/bin/quorvin" ] || fail "no client in bin"
[ -f "$entry" ] || fail "no desktop entry"
icon="$prefix/share/icons/hicolor/scalable/apps/quorvin.svg"
[ -f "$icon" ] || fail "no icon in the hicolor theme"
grep -qx 'Exec=quorvin' "$entry" || fail "the entry does not start the installed client"
grep -qx 'Icon=quorvin' "$entry" || fail "the entry does not name the installed icon"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
fi
echo "ok: installed bin/quorvin, share/applications/quorvin.desktop, share/icons/hicolor/scalable/apps/quorvin.svg"
