#!/usr/bin/env bash
# Installs the release build into a scratch folder with `make install`, as a user would into a
# folder of their own, and uses it from there as a host's author would, and then as the author of
# a transport would.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$root/build/install-check
prefix=$scratch/prefix
rm -rf "$scratch"
make install PREFIX="$prefix" >/dev/null
cd "$scratch"
library=$(find "$prefix" -name librkdbcore.so)
libraries=$(dirname "$library")
export PKG_CONFIG_PATH=$libraries/pkgconfig LD_LIBRARY_PATH=$libraries

echo "The library exports the eleven functions and nothing else"
diff <(nm --dynamic --defined-only --format=just-symbols "$library" | LC_ALL=C sort) - <<'NAMES'
RkAllocBitArray
RkAllocDataFile
RkDBCreate
RkDBDataUtils
RkDBGetDllVersion
RkDBInitialize
RkDBMarkDocumentRelevance
RkDBOpen
RkDBOptimise
RkDBSetDefaultCharset
Rk_SetInternalPtr2
NAMES

echo "It needs only the C and C++ run-time libraries"
if objdump -p "$library" | grep NEEDED | grep -vE ' (libc|libm|libstdc\+\+|libgcc_s|ld-linux.*)\.so'; then
  exit 1
fi

echo "The default install holds what a host needs, and no inner headers"
diff <(cd "$prefix" && find . -type f | grep -vx '\./include/rkdb/[^/]*\.h' | LC_ALL=C sort) - <<'FILES'
./lib/cmake/rkdbcore/rkdbcore-config-version.cmake
./lib/cmake/rkdbcore/rkdbcore-config.cmake
./lib/cmake/rkdbcore/rkdbcore-targets-release.cmake
./lib/cmake/rkdbcore/rkdbcore-targets.cmake
./lib/librkdbcore.so
./lib/librkdbhost.a
./lib/pkgconfig/rkdbcore.pc
FILES
diff <(cd "$prefix/include/rkdb" && ls) <(cd "$root/include/rkdb" && ls)

echo "Staged below DESTDIR, the install lays the same files under /usr/local, and nothing else"
make -C "$root" install DESTDIR="$scratch/stage" >/dev/null
diff <(cd stage && find . -mindepth 1 -maxdepth 2) - <<<$'./usr\n./usr/local'
diff -r "$prefix" stage/usr/local

echo "The examples build against the CMake package"
cmake -S "$root/examples" -B examples-build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build examples-build >/dev/null
examples-build/rkdb_demo >/dev/null

echo "The README's program is examples/books.cpp, and builds with its CMake lines and its g++ line"
readme_block() { sed -n "/^\`\`\`$1\$/,/^\`\`\`\$/{/^\`\`\`/!p}" "$root/README.md"; }
readme_block cpp | diff - "$root/examples/books.cpp"
mkdir host
readme_block cmake >host/CMakeLists.txt
cp "$root/examples/books.cpp" host/
cmake -S host -B host/build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build host/build >/dev/null
host/build/my_host | grep -x "DocID: 1, Data: ( Year: 1851, Title: 'Moby Dick' )"
ln -s "$root/examples" examples
bash -c "$(grep -m 1 'pkg-config --cflags --libs rkdbcore' "$root/README.md")" | grep "Moby Dick"

echo "It fails with a message where a lookup or a search gives null"
while IFS='|' read -r change message; do
  sed "$change" "$root/examples/books.cpp" >changed.cpp
  read -ra flags < <(pkg-config --cflags --libs rkdbcore)
  g++ -std=c++20 changed.cpp "${flags[@]}" -o changed
  if ./changed 2>error; then exit 1; fi
  diff error - <<<"books: $message"
done <<'CHANGES'
s/"~mopy"/"*"/|nothing to seek
s/GetTableByName("Book")/GetTableByName("book")/|no table Book
CHANGES

echo "The component transport adds rkdb::static and the inner headers, which find_package can require"
mkdir transport
cat >transport/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(transport CXX)
find_package(rkdbcore REQUIRED COMPONENTS transport)
add_executable(transport transport.cpp)
target_link_libraries(transport PRIVATE rkdb::static)
CMAKE
cat >transport/transport.cpp <<'CPP'
#include <rkdb/rkdb.h>

#include "remote/server_stubs.h"

int main() {
  rkdb::RkDBInitialize("");
  rkdb::Ref<rkdb::IRkDBDatabase> db;
  rkdb::RkDBCreate("transport", {}, db);
  const rkdb::Ref<rkdb::IRMIServerObject> stub =
      rkdb::MakeRef<rkdb::srvobject_IRkDBDatabase_stub>(db);
  return stub ? 0 : 1;
}
CPP
if cmake -S transport -B transport/refused -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >&/dev/null; then
  exit 1
fi
cmake --install "$root/build" --prefix "$prefix" --component transport >/dev/null
cmake -S transport -B transport/build -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build transport/build >/dev/null
(cd transport && build/transport)
