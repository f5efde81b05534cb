#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the program ("run") or
# runs every test ("test"). Works as root and as a user with sudo.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
          fonts-dejavu-core srecord libtomcrypt-dev poppler-utils)

# One query for all of them: a run whose build is up to date starts at once.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  grep -qx "$p install ok installed" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing the packages the build needs (apt-get): ${missing[*]}"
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
action=${1:-run}
case "$action" in
  run|test|build) ;;
  *) echo "usage: $0 run|test|build" >&2; exit 2 ;;
esac
cores=$(nproc)

# Configure only when the folder has not been configured with these options:
# a build that is up to date then starts at once (the build tool configures
# again by itself when a CMakeLists.txt changed).
cache="$build/CMakeCache.txt"
if ! { [ -f "$cache" ] && grep -qx "KELVAT_WERROR:BOOL=$werror" "$cache" &&
       grep -qx "KELVAT_SANITIZE:BOOL=$sanitize" "$cache"; }; then
  echo "Configuring the build in $build/ (CMake)"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVAT_WERROR=$werror \
        -DKELVAT_SANITIZE=$sanitize >/dev/null
fi

# "run" needs the program alone; the tests and benchmarks wait for "test".
targets=()
if [ "$action" = run ]; then targets=(--target kelvat3 kelvat3-password); fi
if [ ! -x "$build/kelvat3" ]; then
  echo "Building with $cores cores; the first build takes a few minutes"
fi
cmake --build "$build" -j "$cores" "${targets[@]}"

case "$action" in
  run)  shift || true; exec "$build/kelvat3" "$@" ;;
  test) cd "$build" && exec ctest --output-on-failure -j "$cores" ;;
  build) ;;
esac
