# The whole set-up: `make run` and `make test` install what is missing, build and go.
# Each target builds only what it runs: `make run` kvxprog, `make build` kvxprog and kd900sim,
# `make test` and `make all` everything (the test programs, benchmarks and Moxvale too).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
.DEFAULT_GOAL := build

.PHONY: all deps configure build run test test-clang bench fuzz test-asan fault-sweep \
        stress-audio format format-check clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_WERROR=ON $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS) --target kvxprog kd900sim

# kvxprog is a window: without a display to show it on, `make run` says so and stops before
# installing or building anything.
ifneq ($(filter run,$(MAKECMDGOALS)),)
ifeq ($(DISPLAY)$(WAYLAND_DISPLAY)$(QT_QPA_PLATFORM),)
$(error make run needs a display, and DISPLAY is not set: run it in a desktop session, or in a virtual display with xvfb-run make run)
endif
endif

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kvxprog
	$(BUILD)/shell/kvxprog

all: configure
	cmake --build $(BUILD) -j $(JOBS)

test: all
	@XDG_RUNTIME_DIR=$${XDG_RUNTIME_DIR:-/tmp/kvx-runtime-$$(id -u)} bash scripts/start-audio.sh
	XDG_RUNTIME_DIR=$${XDG_RUNTIME_DIR:-/tmp/kvx-runtime-$$(id -u)} \
	    ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Runs every benchmark program CMake lists, all of them even when one fails, and then says which
# failed (a benchmark fails only on a wrong result, never on its timing).
bench: all
	@[ -f $(BUILD)/benches.txt ] || { echo "No benchmarks in $(BUILD) (configured with KVX_BENCH=OFF)"; exit 1; }
	@failed=""; while read -r b; do echo "== $$b"; "$$b" || failed="$$failed $$b"; done < $(BUILD)/benches.txt; \
	    [ -z "$$failed" ] || { echo "Benchmarks failed:$$failed"; exit 1; }

# libFuzzer harnesses in build-fuzz (clang); FUZZ_TIME, FUZZ_TARGETS, FUZZ_PARALLEL: fuzz/run.sh.
fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh

# The same suite built with clang in its own folder (installs clang when missing; not in CI).
test-clang:
	@bash scripts/install-deps.sh clang
	$(MAKE) test BUILD=build-clang CMAKE_FLAGS="-DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS)"

# Warnings are not errors here: the sanitizers' instrumentation makes GCC warn falsely.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DKVX_SANITIZE=ON -DKVX_BENCH=OFF -DKVX_WERROR=OFF"

# Every line of a complete serial upload refused in turn, then a sample of lines left
# unanswered, each followed by a changes-only upload (minutes; `make test` runs a sample).
fault-sweep: configure
	cmake --build $(BUILD) -j $(JOBS) --target fault_sweep
	QT_QPA_PLATFORM=offscreen KVX_FIXTURES=$(CURDIR)/tests/fixtures QTEST_FUNCTION_TIMEOUT=3600000 \
	    $(BUILD)/tests/reliability/fault_sweep

# 1,000 DTMF keys in keyed transmissions of 20 through the real sound path into a sound server
# of its own while every core is kept busy (two busy loops per core), recorded and checked:
# every key heard whole and none reported (a few minutes; not part of `make test`).
# STRESS=heavy: six busy loops per core and a build of the tree beside it; every key missing or
# cut must be one the program reported, and nothing of a transmission may be heard after a key
# of it was cut or lost (scripts/stress-audio.sh; KVX_STRESS_FREEZE=1 freezes the run too).
STRESS ?= normal
stress-audio: configure
	cmake --build $(BUILD) -j $(JOBS) --target audio_stress
	bash scripts/stress-audio.sh $(BUILD) $(STRESS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming each file and line, when a tracked source is not as `make format` leaves it.
format-check:
	@bash scripts/install-deps.sh clang-format
	git ls-files -z '*.cpp' '*.h' | xargs -0 -P $(JOBS) -n 50 clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD)
