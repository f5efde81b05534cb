#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program ("run") or
# runs every test ("test"). Works as root and as a user with sudo.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          fonts-dejavu-core srecord libtomcrypt-dev poppler-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These packages are missing and sudo is not installed; as root run:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null
fi

# KELVAT_WERROR=1 makes compiler warnings errors (CI sets it);
# KELVAT_SANITIZE=1 builds with AddressSanitizer and UBSan (use its own
# KELVAT_BUILD_DIR).
build=${KELVAT_BUILD_DIR:-build}
werror=OFF
sanitize=OFF
if [ "${KELVAT_WERROR:-0}" = 1 ]; then werror=ON; fi
if [ "${KELVAT_SANITIZE:-0}" = 1 ]; then sanitize=ON; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVAT_WERROR=$werror \
      -DKELVAT_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j "$(nproc)"

case "${1:-run}" in
  run)  shift || true; exec "$build/kelvat3" "$@" ;;
  test) cd "$build" && exec ctest --output-on-failure -j "$(nproc)" ;;
  build) ;;
  *) echo "usage: $0 run|test|build" >&2; exit 2 ;;
esac
