# Front door for players and developers. `make play` builds and starts the
# game; `make test` builds and runs the whole test suite. Both install missing
# build dependencies with apt-get when run as root, and otherwise print the one
# command that would.

BUILD      ?= build
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

# Debian packages the build and the tests need.
DEPS_BUILD := cmake make g++ libncurses-dev libsdl2-dev
DEPS_TEST  := $(DEPS_BUILD) libgtest-dev libgmock-dev libbenchmark-dev tmux fairy-stockfish clang groff-base man-db

.PHONY: play build test test-asan test-clang test-tsan bench deps deps-test install clean

play: deps build
	./$(BUILD)/src/velkris $(ARGS)

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELKRIS_WERROR=ON -DVELKRIS_SANITIZE=ON -DVELKRIS_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# The unit suites built with clang as well, so that the code stays standard C++
# and not only what GCC accepts (the tmux, docs and sound scripts run once, above).
test-clang: deps-test
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_WERROR=ON -DVELKRIS_BENCH=OFF
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS) -E '^(tmux|docs|sound|package)[.]'

# The search's threads under ThreadSanitizer: the parallel search against one
# thread and the search tests, in smaller searches; any report fails the run.
TSAN_TESTS := ^(ParallelSearch|SearchTest|TraceTest|ComputerTest|EngineToolTest)[.]

test-tsan: deps-test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_WERROR=ON -DVELKRIS_TSAN=ON -DVELKRIS_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_ai velkris-engine
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 VELKRIS_PARALLEL_TOP_LEVEL=6 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

bench: deps-test build
	./$(BUILD)/tools/velkris-engine bench

install: deps build
	cmake --install $(BUILD) --prefix $(PREFIX)

deps:
	@tools/ensure-deps $(DEPS_BUILD)

deps-test:
	@tools/ensure-deps $(DEPS_TEST)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(TSAN_BUILD)
