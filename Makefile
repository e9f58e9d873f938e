# The commands a new user types. Everything else is set up by them.
JOBS ?= $(shell nproc)
# How long make fuzz runs each fuzz target, in seconds; FUZZ_TARGETS picks some of them (default: all).
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=

.PHONY: run test fuzz

run:
	scripts/setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRENFOLD_TESTS=OFF -DWRENFOLD_BENCH=OFF
	cmake --build build/release -j $(JOBS)
	scripts/run-app build/release/workspace/wrenfold $(PROJECT)

test:
	scripts/setup --tests
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWRENFOLD_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	# A plain release build with the default options must build too: the program, the test programs and
	# the benchmarks, in a tree of its own.
	cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release-check -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

fuzz:
	scripts/setup --tests
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DWRENFOLD_FUZZ=ON -DWRENFOLD_TESTS=OFF -DWRENFOLD_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzz_targets
	scripts/fuzz build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)
