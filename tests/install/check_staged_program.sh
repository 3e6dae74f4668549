#!/bin/sh
# Checks a packager's staged install (cmake --install with DESTDIR) of the
# program: it starts, lists its words, loads its window module from the
# library directory it was installed to, and links the shared C++ runtime
# unless the build was told to carry its own.
#   check_staged_program.sh STAGE PREFIX LIBDIR [static]
set -eu
stage=$1 prefix=$2 libdir=$3 runtime=${4:-shared}
root=$stage$prefix
program=$root/bin/tobix
module=$root/$libdir/tobix/tobix-window.so
fail() { echo "check_staged_program: $*" >&2; exit 1; }

"$program" --version | grep -qx 'tobix [0-9][^ ]*' || fail "$program --version"
[ "$("$program" /dic | wc -l)" -eq 169 ] || fail "$program /dic does not list 169 words"
"$root/bin/tobix-ovl" --version >/dev/null || fail "tobix-ovl --version"
needs_runtime() { readelf -d "$1" | grep -q 'NEEDED.*\[libstdc++\.so'; }
installed_module=$(find "$root" -name tobix-window.so | head -n 1)
if [ -n "$installed_module" ] && [ "$installed_module" != "$module" ]; then
  fail "the window module is installed as $installed_module, not in $libdir/tobix"
fi
if [ -e "$module" ]; then
  # Loading the module (no display is named, so no window opens).
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" --display=window --version >/dev/null ||
    fail "the window module in $libdir/tobix does not load"
  files="$program $module"
else
  echo "check_staged_program: no window module (built without SDL2)" >&2
  files=$program
fi
for file in $files; do
  if [ "$runtime" = static ]; then
    ! needs_runtime "$file" || fail "$file links the shared C++ runtime"
  else
    needs_runtime "$file" || fail "$file does not link the shared C++ runtime"
  fi
done
echo "check_staged_program: $root starts, lists its words and loads its window module"
