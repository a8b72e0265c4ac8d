# The two commands of the README: `make run` and `make test`. Each installs what is missing.
.PHONY: run test setup native win32 fuzz-build bench fuzz dist check-reproducible pictures
SECONDS ?= 600

setup:
	bash tools/setup.sh

native: setup
	cmake --preset native
	cmake --build --preset native

win32: setup
	cmake --preset win32
	cmake --build --preset win32

fuzz-build: setup
	cmake --preset fuzz
	cmake --build --preset fuzz

test: native fuzz-build win32
	ctest --preset native
	ctest --preset fuzz
	ctest --preset win32
	bash tests/dist/reproducible.sh

run: win32
	bash tools/demo.sh

# The pictures of docs/ taken again: all of them, or the groups in PICTURES (demo, comparison,
# players).
pictures: win32
	bash tools/pictures.sh $(PICTURES)

bench: native win32
	bash bench/run.sh

fuzz: setup
	bash tools/fuzz.sh $(SECONDS)

# The release: dist/Zandrel-<version>.zip, from a tree with no changes.
dist: setup
	bash tools/dist.sh

check-reproducible: setup
	bash tests/dist/reproducible.sh
