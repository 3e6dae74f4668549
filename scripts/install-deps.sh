#!/bin/sh
# Makes sure the machine has what a task needs:
#   install-deps.sh build   building and running the program (the default)
#   install-deps.sh test    that, and the tools of the tests and the package
#   install-deps.sh deb     building, and dpkg-dev for making the package
#   install-deps.sh web     building, and emscripten for the browser's site
# Installs missing Debian packages when run as root; otherwise names them
# and stops.
set -e

what=${1:-build}
case $what in
  build | test | deb | web) ;;
  *) echo "usage: $0 [build|test|deb|web]" >&2; exit 2 ;;
esac

missing=""
need() {  # need PACKAGE TEST-COMMAND...
  pkg=$1; shift
  if ! "$@" >/dev/null 2>&1; then missing="$missing $pkg"; fi
}

# Building and running: a C++ compiler, CMake, ncursesw, libpng and libjpeg
# (the picture tool reads PNG and JPEG), and SDL2 for the window.
need cmake           command -v cmake
need g++             command -v g++
need make            command -v make
need libncurses-dev  sh -c 'test -f /usr/include/ncursesw/curses.h || test -f /usr/include/ncurses.h'
need libpng-dev      sh -c 'test -f /usr/include/png.h'
need libjpeg-dev     sh -c 'test -f /usr/include/jpeglib.h'
need libsdl2-dev     sh -c 'test -f /usr/include/SDL2/SDL.h'

if [ "$what" = web ] || [ "$what" = test ]; then
  # The site for browsers (make web): Debian's emscripten.
  need emscripten      command -v emcc
fi

if [ "$what" = deb ]; then
  need dpkg-dev        command -v dpkg-shlibdeps
fi

if [ "$what" = test ]; then
  # Unit and scenario tests, fuzzers, end-to-end runs in tmux and Xvfb.
  need libgtest-dev    sh -c 'test -f /usr/include/gtest/gtest.h'
  need clang           command -v clang++
  need libclang-rt-14-dev sh -c 'ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
  need tmux            command -v tmux
  need python3         command -v python3
  need xvfb            command -v Xvfb
  need xdotool         command -v xdotool
  need x11-apps        command -v xwd
  need dialog          command -v dialog   # the start-up bench's peer
  # Speech: one run of the real engine to a WAV file, looked at with sox.
  need espeak-ng       command -v espeak-ng
  need sox             command -v sox
  # The install and package tests: man pages, desktop entry, metainfo,
  # completion, the Debian package and its checks.
  need groff-base      command -v groff
  need desktop-file-utils command -v desktop-file-validate
  need appstream       command -v appstreamcli
  need bash-completion test -f /usr/share/bash-completion/bash_completion
  need dpkg-dev        command -v dpkg-shlibdeps
  need lintian         command -v lintian
  # The browser tests: Debian's Chromium, and npm for puppeteer-core.
  need chromium        test -x /usr/bin/chromium
  need npm             command -v npm
fi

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
if [ "$what" = test ] && [ ! -f "$web_test/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$web_test"
  cp tests/web/package.json tests/web/package-lock.json "$web_test/"
  echo "tobix: installing puppeteer-core into $web_test" >&2
  (cd "$web_test" && npm ci --no-fund --no-audit --loglevel=error >/dev/null)
fi
