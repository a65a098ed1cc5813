#!/usr/bin/env bash
# Installs the release build into a scratch folder and uses it from there as a host's author would.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scratch=$root/build/install-check
rm -rf "$scratch"
cmake --install build --prefix "$scratch/prefix" >/dev/null
cd "$scratch"
library=$(find "$scratch/prefix" -name librkdbcore.so)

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

echo "The examples build against the CMake package"
cmake -S "$root/examples" -B examples -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
cmake --build examples >/dev/null
examples/rkdb_demo >/dev/null

echo "The README's program is examples/books.cpp, and builds with pkg-config"
# shellcheck disable=SC2016
sed -n '/^```cpp$/,/^```$/{/^```/!p}' "$root/README.md" | diff - "$root/examples/books.cpp"
read -ra flags < <(PKG_CONFIG_PATH="$(dirname "$library")/pkgconfig" pkg-config --cflags --libs rkdbcore)
g++ -std=c++20 "$root/examples/books.cpp" "${flags[@]}" -o books
LD_LIBRARY_PATH=$(dirname "$library") ./books | grep "Moby Dick"

echo "It fails with a message where a lookup or a search gives null"
while IFS='|' read -r change message; do
  sed "$change" "$root/examples/books.cpp" >changed.cpp
  g++ -std=c++20 changed.cpp "${flags[@]}" -o changed
  if LD_LIBRARY_PATH=$(dirname "$library") ./changed 2>error; then exit 1; fi
  diff error - <<<"books: $message"
done <<'CHANGES'
s/"~mopy"/"*"/|nothing to seek
s/GetTableByName("Book")/GetTableByName("book")/|no table Book
CHANGES
