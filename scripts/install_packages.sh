#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing, and says so. What apt prints is
# shown only when it fails. Where nothing can install them, it names them all at once and fails.
set -euo pipefail

if ! command -v dpkg-query >/dev/null; then
  echo "Not a Debian system: assuming that these are installed: $*"
  exit 0
fi

missing=()
for package in "$@"; do
  status=$(dpkg-query --show --showformat='${db:Status-Status}\n' "$package" 2>/dev/null || true)
  grep -qx installed <<<"$status" || missing+=("$package")
done
((${#missing[@]})) || exit 0

as_root=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "Packages are missing, and only root can install them: run this as root, or ask an" \
      "administrator to install: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "Installing missing packages: ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${as_root[@]}" apt-get update -qq &&
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The missing packages could not be installed: ${missing[*]}" >&2
  exit 1
fi
