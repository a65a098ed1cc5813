#!/usr/bin/env bash
# Checks that includes point one way, and that only the platform layer sees the operating system.
set -euo pipefail
cd "$(dirname "$0")/../source"

status=0
refuse() { # folder, pattern of the includes that it must not have
  if grep -rnE "^#include $2" "$1"; then status=1; fi
}

layers=(platform frame words sort storage database fulltext remote library)
for ((i = 0; i < ${#layers[@]} - 1; ++i)); do
  above=$(IFS='|' && echo "${layers[*]:i+1}")
  refuse "${layers[i]}" "\"($above)/"
done
refuse fulltext '"database/'

shelves=(bitmap pages packets objects bitsets)
for ((i = 0; i < ${#shelves[@]} - 1; ++i)); do
  above=$(IFS='|' && echo "${shelves[*]:i+1}")
  refuse "storage/${shelves[i]}" "\"storage/($above)/"
done

for layer in "${layers[@]:1}"; do
  refuse "$layer" '<(sys/.*|[a-z_]*)\.h>'
done
exit $status
