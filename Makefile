# Front door for players and developers. `make play` builds the game alone
# and starts it; `make test` builds everything and runs the whole test suite.
# Both install missing build dependencies with apt-get when run as root, and
# otherwise print the one command that would.
#
# Build folders: build (the game, the tests and the tools, as a developer
# builds them after every edit), build-install (make install: tuned by the
# profile of a training run), build-deb (the package), build-asan and
# build-tsan (the sanitizer runs), build-web (the web page, below). A new
# target configures its own folder with $(CONFIGURE) and builds with
# $(BUILD_STEPS), as those below do.

BUILD      ?= build
INSTALL_BUILD ?= build-install
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
# The profile-guided build of the search, for the builds that are installed
# (make install, make deb); `make deb PGO=OFF` leaves it out.
PGO        ?= ON

# Debian packages the build and the tests need.
DEPS_BUILD := cmake make g++ libncurses-dev libsdl2-dev
# The package: dpkg-shlibdeps (dpkg-dev) and file, which CPack runs to find
# the binaries' run-time dependencies.
DEPS_DEB   := $(DEPS_BUILD) dpkg-dev file
DEPS_TEST  := $(DEPS_DEB) clang-format lintian qemu-user libgtest-dev libgmock-dev libbenchmark-dev tmux fairy-stockfish clang groff-base man-db

# A pipe fails when any of its commands does: the builds below are filtered.
SHELL       := /bin/bash
.SHELLFLAGS := -o pipefail -c

# Configuring says only what matters (warnings, errors, a missing sound
# library); building prints a line per target done, and compiler warnings
# and errors whole (tools/build-steps).
CONFIGURE   := cmake --log-level=NOTICE -S .
BUILD_STEPS := 2>&1 | tools/build-steps
DEV_CONFIG  := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_PGO=OFF

.PHONY: play build test test-unit test-asan test-tsan format-check bench deb deps deps-deb deps-test install clean

play: deps
	$(CONFIGURE) -B $(BUILD) $(DEV_CONFIG) $(BUILD_STEPS)
	cmake --build $(BUILD) -j $(JOBS) --target velkris $(BUILD_STEPS)
	./$(BUILD)/src/velkris $(ARGS)

build: deps
	$(CONFIGURE) -B $(BUILD) $(DEV_CONFIG) $(BUILD_STEPS)
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_STEPS)

test: deps-test
	$(CONFIGURE) -B $(BUILD) $(DEV_CONFIG) -DVELKRIS_WERROR=ON $(BUILD_STEPS)
	cmake --build $(BUILD) -j $(JOBS) $(BUILD_STEPS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The unit suites alone, built and run in a few seconds (ctest label unit).
test-unit: deps-test
	$(CONFIGURE) -B $(BUILD) $(DEV_CONFIG) -DVELKRIS_WERROR=ON $(BUILD_STEPS)
	cmake --build $(BUILD) -j $(JOBS) --target unit-tests $(BUILD_STEPS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -L '^unit$$'

test-asan: deps-test
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVELKRIS_WERROR=ON -DVELKRIS_SANITIZE=ON -DVELKRIS_BENCH=OFF $(BUILD_STEPS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) $(BUILD_STEPS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --no-tests=error -j $(JOBS)

# Every GoogleTest suite built with clang and run under ThreadSanitizer: the
# search's threads (the parallel search in smaller searches), and the code
# kept standard C++, not only what GCC accepts. Any report fails the run.
TSAN_LABELS := ^(unit|slow|soak)$$

test-tsan: deps-test
	$(CONFIGURE) -B $(TSAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_WERROR=ON -DVELKRIS_TSAN=ON -DVELKRIS_BENCH=OFF $(BUILD_STEPS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test-suites $(BUILD_STEPS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --no-tests=error -j $(JOBS) -L '$(TSAN_LABELS)'

# One style across the tree: every C++ file as clang-format writes it.
format-check: deps-test
	@find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
	@echo "format-check: every C++ file of src, tests, tools, bench and fuzz is clang-format clean"

bench: deps-test build
	./$(BUILD)/tools/velkris-engine bench

# A Debian package of a portable build, in $(DEB_BUILD): velkris_<version>_<arch>.deb.
deb: deps-deb
	$(CONFIGURE) -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_NATIVE=OFF -DVELKRIS_DEB=ON -DVELKRIS_PGO=$(PGO) -DVELKRIS_TESTS=OFF -DVELKRIS_BENCH=OFF $(BUILD_STEPS)
	cmake --build $(DEB_BUILD) -j $(JOBS) $(BUILD_STEPS)
	cd $(DEB_BUILD) && cpack -G DEB

# The game and the engine tuned for this machine and by the profile, into
# $(PREFIX).
install: deps
	$(CONFIGURE) -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKRIS_PGO=$(PGO) -DVELKRIS_TESTS=OFF -DVELKRIS_BENCH=OFF $(BUILD_STEPS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS) $(BUILD_STEPS)
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX)

deps:
	@tools/ensure-deps $(DEPS_BUILD)

deps-deb:
	@tools/ensure-deps $(DEPS_DEB)

deps-test:
	@tools/ensure-deps $(DEPS_TEST)

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(DEB_BUILD)

# --- the game as a web page ----------------------------------------------------
# The site, in $(WEB_BUILD)/site: the game compiled with Debian's emscripten
# into static files for any web host. emcc runs on the Node of the machine
# (Debian's when there is none), which must find Debian's JavaScript modules.
# The browser test drives Debian's chromium through puppeteer-core from npm
# (tests/web/package.json).
WEB_BUILD ?= build-web
WEB_PORT  ?= 8080
WEB_ENV   := NODE_PATH=/usr/share/nodejs

.PHONY: web web-serve test-web deps-web deps-web-test clean-web

web: deps-web
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELKRIS_WERROR=ON
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "web: the site is in $(WEB_BUILD)/site (make web-serve serves it)"

# Serves the site at http://localhost:$(WEB_PORT)/ with the headers it needs.
web-serve: web
	node web/serve.mjs $(WEB_BUILD)/site $(WEB_PORT)

# The native velkris-engine too, whose answers the page's must match.
test-web: deps deps-web-test web
	$(CONFIGURE) -B $(BUILD) $(DEV_CONFIG) -DVELKRIS_WERROR=ON $(BUILD_STEPS)
	cmake --build $(BUILD) -j $(JOBS) --target velkris-engine $(BUILD_STEPS)
	cd tests/web && npm ci --no-audit --no-fund
	VELKRIS_ENGINE=$(CURDIR)/$(BUILD)/tools/velkris-engine node tests/web/browser_test.mjs $(WEB_BUILD)/site

deps-web:
	@command -v node >/dev/null || tools/ensure-deps nodejs
	@tools/ensure-deps emscripten

deps-web-test: deps-web
	@command -v npm >/dev/null || tools/ensure-deps npm
	@tools/ensure-deps chromium

clean: clean-web
clean-web:
	rm -rf $(WEB_BUILD)
