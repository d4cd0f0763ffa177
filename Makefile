# SPDX-License-Identifier: GPL-3.0-or-later
# Patchmorph: thin wrapper around CMake.
#   make run    install what is missing, build the window alone, start it
#   make test   install what is missing, check the layout of the lines changed (format-check),
#               build with sanitizers, run a few seconds of each fuzz target, then every test
#   make format-check   clang-format on the lines the change touches (commits since main, and
#               what is not committed)
#   make reliability   the kill, fault, bad-input and scale tests alone, with more kills
#   make fuzz   every fuzz target for FUZZ_SECONDS (default 300) each
#   make build  release build in build/release
#   make bench  the benchmarks, in the release build (a few minutes)
#   make clean  remove the build trees

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR  ?= Ninja
WERROR     := $(if $(CI),ON,OFF)

RELEASE_DIR := $(BUILD)/release
TEST_DIR    := $(BUILD)/test

.PHONY: all deps build run test format-check reliability bench fuzz fuzz-deps fuzz-build fuzz-smoke clean

all: build

deps:
	@bash scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DPATCHMORPH_WERROR=$(WERROR)

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The first start builds only the window and the libraries it links, not the tests and benchmarks.
run: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target patchmorph
	$(RELEASE_DIR)/src/patchmorph

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	      -DPATCHMORPH_SANITIZE=ON -DPATCHMORPH_WERROR=$(WERROR)

SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Lines the change did not touch are not looked at; FORMAT_BASE=REV compares against REV.
format-check: deps
	@bash scripts/format-check.sh

test: deps $(TEST_DIR)/build.ninja
	@bash scripts/format-check.sh
	cmake --build $(TEST_DIR) -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-smoke
	$(SANITIZER_ENV) ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# The reliability tests alone (also part of make test), with CRASH_TRIALS kills per scenario
# instead of 6 and the long scale test (100,000 presets converted and edited);
# PATCHMORPH_CRASH_SEED=N repeats a run of the kill test.
CRASH_TRIALS ?= 15

reliability: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	$(SANITIZER_ENV) PATCHMORPH_CRASH_TRIALS=$(CRASH_TRIALS) PATCHMORPH_LONG=1 QTEST_FUNCTION_TIMEOUT=3600000 \
	ctest --test-dir $(TEST_DIR) --output-on-failure --verbose -L reliability -j $(JOBS)

FUZZ_DIR     := $(BUILD)/fuzz
FUZZ_SECONDS ?= 300

$(FUZZ_DIR)/build.ninja:
	cmake -S . -B $(FUZZ_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_CXX_COMPILER=clang++-14 -DPATCHMORPH_FUZZ=ON -DPATCHMORPH_WERROR=$(WERROR) \
	      -DPATCHMORPH_BUILD_GUI=OFF -DPATCHMORPH_BUILD_TESTS=OFF -DPATCHMORPH_BUILD_BENCH=OFF

# The fuzz build needs clang 14 and its libFuzzer runtime as well.
fuzz-deps:
	@PATCHMORPH_DEPS_ALL=1 bash scripts/install-deps.sh

fuzz-build: fuzz-deps $(FUZZ_DIR)/build.ninja
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# Long runs: every target for FUZZ_SECONDS, corpus kept in $(FUZZ_DIR)/corpus.
fuzz: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# A few seconds of each target, as part of make test.
fuzz-smoke: fuzz-build
	@bash scripts/run-fuzzers.sh $(FUZZ_DIR) $${FUZZ_SMOKE_SECONDS:-5}

# Every benchmark program in the release build (the glob also meets CMake's autogen directories).
# PATCHMORPH_BENCH_REPEATS=N rounds per set (default 5); PATCHMORPH_BENCH_LARGE=1 adds 20,000
# presets and the peak memory at 100,000 (much longer), PATCHMORPH_BENCH_CROWDED=1 a convert among
# a million other entries; the files go under the current directory.
bench: build
	@for b in $(RELEASE_DIR)/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	    echo "== $$b"; "$$b" || exit 1; \
	done

clean:
	rm -rf $(BUILD)

# make install [PREFIX=/usr/local] [DESTDIR=...]   install the release build
# make package                                     the Debian package, built in build/release
PREFIX ?= /usr/local

.PHONY: install package

install: build
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: build
	cmake --build $(RELEASE_DIR) --target package
