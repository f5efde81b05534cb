#!/usr/bin/env bash
# Builds every fuzz target (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ at the top of the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is missing; on Debian 12: apt-get install clang-14 libclang-rt-14-dev" >&2
  exit 1
fi
cmake -S . -B build-fuzz -DKELVAT_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j8 --target fuzz_all
