# Entry points: `make` builds build/tavlin, `make test` installs what the
# tests need and runs them all, `make demo` runs the door on examples/.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc)

.PHONY: all deps configure test test-asan demo fuzz bench clean

all: configure
	cmake --build $(BUILD) --target tavlin -j $(JOBS)

deps:
	@sh tools/install-deps.sh

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

test: deps configure
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) -G Ninja -DTAVLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

demo: all
	sh examples/run-demo.sh $(BUILD)/tavlin

fuzz: deps
	@test -f $(FUZZ_BUILD)/build.ninja || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTAVLIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh tools/run-fuzz.sh $(FUZZ_BUILD) $${FUZZ_SECONDS:-30}

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS)
	sh tools/run-bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
