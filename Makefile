# Thin wrapper over CMake. `make play` and `make test` are all a new user needs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The sanitizer build (AddressSanitizer, LeakSanitizer, UBSan) of the unit
# tests, the clang build of the fuzz targets, and their run lengths.
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
TEST_FUZZ_SECONDS ?= 60
SOAK_SECONDS ?= 600

.PHONY: all deps configure play test clean screenshots asan fuzz-build fuzz soak bench web serve-web

# The browser build: pages, scripts, WebAssembly and data in $(WEB_BUILD).
WEB_BUILD ?= build-web

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps play test

play: all
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make play: no display found (DISPLAY is not set); start it from a desktop session"; \
		exit 1; \
	fi
	cd $(BUILD)/game && ./quorvel

test: all web asan fuzz-build
	cmake -S . -B $(BUILD) -DQUORVEL_WEB_BUILD=$(abspath $(WEB_BUILD)) >/dev/null
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	bash fuzz/run.sh regress $(FUZZ_BUILD)
	FUZZ_SECONDS=$(TEST_FUZZ_SECONDS) bash fuzz/run.sh campaign $(FUZZ_BUILD)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DQUORVEL_FUZZ=ON >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_level fuzz_settings

fuzz: fuzz-build
	bash fuzz/run.sh regress $(FUZZ_BUILD)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh campaign $(FUZZ_BUILD)

soak: all
	SOAK_SECONDS=$(SOAK_SECONDS) bash tests/soak/soak.sh $(BUILD)/game data/levels

bench: all web
	bash bench/run.sh $(BUILD) $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)

web: all
	@sh scripts/install-deps web
	sh web/build.sh $(BUILD) $(WEB_BUILD) $(JOBS)

# Serves the browser build on 127.0.0.1 at a free port, printed at start.
serve-web: web
	node web/serve.mjs $(WEB_BUILD)

# The README's pictures, taken from the real game under Xvfb.
screenshots: all
	bash tools/screenshots.sh $(BUILD)/game docs/screenshots
