#!/usr/bin/env bash
# Writes the definition-file fixtures of tst_kmf byte by byte. The checksums
# that good files carry are computed here, bit by bit, independently of the
# program's table-driven CRC: CRC-16/MCRF4XX (reflected 0x8408, initial
# 0xFFFF, no final XOR) over the lower-cased file name and every line with the
# Number value replaced by 0000, each line followed by CR LF.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")"

crc_mcrf4xx() {  # of the bytes of file $1, printed in decimal
    local crc=$((0xFFFF)) byte i
    for byte in $(od -An -v -tu1 "$1"); do
        crc=$((crc ^ byte))
        for i in 1 2 3 4 5 6 7 8; do
            if ((crc & 1)); then crc=$(((crc >> 1) ^ 0x8408)); else crc=$((crc >> 1)); fi
        done
    done
    echo "$crc"
}

# The check value of the algorithm, so a broken helper cannot go unnoticed.
printf '123456789' > check.tmp
[ "$(crc_mcrf4xx check.tmp)" = $((0x6F91)) ] || { echo "CRC helper broken" >&2; exit 1; }
rm -f check.tmp

# write FILE EOL FINAL NUMBER LINE...: the lines joined by EOL, with EOL after
# the last one when FINAL is "yes". "@NUMBER@" in a line becomes NUMBER.
write() {
    local file=$1 eol=$2 final=$3 number=$4 n=0 line
    shift 4
    : > "$file"
    for line in "$@"; do
        n=$((n + 1))
        printf '%s' "${line//@NUMBER@/$number}" >> "$file"
        if [ $n -lt $# ] || [ "$final" = yes ]; then printf "$eol" >> "$file"; fi
    done
}

# checksum FILENAME LINE...: the checksum a file of these lines must carry.
checksum() {
    local name=$1 line
    shift
    : > text.tmp
    printf '%s\r\n' "$(printf '%s' "$name" | tr 'A-Z' 'a-z')" >> text.tmp
    for line in "$@"; do printf '%s\r\n' "${line//@NUMBER@/0000}" >> text.tmp; done
    crc_mcrf4xx text.tmp
    rm -f text.tmp
}

version=('[Version]' 'Kelvat ini=1' 'Settings=19200,8,E,1' 'Version number=312' 'Name=RM100')
properties=('[Properties]'
    'B01=Power level' 'B01_v=3'
    'R11=Channel mode' 'R11_V=1' 'R11_1=Single' 'R11_2=Dual'
    'b52=Retries' 'b52_v=2'
    'X1=not a parameter'
    'W03=Timeout' 'W03_v=1'
    'S04=Station name' 'S04_v=3'
    'M05=Use repeater'
    'M05_v=0'
    'B91=Factory trim' 'B91_v=0'
    ''
    '[help text]' 'B01_h=Transmit power' 'R11_h=How channels are used' 'B52_h=Tries per packet'
    $'W03_h=Answer time \xb5s' 'S04_h=Shown name' 'M05_h=Repeats for others')
good=("${version[@]}" 'Number=@NUMBER@' "${properties[@]}")

# good: the normal layout, CR LF, carrying its own checksum.
write rm100.kmf '\r\n' yes "$(checksum rm100.kmf "${good[@]}")" "${good[@]}"
# The same lines with other line ends, or no end after the last line.
write lfonly.kmf '\n' yes "$(checksum lfonly.kmf "${good[@]}")" "${good[@]}"
write cronly.kmf '\r' yes "$(checksum cronly.kmf "${good[@]}")" "${good[@]}"
write nofinal.kmf '\r\n' no "$(checksum nofinal.kmf "${good[@]}")" "${good[@]}"
# The key spelt in small letters keeps its case in the checksum text.
lower=("${version[@]}" 'number=@NUMBER@' "${properties[@]}")
write lower.kmf '\r\n' yes "$(checksum lower.kmf "${lower[@]}")" "${lower[@]}"
# A blank before "=": the ini reader drops it, so this is the Number line,
# and the line keeps its blank in the checksum text.
blank=("${version[@]}" 'Number =@NUMBER@' "${properties[@]}")
write blank.kmf '\r\n' yes "$(checksum blank.kmf "${blank[@]}")" "${blank[@]}"
# A good checksum of which one label then changed by one letter.
corrupt=("${good[@]}")
corrupt[7]='B01=Power levet'
write corrupt.kmf '\r\n' yes "$(checksum corrupt.kmf "${good[@]}")" "${corrupt[@]}"
# No Number line at all; its checksum text gets Number=0000 as line seven.
write nonumber.kmf '\r\n' yes 0 "${version[@]}" "${properties[@]}"
# Fewer than five lines and no Number.
write short.kmf '\r\n' yes 0 '[Version]' 'Kelvat ini=1' 'Name=TINY'
# Listed with an empty presence value, left out without the key.
write emptykey.kmf '\r\n' yes 0 '[Version]' 'Kelvat ini=' 'Name=EMPTY'
write notype.kmf '\r\n' yes 0 '[Version]' 'Settings=9600,8,N,1' 'Name=NOTYPE'
# A name that cannot be a type (a dot in the base name) and a file of
# another extension are never types.
write bad.name.kmf '\r\n' yes 0 '[Version]' 'Kelvat ini=1'
write other.ini '\r\n' yes 0 '[Version]' 'Kelvat ini=1'
# Upper-case file name, found for a modem that names the type in small letters.
write UPPER.KMF '\r\n' yes "$(checksum upper.kmf "${good[@]}")" "${good[@]}"
