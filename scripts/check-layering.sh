#!/usr/bin/env bash
# Product code and the simulated card may not reach system libraries directly: only platform/
# wraps Xlib, SQLite, ALSA, FreeType, fontconfig, libpng and D-Bus.
set -u
root=${1:-.}
forbidden='#include *[<"](X11/|sqlite3|alsa/|ft2build|freetype/|fontconfig/|png\.h|dbus/)'
bad=$(cd "$root" && grep -rnE "$forbidden" app mixer card settings audio cool res tools 2>/dev/null)
if [ -n "$bad" ]; then
  echo "Product code includes a system library header; go through platform/ instead:"
  echo "$bad"
  exit 1
fi
echo "layering: ok"
