#!/usr/bin/env python3
"""Writes the "scripts.txt" fixtures of tst_script byte by byte.

Each record is a signed 32-bit little-endian length and that many bytes.
Run from this folder: python3 make_fixtures.py
"""
import struct


def record(text):
    return struct.pack('<i', len(text)) + text


def empty_records(n):
    return b''.join(record(b'') for _ in range(n))


fixtures = {
    # Twelve scripts: CR LF, an escape, a Windows-1252 letter, then empties.
    'full.txt': record(b'ATI\r\nATZ') + record(b'\\02mixed') + record(b'\xe4\xf6')
    + empty_records(8) + record(b'last'),
    # Script 1 holds a zero byte: the editor gets the text up to it.
    'zero_inside.txt': record(b'ab\x00cd') + empty_records(10) + record(b'z'),
    # Script 2's length is -1: script 1 stays, 2 to 12 are empty.
    'negative_length.txt': record(b'abc') + struct.pack('<i', -1) + b'xyz',
    # Script 2 claims 1000 bytes but only 3 follow.
    'oversized_length.txt': record(b'hi') + struct.pack('<i', 1000) + b'abc',
    # Script 3's length field is cut off after two bytes.
    'cutoff_length.txt': record(b'one') + record(b'two') + b'\x05\x00',
    # Nothing at all.
    'empty_file.txt': b'',
}

for name, data in fixtures.items():
    with open(name, 'wb') as f:
        f.write(data)
