# make        set up (install missing Debian packages) and build everything
# make run    ... and run the app, drawn in a browser on loopback (UI_PORT=N picks its port)
# make test   ... and run every test through CTest
# make fuzz   build the libFuzzer targets with clang and run each for FUZZ_SECONDS
# make grammars  regenerate GrammarDeck's parsers from their grammar.js (needs no build)

BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

.PHONY: all setup configure build run test bench fuzz clean grammars

all: build

setup:
	@scripts/setup

# Configuring every time picks up areas and test folders added since the last build; it takes a moment.
configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) --parallel $(JOBS)

UI_PORT ?=
run: build
	@scripts/run $(BUILD_DIR) $(if $(UI_PORT),--ui-port $(UI_PORT))

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure --parallel $(JOBS) --no-tests=error

bench: build
	@scripts/bench $(BUILD_DIR)

FUZZ_DIR     ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS      ?= RawMessageFuzzer BodyDecodingFuzzer
SANITIZERS   := -fsanitize=address,undefined,fuzzer-no-link

fuzz: setup
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_C_FLAGS="$(SANITIZERS)" -DCMAKE_CXX_FLAGS="$(SANITIZERS)" >/dev/null
	@cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target $(FUZZERS)
	@for f in $(FUZZERS); do \
		mkdir -p $(FUZZ_DIR)/corpus/$$f; \
		$$(find $(FUZZ_DIR) -type f -name $$f -perm -u+x | head -1) -max_total_time=$(FUZZ_SECONDS) \
			-rss_limit_mb=2048 $(FUZZ_DIR)/corpus/$$f || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR)

grammars:
	@GrammarDeck/generator/generate
