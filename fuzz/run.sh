#!/usr/bin/env bash
# Runs each fuzz target for a bounded time: fuzz/run.sh [seconds, default 60]
# [target ...]. The tests' fixtures are the seeds; new inputs gather in
# build-fuzz/corpus/<target>. Stops with status 1 at the first crash, hang
# (10 s for one input), leak or memory blow-up; the input that did it is left
# in build-fuzz/ as crash-*, timeout-*, leak-* or oom-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
declare -A seeds=(
  [fuzz_projectfile]=tests/data/files [fuzz_modemdata]=tests/data/files
  [fuzz_kmf]=tests/data/kmf [fuzz_kmfbuilder]=tests/data/builder
  [fuzz_srecord]=tests/data/flash [fuzz_scriptsfile]=tests/data/scripts
  [fuzz_configtransfer]=fuzz/seeds/configtransfer)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_projectfile fuzz_modemdata fuzz_kmf fuzz_kmfbuilder
                                     fuzz_srecord fuzz_scriptsfile fuzz_configtransfer)
for t in "${targets[@]}"; do
  bin=build-fuzz/fuzz/$t
  [ -x "$bin" ] || { echo "$bin is not built: run fuzz/build.sh first" >&2; exit 1; }
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t for $seconds s"
  if ! (cd build-fuzz && "../$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
          -max_len=65536 -print_final_stats=1 "corpus/$t" "../${seeds[$t]}" 2>&1 | tail -12); then
    echo "FAILED: $t" >&2
    exit 1
  fi
done
echo "no crash, hang or leak"
