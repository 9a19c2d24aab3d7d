# Entry points: `make` builds build/tavlin, `make test` installs what the
# tests need and runs them all, `make demo` runs the door on examples/,
# `make install` installs the door, `make deb` builds a Debian package and
# `make screenshots` takes pictures of the caller's screen into docs/.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
DEB_OUT ?= .
SCREENSHOTS_DIR ?= docs
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build-deps deps configure test test-asan demo install deb screenshots fuzz bench clean

all: build-deps configure
	cmake --build $(BUILD) --target tavlin -j $(JOBS)

# make, make demo and make install need only cmake, ninja and g++.
build-deps:
	@sh tools/install-deps.sh build

# Everything the tests use.
deps:
	@sh tools/install-deps.sh test

# A tree configured here builds the tests whose packages are installed.
configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

# Configured again with every test required: a tree first configured
# without the test packages gets its tests now.
test: deps
	cmake -S . -B $(BUILD) -G Ninja -DTAVLIN_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@test -f $(ASAN_BUILD)/build.ninja || cmake -S . -B $(ASAN_BUILD) -G Ninja -DTAVLIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DTAVLIN_TESTS=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

demo: all
	sh examples/run-demo.sh $(BUILD)/tavlin

# PREFIX (default /usr/local) and DESTDIR as usual:
#   make install PREFIX=/usr DESTDIR=/tmp/stage
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# tavlin_VERSION_ARCH.deb in DEB_OUT, built in a tree of its own with
# Debian's build flags.
deb: build-deps
	sh packaging/make-deb.sh "$(DEB_BUILD)" "$(DEB_OUT)" $(JOBS)

# Pictures of the caller's screen at the menu and in two topics, from the
# door's real output, as PNG files in SCREENSHOTS_DIR.
screenshots: deps
	@grep -q tavlin_screenshot $(BUILD)/build.ninja 2>/dev/null || cmake -S . -B $(BUILD) -G Ninja -DTAVLIN_TESTS=ON
	cmake --build $(BUILD) --target tavlin tavlin_screenshot -j $(JOBS)
	sh tools/screenshots.sh $(BUILD) "$(SCREENSHOTS_DIR)"

fuzz: deps
	@test -f $(FUZZ_BUILD)/build.ninja || CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DTAVLIN_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh tools/run-fuzz.sh $(FUZZ_BUILD) $${FUZZ_SECONDS:-30}

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS)
	sh tools/run-bench.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
