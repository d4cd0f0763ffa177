# Patchmorph: thin wrapper around CMake.
#   make run    install what is missing, build, start the window
#   make test   install what is missing, build with sanitizers, run every test
#   make build  release build in build/release
#   make clean  remove the build trees

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR  ?= Ninja
WERROR     := $(if $(CI),ON,OFF)

RELEASE_DIR := $(BUILD)/release
TEST_DIR    := $(BUILD)/test

.PHONY: all deps build run test clean

all: build

deps:
	@bash scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja:
	cmake -S . -B $(RELEASE_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DPATCHMORPH_WERROR=$(WERROR)

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/src/patchmorph

$(TEST_DIR)/build.ninja:
	cmake -S . -B $(TEST_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug \
	      -DPATCHMORPH_SANITIZE=ON -DPATCHMORPH_WERROR=$(WERROR)

test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
