# make run: install what is missing, build, start Folvane (under Xvfb with a screenshot if there is no display)
# make test: install what is missing, check the formatting, build, run every test under Wine, JOBS at a time,
#            each test process with an X display and a Wine prefix of its own (tools/test-slot.sh), the
#            windowless ones with none; then the in-process tests once more, in shards side by side, in a
#            build with the library's run-time checks
BUILD ?= build
CMAKE_FLAGS ?=
# As many builds and test processes at once as the machine has cores.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CHECKED_BUILD ?= $(BUILD)/checked

.PHONY: all deps configure build build-tests build-bench run format-check test bench screenshot clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS)

# The program alone: the default build of the CMake project.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-tests: configure
	cmake --build $(BUILD) -j $(JOBS) --target Folvane test_programs

build-bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs

run: build
	@tools/run.sh $(BUILD)

# The C++ sources as .clang-format formats them: checked before the tests.
format-check: deps
	@tools/check-format.sh

test: format-check build-tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@[ -f $(CHECKED_BUILD)/build.ninja ] || cmake -S . -B $(CHECKED_BUILD) -G Ninja \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DFOLVANE_CHECKED=ON $(CMAKE_FLAGS)
	cmake --build $(CHECKED_BUILD) -j $(JOBS) --target pure_tests framework_tests app_tests
	ctest --test-dir $(CHECKED_BUILD) --output-on-failure -j $(JOBS) -L in_process

bench: build-bench
	@tools/with-display.sh tools/bench.sh $(BUILD)

screenshot: build
	@tools/screenshot.sh $(BUILD)

clean:
	rm -rf $(BUILD)
