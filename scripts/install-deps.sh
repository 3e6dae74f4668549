#!/bin/sh
# Makes sure the machine has what a task needs:
#   install-deps.sh [--check] build   building and running the program (the default)
#   install-deps.sh [--check] fast    that, and GoogleTest (make test-fast)
#   install-deps.sh [--check] test    that, and the tools of every test and the package
#   install-deps.sh [--check] deb     building, and dpkg-dev for making the package
#   install-deps.sh [--check] web     building, and emscripten for the browser's site
#
# What is there is found by asking for it (a compile, pkg-config, the PATH),
# not by looking for files in fixed places. On Debian, run as root and
# without --check, it installs the missing packages; otherwise it names
# what is missing (as Debian packages on Debian) and leaves the rest to
# CMake, which builds what it can (the window only with SDL2). For test and
# web, which cannot run without their tools, a missing one stops it.
set -e

check_only=no
if [ "$1" = --check ]; then
  check_only=yes
  shift
fi
what=${1:-build}
case $what in
  build | fast | test | deb | web) ;;
  *) echo "usage: $0 [--check] [build|fast|test|deb|web]" >&2; exit 2 ;;
esac

missing_packages=""
missing_things=""
need() {  # need DEBIAN-PACKAGE DESCRIPTION TEST-COMMAND...
  package=$1 description=$2
  shift 2
  if ! "$@" >/dev/null 2>&1; then
    missing_packages="$missing_packages $package"
    missing_things="$missing_things
  $description"
  fi
}

# The C++ compiler CMake would take: CXX, else the first of c++, g++ and
# clang++ on the PATH; it must compile C++20.
compiler=${CXX:-}
if [ -z "$compiler" ]; then
  for candidate in c++ g++ clang++; do
    if command -v "$candidate" >/dev/null 2>&1; then
      compiler=$candidate
      break
    fi
  done
fi
compiles_cxx20() {
  [ -n "$compiler" ] || return 1
  printf '#include <version>\n#include <span>\nint main() { return 0; }\n' |
    $compiler -std=c++20 -x c++ - -o /dev/null  # CXX may hold a launcher: split as make does
}
pkg_config() {
  command -v pkg-config && pkg-config --exists "$@"
}
fuzzer_links() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o /dev/null
}
clang_major=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n 1)

# Building and running: a C++20 compiler, CMake, ncursesw, libpng and
# libjpeg (the picture tool reads PNG and JPEG), and SDL2 for the window.
need g++                "a C++20 compiler (CXX, c++, g++ or clang++)" compiles_cxx20
need cmake              "cmake (3.22 or newer)" command -v cmake
need make               "make" command -v make
need pkg-config         "pkg-config" command -v pkg-config
need libncurses-dev     "ncursesw (pkg-config ncursesw)" pkg_config ncursesw
need libpng-dev         "libpng (pkg-config libpng)" pkg_config libpng
need libjpeg-dev        "libjpeg (pkg-config libjpeg)" pkg_config libjpeg
need libsdl2-dev        "SDL2, for the window (pkg-config sdl2; without it the program has no window)" pkg_config sdl2

if [ "$what" = web ] || [ "$what" = test ]; then
  # The site for browsers (make web): Debian's emscripten.
  need emscripten       "emscripten (emcc)" command -v emcc
fi

if [ "$what" = deb ]; then
  need dpkg-dev         "dpkg-dev (dpkg-shlibdeps)" command -v dpkg-shlibdeps
fi

if [ "$what" = fast ] || [ "$what" = test ]; then
  need libgtest-dev     "GoogleTest (pkg-config gtest)" pkg_config gtest gtest_main
fi

if [ "$what" = test ]; then
  # Fuzzers and the whole program built with clang, end-to-end runs in tmux
  # and Xvfb.
  need clang            "clang++" command -v clang++
  need clang-format     "clang-format (the style check)" command -v clang-format
  need "libclang-rt-${clang_major:-14}-dev" "clang's libFuzzer (clang++ -fsanitize=fuzzer)" fuzzer_links
  need tmux             "tmux" command -v tmux
  need python3          "python3" command -v python3
  need xvfb             "Xvfb" command -v Xvfb
  need xdotool          "xdotool" command -v xdotool
  need x11-apps         "xwd" command -v xwd
  need dialog           "dialog (the start-up bench's peer)" command -v dialog
  # Speech: one run of the real engine to a WAV file, looked at with sox.
  need espeak-ng        "espeak-ng" command -v espeak-ng
  need sox              "sox" command -v sox
  # The install and package tests: man pages, desktop entry, metainfo,
  # completion, the Debian package and its checks.
  need groff-base       "groff" command -v groff
  need desktop-file-utils "desktop-file-validate" command -v desktop-file-validate
  need appstream        "appstreamcli" command -v appstreamcli
  need bash-completion  "bash-completion" test -f /usr/share/bash-completion/bash_completion
  need dpkg-dev         "dpkg-dev (dpkg-shlibdeps)" command -v dpkg-shlibdeps
  need lintian          "lintian" command -v lintian
  # The browser tests: Debian's Chromium, Firefox and WebKit's WebDriver
  # (run under Xvfb), and npm for their drivers and axe-core.
  need chromium         "Chromium (/usr/bin/chromium)" test -x /usr/bin/chromium
  need firefox-esr      "Firefox (/usr/bin/firefox-esr)" test -x /usr/bin/firefox-esr
  need webkit2gtk-driver "WebKitWebDriver" test -x /usr/bin/WebKitWebDriver
  need npm              "npm" command -v npm
fi

debian=no
if command -v apt-get >/dev/null 2>&1 && command -v dpkg >/dev/null 2>&1; then
  debian=yes
fi

if [ -z "$missing_packages" ]; then
  :
elif [ $debian = yes ] && [ $check_only = no ] && [ "$(id -u)" = 0 ]; then
  echo "tobix: installing$missing_packages" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing_packages >/dev/null
else
  if [ $debian = yes ]; then
    echo "tobix: these Debian packages are missing:$missing_packages" >&2
    echo "tobix: install them with: sudo apt-get install$missing_packages" >&2
  else
    echo "tobix: not found here:$missing_things" >&2
  fi
  case $what in
    test | web)
      echo "tobix: make $what needs them all" >&2
      exit 1 ;;
  esac
  echo "tobix: going on; CMake builds what it can" >&2
fi

# The browser tests' npm packages, into the build tree (they download no
# browser: the tests use Debian's), again whenever the lock file changes.
# The pinned set is the source tree's, wherever the script is started from;
# TOBIX_BUILD_DIR is taken from the caller's directory, the default build
# directory from the source tree.
source_dir=$(cd "$(dirname "$0")/.." && pwd)
web_test="${TOBIX_BUILD_DIR:-$source_dir/build}/web-test"
# Installed again whenever the pinned set changes.
if [ "$what" = test ] && [ $check_only = no ] &&
   ! cmp -s "$source_dir/tests/web/package-lock.json" "$web_test/package-lock.json"; then
  mkdir -p "$web_test"
  cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$web_test/"
  echo "tobix: installing the browser tests' npm packages into $web_test" >&2
  if ! (cd "$web_test" && npm ci --no-fund --no-audit --loglevel=error >/dev/null); then
    rm -f "$web_test/package-lock.json"  # so that the next run tries again
    exit 1
  fi
fi
