#!/usr/bin/env python3
# Writes the seeds of fuzz_configtransfer: whole conversations in the
# target's input form (setup, layout, terminal address, operations), so that
# fuzzing starts from transfers that reach their end.
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "configtransfer")
TYPES = "ABJKMNRSWL"


def item(type_, cls, value=b""):
    out = bytes([TYPES.index(type_), ord(cls)])
    if type_ == "S":
        out += bytes([len(value)]) + value
    elif type_ == "N":
        out += bytes([len(value)]) + value
    else:
        out += value
    return out


def answer(command, *items):
    # operation 4: a frame of the given items
    return bytes([(len(items) << 3) | 4, command]) + b"".join(items)


REMOTE = answer(1, item("S", "0", b"KX100/2.1"), item("B", "0", b"\x03"))
WRITTEN = bytes([6])
TIMER = bytes([5])


def seed(name, setup, layout, terminal, *ops):
    data = bytes([setup, layout, len(terminal)]) + terminal + b"".join(ops)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


os.makedirs(HERE, exist_ok=True)
# Receive values, single-modem mode: B, W, M nodes.
seed("receive", 0x01, 0x03, b"300", bytes([1]), WRITTEN, REMOTE, WRITTEN,
     answer(3, item("B", "0", b"\x05"), item("W", "0", b"\x01\x2c"), item("M", "0", b"1")),
     answer(0))
# Receive values at level 9 on a type without factory nodes: answer 18 empty.
seed("receive9", 0x03, 0x01, b"300", bytes([1]), REMOTE, answer(3, item("B", "0", b"\x05")),
     answer(18), answer(0))
# Transmit values at level 9 to the master, source routing, one factory node.
seed("transmit9", 0x02, 0x05, b"2000 \x01", bytes([0]), WRITTEN, REMOTE,
     answer(17, item("K", "9")), answer(2, item("K", "0")), answer(11, item("B", "0", b"\x00")),
     answer(6, item("B", "0", b"\x01")), answer(4, item("B", "0", b"\x01")),
     answer(4, item("B", "0", b"\x01")), answer(12), answer(0))
# Virtual routing to modem A, which answers 8.
seed("virtual", 0x0C, 0x01, b"-5", bytes([0]), answer(8), answer(2, item("K", "0")),
     answer(11, item("B", "0", b"\x01")), answer(7), answer(6, item("B", "0", b"\x01")),
     answer(10, item("B", "0", b"\x01")), answer(12), answer(0))
# A damaged answer, then a silent modem.
seed("endings", 0x01, 0x01, b"1", bytes([0]), REMOTE, bytes([(6 << 3) | 2]) + b"$\x02\x00L\x00\x00",
     bytes([0]), TIMER)
