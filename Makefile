# make        set up (install missing Debian packages) and build everything
# make run    ... and run the app, drawn in a browser on loopback (UI_PORT=N picks its port)
# make test   ... and run every test through CTest (the screen-reader journeys with Orca among them)
# make test-screenreader  ... and run only the screen-reader journeys
# make fuzz   build the libFuzzer targets with clang and run each for FUZZ_SECONDS (FUZZERS: some of them)
# make sanitize  run the tests under AddressSanitizer, UndefinedBehaviorSanitizer and ThreadSanitizer
# make grammars  regenerate GrammarDeck's parsers from their grammar.js (needs no build)

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

.PHONY: all setup configure build run test test-screenreader bench fuzz sanitize clean grammars

all: build

setup:
	@scripts/setup

# Configuring every time picks up areas and test folders added since the last build; it takes a moment.
# SCREENREADER=OFF leaves the screen-reader journeys out of the build's tests.
SCREENREADER ?= ON
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DTARNWICK_SCREENREADER=$(SCREENREADER) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

UI_PORT ?=
run: build
	@scripts/run $(BUILD_DIR) $(if $(UI_PORT),--ui-port $(UI_PORT))

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS) --no-tests=error

test-screenreader: build
	@ctest --test-dir $(BUILD_DIR) -L ScreenReader --output-on-failure --parallel $(JOBS) --no-tests=error

bench: build
	@scripts/bench $(BUILD_DIR)

# The fuzz build instruments every library (TARNWICK_FUZZ); the flags are set here empty so that none left in
# an older cache adds to them.
FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS      ?=

fuzz:
	@scripts/setup fuzz
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS= -DCMAKE_CXX_FLAGS= >/dev/null
	@cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target $(or $(FUZZERS),$$(cut -f1 $(FUZZ_DIR)/fuzzers.tsv))
	@scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZERS)

# Heavy builds (build-asan, build-tsan): at most SANITIZE_JOBS compile and test jobs.
SANITIZE_JOBS ?= 4

sanitize: setup
	@scripts/sanitize $(SANITIZE_JOBS)

clean:
	rm -rf $(BUILD_DIR)

grammars:
	@GrammarDeck/generator/generate
