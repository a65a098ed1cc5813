#!/usr/bin/env bash
# Runs the fuzzer that `make fuzz` has built: fuzz.sh SECONDS JOBS [TARGET...]
# Each target keeps its corpus, its log and what it finds in build/fuzz/runs/TARGET.
set -euo pipefail
cd "$(dirname "$0")/../build/fuzz"

# The defaults would spend half of the time on fresh memory.
export ASAN_OPTIONS=quarantine_size_mb=16:allocator_release_to_os_interval_ms=-1:${ASAN_OPTIONS-}

fuzz() { # seconds, target
  local run=runs/$2
  mkdir -p "$run/corpus"
  if tests/fuzz/rkdb_fuzz --target="$2" "$run/corpus" -artifact_prefix="$run/" -max_total_time="$1" \
    -timeout=10 -malloc_limit_mb=128 -rss_limit_mb=1024 -close_fd_mask=1 \
    -entropic=0 -len_control=20 2>"$run/log"; then
    echo "$2: $(tail -n 1 "$run/log")"
  else
    echo "$2: FAILED, see build/fuzz/$run/log"
    return 1
  fi
}
export -f fuzz

seconds=$1 jobs=$2
shift 2
echo "${*:-$(cat targets.txt)}" | xargs -n 1 -P "$jobs" bash -c 'fuzz "$@"' fuzz "$seconds"
