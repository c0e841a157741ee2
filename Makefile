# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
# Where `make install` puts the program: the user's own folders unless told otherwise.
PREFIX ?= $(HOME)/.local
# More options of the build's configure step (full debug information: -DTERVIK_DEBUG_INFO_LEVEL=2).
CMAKE_OPTIONS ?=
BENCHMARKS = OFF

.PHONY: deps configure build program run test gallery bench clean install uninstall

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERVIK_BUILD_BENCHMARKS=$(BENCHMARKS) $(CMAKE_OPTIONS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# What runs: the program and every library it loads (Tervik depends on them), not the tests.
program: configure
	@cmake --build $(BUILD) -j $(JOBS) --target Tervik

run: program
	$(BUILD)/bin/Tervik

# The tests' build also builds the benchmarks (it never runs them), so that no change breaks them
# unseen; a few programs more in the same tree cost far less than a tree of their own.
test: BENCHMARKS = ON
test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Pictures of the pages and widgets in both colour sets (build/gallery), to look at.
gallery: configure
	@bash scripts/gallery.sh $(BUILD)

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTERVIK_BUILD_BENCHMARKS=ON -DTERVIK_OPTIMISE_TEST_CODE=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake -D "PREFIX=$(PREFIX)" -P cmake/uninstall.cmake

clean:
	rm -rf $(BUILD) $(BUILD)-bench
