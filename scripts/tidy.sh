#!/usr/bin/env bash
# Runs clang-tidy on every source file: tidy.sh BUILD_FOLDER JOBS
# Each file is counted as its check ends, so that a long run shows how far it has come.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=$2

mapfile -t files < <(find source -name '*.cpp' | LC_ALL=C sort)
checked=0
# shellcheck disable=SC2016
printf '%s\n' "${files[@]}" |
  xargs -P "$jobs" -I '{}' sh -c \
    'clang-tidy -p "$1" --quiet --extra-arg=-fno-caret-diagnostics "$2" && echo "checked $2"' \
    tidy "$build" '{}' |
  while IFS= read -r line; do
    if [[ $line == "checked "* ]]; then
      echo "clang-tidy $((++checked))/${#files[@]}: ${line#checked }"
    else
      echo "$line"
    fi
  done
