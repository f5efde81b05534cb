#!/usr/bin/env python3
"""Writes the project block fixtures of tst_projectrecord byte by byte.

A project block is seven items, each with a two-byte head: 'S' and a length
byte followed by that many text bytes, or 'B' and the value. In order: name,
protocol text, offset, length, routing type, network ID, address format.
Run from this folder: python3 make_fixtures.py
"""


def text(t):
    return b'S' + bytes([len(t)]) + t


def byte(v):
    return b'B' + bytes([v])


def block(name, protocol, offset, length, routing, netid, hexformat):
    return (text(name) + text(protocol) + byte(offset) + byte(length)
            + byte(routing) + text(netid) + byte(hexformat))


fixtures = {
    # What a new board's project holds.
    'defaults.bin': block(b'noname', b'User Defined', 0, 1, 0, b'netid', 0),
    # Offset 5 and length 3, virtual routing, hexadecimal, a Windows-1252 name.
    'plant.bin': block(b'Pl\xe4nt', b'User Defined', 5, 3, 1, b'net-8chr', 1),
    # A protocol no list item has.
    'unknown_protocol.bin': block(b'x', b'Modbus', 0, 1, 0, b'id', 0),
    # Values the controls cannot hold: offset 200, length 0, routing 7, format 9.
    'out_of_range.bin': block(b'x', b'RP570 / 571', 200, 0, 7, b'id', 9),
    # The network ID claims 8 bytes but only 3 follow.
    'cut_in_text.bin': block(b'x', b'User Defined', 0, 1, 0, b'', 0)[:-4]
    + b'S\x08abc',
    # The block ends after the length item's head byte.
    'cut_in_head.bin': text(b'x') + text(b'User Defined') + byte(0) + b'B',
}


def negative(field, length):
    """A block whose text number field (0 name, 1 protocol, 2 network ID) has
    a length byte of 128 or more (negative, as it is read), followed by that
    many bytes and the rest of a whole block: read unsigned, it would read."""
    texts = [b'x', b'User Defined', b'id']
    heads = [b'S' + bytes([len(t)]) + t for t in texts]
    heads[field] = b'S' + bytes([length]) + b'n' * length
    return (heads[0] + heads[1] + byte(0) + byte(1) + byte(0) + heads[2]
            + byte(0))


for field, label in enumerate(['name', 'protocol', 'netid']):
    for length in (0x80, 0xFF):
        fixtures['negative_%s_%d.bin' % (label, length)] = negative(field, length)

for name, data in fixtures.items():
    with open(name, 'wb') as f:
        f.write(data)
