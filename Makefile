# make        set up (install missing Debian packages) and build everything
# make run    ... and run the proxy host on its defaults
# make test   ... and run every test through CTest
# make grammars  regenerate GrammarDeck's parsers from their grammar.js (needs no build)

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

.PHONY: all setup configure build run test bench clean grammars

all: build

setup:
	@scripts/setup

# Configuring every time picks up areas and test folders added since the last build; it takes a moment.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	@scripts/run $(BUILD_DIR)

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS) --no-tests=error

bench: build
	@scripts/bench $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)

grammars:
	@GrammarDeck/generator/generate
