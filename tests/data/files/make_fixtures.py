#!/usr/bin/env python3
"""Writes the project (kpf), single-modem (kof) and modem data (ksf) fixtures
of tst_projectfile byte by byte from the file layout, with Python's struct.

Layout: header 'V', length, text; project block of seven items with two-byte
heads ('S', length, text / 'B', value); modem records: five 32-bit
little-endian words (image left, image top, number, route parent number,
mobile parent number), name and terminal address as 'S', length, '0', text,
'W' with the modem address high byte first, then the parameters-only form:
'S', length, '0', type name; per parameter kind, length, class, value; and
'Z', 0, 0. Numbers: 1, 2, 3, ... in list order, bit 31 the master, bit 15 a
mobile; parents by number without those bits.

Next to every file it writes <file>.bounds: the offsets at which a cut leaves
a whole file (the end of the part before the records and of every record),
one per line, so the test knows which cuts must read and which must fail.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def text3(t):
    return b"S" + struct.pack("B", len(t)) + b"0" + t


def header(t=b"Kelvat 3.1.8"):
    return b"V" + struct.pack("B", len(t)) + t


def project_block(name=b"plant", protocol=b"User Defined", offset=0, length=1,
                  routing=0, netid=b"netid", hexformat=0):
    return (b"S" + struct.pack("B", len(name)) + name
            + b"S" + struct.pack("B", len(protocol)) + protocol
            + b"B" + struct.pack("B", offset)
            + b"B" + struct.pack("B", length)
            + b"B" + struct.pack("B", routing)
            + b"S" + struct.pack("B", len(netid)) + netid
            + b"B" + struct.pack("B", hexformat))


def params_only(type_name, params):
    out = text3(type_name)
    for kind, cls, value in params:
        out += kind + struct.pack("B", len(value)) + cls + value
    return out + b"Z\x00\x00"


def full(left, top, number, route, mobile, name, terminal, address, type_name, params):
    return (struct.pack("<iiIII", left, top, number, route, mobile)
            + text3(name) + text3(terminal)
            + b"W" + struct.pack(">H", address)
            + params_only(type_name, params))


def write(name, parts):
    data = b"".join(parts)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    bounds, at = [], 0
    for p in parts:
        at += len(p)
        bounds.append(at)
    with open(os.path.join(HERE, name + ".bounds"), "w") as f:
        # The first part (header, and project block where there is one) is
        # the shortest whole file.
        f.write("\n".join(str(b) for b in bounds) + "\n")


PARAMS_A = [(b"B", b"5", b"12"), (b"R", b"1", b"2"), (b"S", b"0", b""),
            (b"M", b"0", b"1"), (b"W", b"9", b"65535")]
PARAMS_B = [(b"B", b"5", b"7"), (b"R", b"1", b"0"), (b"S", b"0", b"station B"),
            (b"M", b"0", b"0"), (b"W", b"9", b"300")]
PARAMS_C = [(b"B", b"5", b"1")]

# A master at address 300, B (route parent A, a repeater) at 200, C a mobile
# with mobile-route parent B: numbers 0x80000001, 2 and 0x00008003.
A = full(85, 94, 0x80000001, 0, 0, b"Alpha", b"12", 300, b"RM100", PARAMS_A)
B = full(200, 19, 2, 1, 0, b"Beta", b"No address", 200, b"RM100", PARAMS_B)
C = full(0, 300, 0x00008003, 0, 2, b"Gamma", b"0x1F", 5, b"rm100", PARAMS_C)
write("numbering.kpf", [header() + project_block(), A, B, C])

# An older project: no header, the project block first.
write("old.kpf", [project_block(name=b"old", protocol=b"IEC60870-5-101", length=2,
                                routing=1, netid=b"12345678", hexformat=1), A])

# Empty project: header and block only.
write("empty.kpf", [header() + project_block()])

# Single-modem files: parameters-only records; an older one without header.
write("single.kof", [header(), params_only(b"RM100", PARAMS_A)])
write("old.kof", [params_only(b"RM100", PARAMS_B)])

# Modem data files: one parameters-only record, no header.
write("modem.ksf", [params_only(b"RM100", PARAMS_B)])
write("lower.ksf", [params_only(b"rm100", PARAMS_C)])
write("other.ksf", [params_only(b"RM200", PARAMS_C)])
with open(os.path.join(HERE, "empty.ksf"), "wb"):
    pass

# Hostile projects, each of whole records.
H = header() + project_block()
write("cycle.kpf", [H,
                    full(10, 30, 1, 2, 3, b"one", b"1", 1, b"RM100", PARAMS_C),
                    full(50, 30, 2, 1, 2, b"two", b"2", 2, b"RM100", PARAMS_C),
                    full(90, 30, 3, 3, 1, b"three", b"3", 3, b"RM100", PARAMS_C)])
write("masters.kpf", [H,
                      full(-50, -7, 0x80000001, 0, 0, b"first", b"1", 1, b"RM100", PARAMS_C),
                      full(2**31 - 1, 40, 0x80000002, 1, 0, b"second", b"2", 2, b"RM100", PARAMS_C),
                      full(60, 2**31 - 1, 0x80000003, 9, 77, b"third", b"3", 65535, b"RM100", PARAMS_C)])
# The master names a parent; a modem's own number repeats another's.
write("masterparent.kpf", [H,
                           full(10, 30, 0x80000001, 2, 0, b"m", b"No address", 1, b"RM100", PARAMS_C),
                           full(50, 30, 2, 1, 0, b"c", b"2", 2, b"RM100", PARAMS_C),
                           full(90, 30, 2, 2, 0, b"dup", b"3", 3, b"RM100", PARAMS_C)])
# Length bytes of 128 and more are negative in these files.
with open(os.path.join(HERE, "negative.kof"), "wb") as f:
    f.write(header() + b"S\x85" + b"0" + b"x" * 133 + b"Z\x00\x00")
# A header length byte of 200 is -56: damage. Were it read unsigned, the
# 200 bytes after it would be skipped and a whole project would follow.
with open(os.path.join(HERE, "longheader.kpf"), "wb") as f:
    f.write(b"V\xc8" + b"Kelvat 3.1.8".ljust(200, b"\x00") + project_block() + A)
# The network ID's length byte of 128 is -128: damage. Read unsigned, the
# 128 bytes after it would be the ID and a whole project would follow.
with open(os.path.join(HERE, "negativenetid.kpf"), "wb") as f:
    f.write(header() + project_block(netid=b"n" * 128) + A)
