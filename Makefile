# Thin wrapper over CMake. `make` builds build/tobix, `make run` starts it,
# `make test` runs every suite: the unit and scenario suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each fuzz
# target, a packager's build of the whole program with clang, then
# everything in the normal build (warnings are errors in all of them); `make test-fast` the unit and
# scenario suites alone. `make install` installs under PREFIX (and DESTDIR),
# `make uninstall` removes what it installed, `make deb` makes the Debian
# package in build/deb.
#
# `make run`, `make test`, `make test-fast` and `make web` install what the
# machine lacks when run as root on Debian (scripts/install-deps.sh); the
# other targets only name what is missing and leave the rest to CMake.

MAKEFLAGS  += --no-print-directory

BUILD       ?= build
ASAN_BUILD  ?= build/asan
FUZZ_BUILD  ?= build/fuzz
CLANG_BUILD ?= build/clang
DEB_BUILD   ?= build/deb
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
ARGS        ?=
PREFIX      ?= /usr/local
DESTDIR     ?=
# More CMake options for the normal build, e.g. CMAKE_FLAGS=-DTOBIX_WINDOW=OFF.
CMAKE_FLAGS ?=
# The Debian package's maintainer, "Name <address>" (see the README).
MAINTAINER  ?=

# The test builds: with the tests, and warnings stopping the build.
TEST_FLAGS := -DTOBIX_TESTS=ON -DTOBIX_WERROR=ON
DEPS       := TOBIX_BUILD_DIR=$(BUILD) scripts/install-deps.sh
# A distribution's library directory, as a packager gives it.
PACKAGED_LIBDIR := lib/$(shell cc -dumpmachine 2>/dev/null || echo unknown)

# Configures the normal build with $(1) besides, builds it, and links its
# compile_commands.json at the root for editors.
define build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) $(1) >/dev/null
	@ln -sfn $(BUILD)/compile_commands.json compile_commands.json
	@cmake --build $(BUILD) -j $(JOBS)
endef

.PHONY: all run test test-fast install uninstall deb web clean

all:
	@$(DEPS) --check build
	$(call build)

run:
	@$(DEPS) build
	$(call build)
	@$(BUILD)/tobix $(ARGS)

test:
	@$(DEPS) test
	$(call build,$(TEST_FLAGS))
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOBIX_SANITIZE=ON $(TEST_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@echo "== unit and scenario tests under ASan (with leak checks) and UBSan"
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L 'unit|scenario'
	@echo "== fuzz targets, a short run each"
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOBIX_SANITIZE=ON -DTOBIX_FUZZ=ON $(TEST_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target terminal_input_fuzz picture_file_fuzz
	@cd $(FUZZ_BUILD) && ctest --output-on-failure -L fuzz
	@echo "== a packager's build with clang: the program, its window module and tobix-ovl, installed and started"
	@CXX=clang++ cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release -DTOBIX_TESTS=OFF -DTOBIX_WERROR=ON \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=$(PACKAGED_LIBDIR) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)
	@rm -rf $(CLANG_BUILD)/stage
	@DESTDIR=$(CLANG_BUILD)/stage cmake --install $(CLANG_BUILD) >/dev/null
	@tests/install/check_staged_program.sh $(CLANG_BUILD)/stage /usr $(PACKAGED_LIBDIR)
	@echo "== all tests"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The quick loop: the unit, scenario and tool suites of the normal build.
test-fast:
	@$(DEPS) fast
	$(call build,$(TEST_FLAGS))
	@echo "== unit, scenario and tool tests; left out: e2e, web, install, package and slow (make test runs them)"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'e2e|web|install|package|slow'

# Installs Tobix alone: no packages, nothing but the build and its install.
# The build's own data directory is PREFIX's, but an installed tree finds
# its files wherever it is moved.
install:
	$(call build,-DCMAKE_INSTALL_PREFIX=$(PREFIX))
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# Removes the files the last `make install` put in place (under the same
# DESTDIR).
uninstall:
	@DESTDIR=$(DESTDIR) cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P cmake/Uninstall.cmake

# A Release build for /usr with Debian's hardening flags, packaged by CPack.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb:
	@scripts/install-deps.sh --check deb
	@if [ -z "$(MAINTAINER)" ] && [ -z "$$DEBEMAIL" ]; then \
	  echo "tobix: no maintainer given (MAINTAINER=\"Name <address>\", or DEBFULLNAME and DEBEMAIL):" \
	    "the package names the authors without an address, which lintian rejects" >&2; fi
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTOBIX_TESTS=OFF \
	  -DTOBIX_MAINTAINER="$(MAINTAINER)" \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/*.deb

# The site for browsers in $(BUILD)/web (emscripten; see the README).
web:
	@$(DEPS) web
	$(call build)
	@cmake --build $(BUILD) --target web

clean:
	rm -rf $(BUILD)
	rm -f compile_commands.json
