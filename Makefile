# Thin wrapper over CMake. `make play` and `make test` are all a new user needs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure play test clean screenshots

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps

play: all
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make play: no display found (DISPLAY is not set); start it from a desktop session"; \
		exit 1; \
	fi
	cd $(BUILD)/game && ./quorvel

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# The README's pictures, taken from the real game under Xvfb.
screenshots: all
	bash tools/screenshots.sh $(BUILD)/game docs/screenshots
