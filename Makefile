# The two commands of the README: `make run` and `make test`. Each installs what is missing.
.PHONY: run test build setup bench

setup:
	bash tools/setup.sh

build: setup
	cmake --preset native
	cmake --build --preset native
	cmake --preset win32
	cmake --build --preset win32

test: build
	ctest --preset native
	ctest --preset win32

run: build
	bash tools/demo.sh

bench: build
	bash bench/run.sh
