# The two commands a new user types. Everything else is set up by them.
JOBS ?= $(shell nproc)

.PHONY: run test

run:
	scripts/setup
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DWRENFOLD_TESTS=OFF
	cmake --build build/release -j $(JOBS)
	scripts/run-app build/release/workspace/wrenfold $(PROJECT)

test:
	scripts/setup
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DWRENFOLD_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
