# Thin wrapper over CMake. `make play` and `make test` are all a new user needs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# make install: where to (DESTDIR, when set, goes in front of it).
PREFIX ?= /usr/local
DESTDIR ?=

# The sanitizer build (AddressSanitizer, LeakSanitizer, UBSan) of the unit
# tests, the clang build of the fuzz targets, and their run lengths.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
TEST_FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 600

.PHONY: all deps configure play test clean distclean screenshots asan fuzz-build fuzz soak bench handheld handheld-test ports web serve-web

# The browser build: pages, scripts, WebAssembly and data in $(WEB_BUILD).
WEB_BUILD ?= build-web

# The Windows build and its Wine prefix.
WINDOWS_BUILD ?= build-windows

# The handheld builds: cross-compiled for arm64 or armhf, tested under qemu-user.
ARCH ?= arm64
HANDHELD_ARCHS = arm64 armhf
# Its unit tests are built only for handheld-test.
HANDHELD_TESTS ?= OFF

# Everything, tests and benchmarks included, with the developers' packages.
all: deps
	@sh scripts/configure $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUORVEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps play test deb

.PHONY: game play-deps install uninstall deb

# Only the game, its tools and what installing needs, with the players' packages.
game: play-deps
	@sh scripts/configure $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQUORVEL_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

play-deps:
	@sh scripts/install-deps play

install: game
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes what the last make install from $(BUILD) put (its files, then the
# folders it made once they are empty), as its record says; players' own game
# folders stay. An earlier install into another place is the next one removed.
INSTALL_RECORD ?= $(abspath $(BUILD))/installed.txt
uninstall:
	cmake -DINSTALL_RECORD=$(INSTALL_RECORD) -P dist/uninstall.cmake

deb: game
	@sh scripts/install-deps deb
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/quorvel_*.deb

play: game
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make play: no display found (DISPLAY is not set); start it from a desktop session"; \
		exit 1; \
	fi
	cd $(BUILD)/game && ./quorvel

test: all web asan fuzz-build
	@sh scripts/configure $(BUILD) -DQUORVEL_WEB_BUILD=$(abspath $(WEB_BUILD))
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE e2e
	bash fuzz/run.sh regress $(FUZZ_BUILD)
	FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) bash fuzz/run.sh campaign $(FUZZ_BUILD)
	$(MAKE) --no-print-directory handheld-test
	$(MAKE) --no-print-directory windows-test

asan: deps
	@sh scripts/configure $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DBUILD_TESTING=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

fuzz-build: deps
	@sh scripts/configure $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DQUORVEL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	bash fuzz/run.sh regress $(FUZZ_BUILD)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) bash fuzz/run.sh campaign $(FUZZ_BUILD)

soak: all
	SOAK_SECONDS=$(SOAK_SECONDS) bash tests/soak/soak.sh $(BUILD)/game data/levels

bench: all web
	bash bench/run.sh $(BUILD) $(WEB_BUILD)

# One handheld build in build-$(ARCH)/, made inside a Debian 11 system of its
# own (scripts/handheld/buildroot.sh, kept in build-cache/handheld/) so that it
# runs on firmwares with glibc 2.30, and gathered for the ports package in
# build-$(ARCH)/handheld/.
handheld:
	@case " $(HANDHELD_ARCHS) " in *" $(ARCH) "*) ;; \
		*) echo "make handheld: ARCH=$(ARCH) is not one of: $(HANDHELD_ARCHS)"; exit 1 ;; esac
	@sh scripts/install-deps arm
	sh scripts/handheld/buildroot.sh run sh -c 'cmake -S . -B build-$(ARCH) \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-$(ARCH).cmake -DCMAKE_BUILD_TYPE=Release \
		-DBUILD_TESTING=$(HANDHELD_TESTS) >/dev/null && cmake --build build-$(ARCH) -j $(JOBS) && \
		sh scripts/handheld/pack.sh build-$(ARCH) $(ARCH)'

# The ports package of both handheld builds: build-ports/quorvel3d.zip.
ports:
	@for arch in $(HANDHELD_ARCHS); do $(MAKE) --no-print-directory handheld ARCH=$$arch || exit 1; done
	sh scripts/handheld/ports.sh build-ports $(addprefix build-,$(HANDHELD_ARCHS))

# Both handheld builds: their unit tests under qemu-user in the build system,
# the C library versions they need, their frames against this machine's, the
# ports package and its launch script, and both games played under emulation
# on Debian 11 and Debian 12.
handheld-test: all
	@for arch in $(HANDHELD_ARCHS); do $(MAKE) --no-print-directory handheld ARCH=$$arch HANDHELD_TESTS=ON || exit 1; done
	sh scripts/handheld/ports.sh build-ports $(addprefix build-,$(HANDHELD_ARCHS))
	@for arch in $(HANDHELD_ARCHS); do \
		sh scripts/handheld/buildroot.sh run sh -c "cd build-$$arch && ctest --output-on-failure --no-tests=error" || exit 1; done
	bash tests/handheld/run.sh $(BUILD) $(HANDHELD_ARCHS)

# The Windows build: $(WINDOWS_BUILD)/quorvel3d-windows-x64.zip, cross-compiled
# with mingw-w64 (scripts/windows/build.sh), and its tests under Wine.
.PHONY: windows windows-test
windows:
	@sh scripts/install-deps windows
	sh scripts/windows/build.sh $(WINDOWS_BUILD) $(JOBS)

windows-test: all windows
	bash tests/windows/run.sh $(WINDOWS_BUILD) $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD) $(addprefix build-,$(HANDHELD_ARCHS)) build-ports \
		$(WINDOWS_BUILD)

# Also the systems and packages the handheld builds and the bare-system test
# keep in build-cache/ (about 3 GB after make ports and make test), which
# only root may remove (their files are root's).
distclean: clean
	rm -rf build-cache

web: all
	@sh scripts/install-deps web
	sh web/build.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# Serves the browser build on 127.0.0.1 at a free port, printed at start.
serve-web: web
	node web/serve.mjs $(WEB_BUILD)

# The README's pictures, taken from the real game under Xvfb, and the level
# editor's page in headless Chromium.
screenshots: all web
	bash tools/maintainer/screenshots.sh $(BUILD)/game docs/screenshots
	bash tests/web/deps.sh
	node tools/maintainer/editor_screenshot.mjs $(WEB_BUILD) docs/screenshots/editor.png
