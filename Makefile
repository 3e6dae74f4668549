# Thin wrapper over CMake. `make` builds build/tobix, `make run` starts it,
# `make test` runs every suite: the unit and scenario suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each fuzz
# target, then everything in the normal build (warnings are errors in all of
# them). `make install` installs under PREFIX (and DESTDIR), `make deb` makes
# the Debian package in build/deb.

MAKEFLAGS  += --no-print-directory

BUILD      ?= build
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
DEB_BUILD  ?= build/deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=
PREFIX     ?= /usr/local
DESTDIR    ?=

# The test builds: with the tests, and warnings stopping the build.
TEST_FLAGS := -DTOBIX_TESTS=ON -DTOBIX_WERROR=ON

.PHONY: all deps test-deps deb-deps run test test-fast install deb web web-deps clean

all: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@TOBIX_BUILD_DIR=$(BUILD) scripts/install-deps.sh build

test-deps:
	@TOBIX_BUILD_DIR=$(BUILD) scripts/install-deps.sh test

deb-deps:
	@scripts/install-deps.sh deb

web-deps:
	@scripts/install-deps.sh web

run: all
	@$(BUILD)/tobix $(ARGS)

test: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(TEST_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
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
	@echo "== all tests"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-fast: all
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'e2e|install|package'

# The build's own data directory is PREFIX's, but an installed tree finds
# its files wherever it is moved.
install: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# A Release build for /usr with Debian's hardening flags, packaged by CPack.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deb-deps
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTOBIX_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  -DCMAKE_MODULE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/*.deb

# The site for browsers in $(BUILD)/web (emscripten; see the README).
web: web-deps all
	@cmake --build $(BUILD) --target web

clean:
	rm -rf $(BUILD)
