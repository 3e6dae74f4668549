# Thin wrapper over CMake. `make` builds build/tobix, `make run` starts it,
# `make test` runs every suite: the unit and scenario suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each fuzz
# target, then everything in the normal build.

MAKEFLAGS  += --no-print-directory

BUILD      ?= build
ASAN_BUILD ?= build/asan
FUZZ_BUILD ?= build/fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
ARGS       ?=

.PHONY: all deps run test test-fast web clean

all: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@TOBIX_BUILD_DIR=$(BUILD) scripts/install-deps.sh

run: all
	@$(BUILD)/tobix $(ARGS)

test: all
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOBIX_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@echo "== unit and scenario tests under ASan (with leak checks) and UBSan"
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L 'unit|scenario'
	@echo "== fuzz targets, a short run each"
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTOBIX_SANITIZE=ON -DTOBIX_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target terminal_input_fuzz picture_file_fuzz
	@cd $(FUZZ_BUILD) && ctest --output-on-failure -L fuzz
	@echo "== all tests"
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-fast: all
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

# The site for browsers in $(BUILD)/web (emscripten; see the README).
web: all
	@cmake --build $(BUILD) --target web

clean:
	rm -rf $(BUILD)
