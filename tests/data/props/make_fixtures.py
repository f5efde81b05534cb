#!/usr/bin/env python3
"""Writes the definition files of the properties dialog and table tests byte
by byte. Each carries its own checksum, computed here bit by bit: CRC-16
(reflected 0x8408, initial 0xFFFF, no final XOR) over the lower-cased file
name and every line with the Number value replaced by 0000, each line
followed by CR LF."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc


assert crc16(b"123456789") == 0x6F91


def write(name, version, lines):
    """[Version] with version's keys, Number as the fifth key, then lines."""
    head = [b"[Version]", b"Kelvat ini=1", b"Settings=9600,8,N,1",
            b"Version number=" + version, b"Name=" + name.upper().encode()]
    text = head + [b"Number=0000"] + lines
    filename = (name + ".kmf").encode()
    summed = b"".join(l + b"\r\n" for l in [filename.lower()] + text)
    text[5] = b"Number=%d" % crc16(summed)
    with open(os.path.join(HERE, name + ".kmf"), "wb") as f:
        f.write(b"".join(l + b"\r\n" for l in text))


# Every kind, each class band and mask, a key of no kind, an R list of three
# and an R list that ends the section with no items.
write("px", b"7", [
    b"[Properties]",
    b"B5X=Power", b"B5X_v=1",
    b"W0Z=Timeout", b"W0Z_v=2",
    b"R3C=Channel", b"R3C_v=3", b"R3C_1=Single", b"R3C_2=Dual", b"R3C_3=Triple",
    b"S0N=Station", b"S0N_v=3",
    b"X1=not a parameter",
    b"M7R=Use repeater", b"M7R_v=1",
    b"B6L=Missing hint",
    b"B6L_v=3",
    b"B9Y=Factory trim", b"B9Y_v=3",
    b"M9F=Factory flag", b"M9F_v=3",
    b"R9E=Empty list", b"R9E_v=3",
    b"",
    b"[help text]",
    b"B5X_h=Power hint|Transmit power of the radio",
    b"W0Z_h=Timeout hint", b"R3C_h=Channel hint", b"S0N_h=Station hint",
    b"M7R_h=Repeater hint", b"B9Y_h=Trim hint", b"M9F_h=Flag hint", b"R9E_h=Empty hint",
])

# Three parameters: B5X shown in project mode, W0Z only in single-modem
# mode, B9Y a factory parameter.
write("tri", b"3", [
    b"[Properties]",
    b"B5X=Power", b"B5X_v=1",
    b"W0Z=Timeout", b"W0Z_v=2",
    b"B9Y=Trim", b"B9Y_v=3",
])

# Another type with the same kinds in another order, for type switches.
write("other", b"1", [
    b"[Properties]",
    b"S0A=Site", b"S0A_v=3",
    b"M0B=Flag", b"M0B_v=3",
])

# A first factory parameter of kind M, which has no label to move.
write("mfirst", b"1", [
    b"[Properties]",
    b"B0A=Alpha", b"B0A_v=1",
    b"M9B=Factory switch", b"M9B_v=1",
    b"B9C=Factory byte", b"B9C_v=1",
])

# A definition file without parameters.
write("empty", b"1", [b"[Properties]", b"", b"[help text]"])
