#!/usr/bin/env bash
# Writes the S-record fixtures of the flash tests with Debian's srecord tools
# (independent of the program's own S-record code):
#   s1.srec  16-bit addresses, two blocks with a gap between them
#   s2.srec  24-bit addresses, crossing 0x10000
#   s3.srec  32-bit addresses
# Data come from a fixed linear congruential sequence, so the files are the
# same on every run. Each file ends with an S9 record, as the loader needs.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# bytes N SEED > file: N pseudo-random bytes
bytes() {
  awk -v n="$1" -v s="$2" 'BEGIN { for (i = 0; i < n; i++) { s = (s * 1103515245 + 12345) % 2147483648; printf "%c", int(s / 65536) % 256 } }' LC_ALL=C
}

LC_ALL=C bytes 3000 1 > "$tmp/a.bin"
LC_ALL=C bytes 700 2 > "$tmp/b.bin"
LC_ALL=C bytes 5000 3 > "$tmp/c.bin"
LC_ALL=C bytes 2500 4 > "$tmp/d.bin"

# make OUT ADDRESS_LENGTH then srec_cat inputs: the end record becomes S9
make() {
  local out=$1 alen=$2
  shift 2
  srec_cat "$@" -header "KELVAT FLASH TEST" -o "$tmp/out.srec" -address-length="$alen" \
           -output_block_size=32 -disable=exec-start-address
  grep -v '^S[789]' "$tmp/out.srec" | tr -d '\r' | sed 's/$/\r/' > "$out"
  printf 'S9030000FC\r\n' >> "$out"
}

make s1.srec 2 "$tmp/a.bin" -binary -offset 0x0100 "$tmp/b.bin" -binary -offset 0x2000
make s2.srec 3 "$tmp/c.bin" -binary -offset 0xF800
make s3.srec 4 "$tmp/d.bin" -binary -offset 0x00013000
