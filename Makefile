# Thin wrapper around the CMake tree: the README's commands.
JOBS ?= $(shell nproc)

.PHONY: all deps run check bench install deb clean

all: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

deps:
	@scripts/install-deps

run: all
	./build/vokmar

check: deps
	cmake -S . -B build-check -DCMAKE_BUILD_TYPE=Sanitize
	cmake --build build-check -j $(JOBS)
	cd build-check && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVOK_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@for b in bench/*.sh; do echo "== $$b"; bash "$$b" build-bench || exit 1; done

install: all
	cmake --install build

# dist/vokmar_VERSION_ARCH.deb and dist/quorvel_VERSION_ARCH.deb
deb: deps
	scripts/make-deb dist

clean:
	rm -rf build build-check build-bench build-fuzz build-deb dist
