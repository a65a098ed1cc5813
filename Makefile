# Shortcuts over CMake. Each one first installs the Debian packages that it lacks; `./run TARGET`
# does the same for make itself.

JOBS ?= $(shell nproc)
# A new compiler's new warning must not stop a user's build; .ci/run sets this to ON.
WARNINGS_AS_ERRORS ?= OFF
NEED = scripts/install_packages.sh
RELEASE = cmake --preset release --log-level=WARNING -DRKDB_WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS)
CTEST = ctest --output-on-failure --no-tests=error --parallel $(JOBS) --test-dir
SOURCES = $(shell find $(wildcard include source tests examples bench fuzz) -name '*.h' -o -name '*.cpp')

.PHONY: all configure test demo install bench test-asan test-tsan fuzz check-install tidy format \
	check-format clean

all: configure
	cmake --build build

configure:
	@$(NEED) g++ cmake ninja-build libgtest-dev libgmock-dev
	$(RELEASE)

test: all
	$(CTEST) build

demo: configure
	cmake --build build --target rkdb_demo
	cd build && examples/rkdb_demo

# Installs what `make` built under /usr/local, with pkg-config to find it there. It neither
# configures nor builds, so that it may run as root after a user's own build.
install:
	@$(NEED) pkgconf
	cmake --install build
	ldconfig

# BENCH_ARGS is the scale and the number of rounds, by default "1 5".
bench: configure
	@$(NEED) libsqlite3-dev wamerican
	$(RELEASE) -DRKDB_BUILD_BENCH=ON
	cmake --build build --target rkdb_bench
	cd build && bench/rkdb_bench $(BENCH_ARGS)

check-install: all
	@$(NEED) pkgconf
	scripts/check_install.sh

test-asan:
	@$(NEED) clang libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev
	cmake --preset asan --log-level=WARNING
	cmake --build build/asan
	$(CTEST) build/asan

# ThreadSanitizer cannot start under the wide address randomisation of some kernels.
FIXED_ADDRESSES = $(shell setarch -R true 2>/dev/null && echo setarch -R)

test-tsan:
	@$(NEED) clang libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev
	cmake --preset tsan --log-level=WARNING
	cmake --build build/tsan --target thread_tests
	$(FIXED_ADDRESSES) $(CTEST) build/tsan/tests/host/threads

# Fuzzes FUZZ_TARGETS, by default all, for FUZZ_SECONDS each and JOBS at a time.
FUZZ_SECONDS ?= 60
fuzz:
	@$(NEED) clang libclang-rt-dev llvm cmake ninja-build libgtest-dev libgmock-dev
	cmake --preset fuzz --log-level=WARNING
	cmake --build build/fuzz --target rkdb_fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

tidy:
	@$(NEED) clang clang-tidy libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev
	cmake --preset asan --log-level=WARNING
	scripts/tidy.sh build/asan $(JOBS)

format:
	@$(NEED) clang-format
	@clang-format -i $(SOURCES)

check-format:
	@$(NEED) clang-format
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf build
