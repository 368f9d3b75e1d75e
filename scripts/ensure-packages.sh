#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet, through
# apt-get as root or through sudo. Prints nothing when everything is there, one line when
# it installs, and apt's whole log only when installing fails.
set -euo pipefail

missing=()
for package in "$@"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "brenfold: these Debian packages are needed, and installing them needs root: ${missing[*]}" >&2
  exit 1
fi

echo "brenfold: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { "${as_root[@]}" apt-get update -qq &&
       "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
     >"$log" 2>&1; then
  cat "$log" >&2
  echo "brenfold: installing ${missing[*]} failed" >&2
  exit 1
fi
