# Shortcuts over CMake. Each one first installs the Debian packages that it lacks; `./run TARGET`
# does the same for make itself.

JOBS ?= $(shell nproc)
# A new compiler's new warning must not stop a user's build; .ci/run sets this to ON.
WARNINGS_AS_ERRORS ?= OFF
NEED = scripts/install_packages.sh
# What a target needs, its prerequisites' needs included, so that one call names all that it lacks.
# Make hands a target's value down to the prerequisites that it runs.
PACKAGES = g++ cmake ninja-build libgtest-dev libgmock-dev
CLANG_PACKAGES = clang libclang-rt-dev cmake ninja-build libgtest-dev libgmock-dev
RELEASE = cmake --preset release --log-level=WARNING -DRKDB_WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS)
CTEST = ctest --output-on-failure --no-tests=error --parallel $(JOBS) --test-dir
SOURCES = $(shell find $(wildcard include source tests examples bench fuzz) -name '*.h' -o -name '*.cpp')

.PHONY: all configure test test-build-types demo install bench test-asan test-tsan fuzz check-install \
	tidy format check-format clean

all: configure
	cmake --build build

configure:
	@$(NEED) $(PACKAGES)
	$(RELEASE)

test: all
	$(CTEST) build

# The deepest tables and rows on a host's stack, in a plain optimised build (-O3 with g++) and in
# one without optimisation: the presets build neither. Each builds the library and these tests only.
NESTING_TESTS = tests/database/data_nesting_tests tests/host/host_nesting_tests
test-build-types:
	@$(NEED) $(PACKAGES)
	for build in release-o3:Release debug:Debug; do \
	  dir=build/$${build%%:*}; \
	  cmake -B $$dir -G Ninja -DCMAKE_BUILD_TYPE=$${build#*:} --log-level=WARNING \
	    -DRKDB_WARNINGS_AS_ERRORS=$(WARNINGS_AS_ERRORS) && \
	  cmake --build $$dir --target $(notdir $(NESTING_TESTS)) && \
	  for test in $(NESTING_TESTS); do $$dir/$$test || exit 1; done || exit 1; \
	done

demo: configure
	cmake --build build --target rkdb_demo
	cd build && examples/rkdb_demo

# Installs what `make` built under PREFIX, and below DESTDIR where that is given, as a package
# stages its files. It neither configures nor builds, so that it may run as root after a user's own
# build, and it asks for root only where the user cannot write the folder. pkgconf, which the .pc
# file needs, and the loader's cache belong to the system: only root installing onto it sees to
# them. A user without root is told what to set instead, and a staged install leaves both to its
# package.
PREFIX ?= /usr/local
LIVE_AS_ROOT = [ -z "$(DESTDIR)" ] && [ "$$(id -u)" = 0 ]
# The nearest folder on the way to the target that is there already is the one written to.
WRITABLE = folder="$(DESTDIR)$(PREFIX)"; \
	while [ ! -e "$$folder" ]; do folder=$$(dirname "$$folder"); done; [ -w "$$folder" ]
# The library's folder under PREFIX, as the build was configured.
LIBDIR = $(PREFIX)/$(shell sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' build/CMakeCache.txt \
	2>/dev/null)
install:
	@[ -f build/CMakeCache.txt ] || { echo "Nothing is built yet: ./run all first" >&2; exit 1; }
	@$(WRITABLE) || { echo "Installing under $(DESTDIR)$(PREFIX) needs root: run this as root" \
	  "(for example with sudo), which installs pkgconf too, or add PREFIX=\$$HOME/.local" \
	  "to install under a folder of your own" >&2; exit 1; }
	@if $(LIVE_AS_ROOT); then $(NEED) pkgconf; fi
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"
	@if $(LIVE_AS_ROOT); then ldconfig; elif [ -z "$(DESTDIR)" ]; then \
	  echo "Installed under $(PREFIX): pkg-config finds it with PKG_CONFIG_PATH=$(LIBDIR)/pkgconfig," \
	    "and programs linked with its flags run with LD_LIBRARY_PATH=$(LIBDIR)"; \
	  command -v pkg-config >/dev/null || echo "pkg-config is missing, and only root can install" \
	    "it: ask an administrator for pkgconf, or use CMake with CMAKE_PREFIX_PATH=$(PREFIX)"; \
	fi

# BENCH_ARGS is the scale and the number of rounds, by default "1 5".
bench: PACKAGES += libsqlite3-dev wamerican
bench: configure
	@$(NEED) $(PACKAGES)
	$(RELEASE) -DRKDB_BUILD_BENCH=ON
	cmake --build build --target rkdb_bench
	cd build && bench/rkdb_bench $(BENCH_ARGS)

check-install: PACKAGES += pkgconf
check-install: all
	@$(NEED) $(PACKAGES)
	scripts/check_install.sh

test-asan:
	@$(NEED) $(CLANG_PACKAGES)
	cmake --preset asan --log-level=WARNING
	cmake --build build/asan
	$(CTEST) build/asan

# ThreadSanitizer cannot start under the wide address randomisation of some kernels.
FIXED_ADDRESSES = $(shell setarch -R true 2>/dev/null && echo setarch -R)

test-tsan:
	@$(NEED) $(CLANG_PACKAGES)
	cmake --preset tsan --log-level=WARNING
	cmake --build build/tsan --target thread_tests
	$(FIXED_ADDRESSES) $(CTEST) build/tsan/tests/host/threads

# Fuzzes FUZZ_TARGETS, by default all, for FUZZ_SECONDS each and JOBS at a time.
FUZZ_SECONDS ?= 60
fuzz:
	@$(NEED) $(CLANG_PACKAGES) llvm
	cmake --preset fuzz --log-level=WARNING
	cmake --build build/fuzz --target rkdb_fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

tidy:
	@$(NEED) $(CLANG_PACKAGES) clang-tidy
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
