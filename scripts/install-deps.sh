#!/bin/sh
# Makes sure the build and the tests have what they need. Installs missing
# Debian packages when run as root; otherwise names them and stops.
set -e

missing=""
need() {  # need PACKAGE TEST-COMMAND...
  pkg=$1; shift
  if ! "$@" >/dev/null 2>&1; then missing="$missing $pkg"; fi
}

need cmake           command -v cmake
need g++             command -v g++
need make            command -v make
need libncurses-dev  sh -c 'test -f /usr/include/ncursesw/curses.h || test -f /usr/include/ncurses.h'
need libgtest-dev    sh -c 'test -f /usr/include/gtest/gtest.h'
need libpng-dev      sh -c 'test -f /usr/include/png.h'
need clang           command -v clang++
need libclang-rt-14-dev sh -c 'ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
need tmux            command -v tmux
need python3         command -v python3
need libsdl2-dev     sh -c 'test -f /usr/include/SDL2/SDL.h'
need xvfb            command -v Xvfb
need xdotool         command -v xdotool
need x11-apps        command -v xwd
# The site for browsers (make web) and its tests: Debian's emscripten and
# Chromium, and npm for puppeteer-core.
need emscripten      command -v emcc
need chromium        test -x /usr/bin/chromium
need npm             command -v npm

if [ -z "$missing" ]; then
  :
elif [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "tobix: installing$missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing >/dev/null
else
  echo "tobix: these Debian packages are needed:$missing" >&2
  echo "tobix: install them with: sudo apt-get install$missing" >&2
  exit 1
fi

# The browser tests' puppeteer-core, from npm into the build tree (it
# downloads no browser: the tests use Debian's Chromium).
web_test="${TOBIX_BUILD_DIR:-build}/web-test"
if [ ! -f "$web_test/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$web_test"
  cp tests/web/package.json tests/web/package-lock.json "$web_test/"
  echo "tobix: installing puppeteer-core into $web_test" >&2
  (cd "$web_test" && npm ci --no-fund --no-audit --loglevel=error >/dev/null)
fi
