# Front door for players and developers. `make play` builds and starts the
# game; `make test` builds and runs the whole test suite. Both install missing
# build dependencies with apt-get when run as root, and otherwise print the one
# command that would.

BUILD      ?= build
ASAN_BUILD ?= build-asan
CLANG_BUILD ?= build-clang
TSAN_BUILD ?= build-tsan
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local

# Debian packages the build and the tests need.
DEPS_BUILD := cmake make g++ libncurses-dev libsdl2-dev
# The package: dpkg-shlibdeps (dpkg-dev) and file, which CPack runs to find
# the binaries' run-time dependencies.
DEPS_DEB   := $(DEPS_BUILD) dpkg-dev file
DEPS_TEST  := $(DEPS_DEB) clang-format lintian qemu-user libgtest-dev libgmock-dev libbenchmark-dev tmux fairy-stockfish clang groff-base man-db

.PHONY: play build test test-asan test-clang test-tsan format-check bench deb deps deps-deb deps-test install clean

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
# thread, the split points and the worker threads on their own, and the search
# tests, in smaller searches; any report fails the run.
TSAN_TESTS := ^(ParallelSearch|SplitPoints|Workers|SearchTest|TraceTest|ComputerTest|EngineToolTest)[.]

test-tsan: deps-test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_WERROR=ON -DVELKRIS_TSAN=ON -DVELKRIS_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_ai test_platform velkris-engine
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# One style across the tree: every C++ file as clang-format writes it.
format-check: deps-test
	@find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
	@echo "format-check: every C++ file of src, tests, tools, bench and fuzz is clang-format clean"

bench: deps-test build
	./$(BUILD)/tools/velkris-engine bench

# A Debian package of a portable build, in $(DEB_BUILD): velkris_<version>_<arch>.deb.
deb: deps-deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_NATIVE=OFF -DVELKRIS_DEB=ON -DVELKRIS_TESTS=OFF -DVELKRIS_BENCH=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

install: deps build
	cmake --install $(BUILD) --prefix $(PREFIX)

deps:
	@tools/ensure-deps $(DEPS_BUILD)

deps-deb:
	@tools/ensure-deps $(DEPS_DEB)

deps-test:
	@tools/ensure-deps $(DEPS_TEST)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) $(TSAN_BUILD) $(DEB_BUILD)
