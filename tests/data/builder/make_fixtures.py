#!/usr/bin/env python3
"""Writes the inputs of the definition-file builder (tab-separated spreadsheet
exports, lines ended by CR LF) and the definition files they must give, byte
by byte. The expected files are laid out by hand from the builder's rules:
[Version] with the input's keys in order and "Number" last, [Properties]
with K, K_v and the list items of R parameters, [help text] with K_h; keys
numbered per kind letter (upper and lower case counting together). The
checksum is CRC-16/MCRF4XX (reflected 0x8408, initial 0xFFFF, no final XOR),
computed here bit by bit over the lower-cased file name and every line with
the Number value as 0000, each followed by CR LF.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc


assert crc16(b"123456789") == 0x6F91


def stamped(file_name, lines):
    """lines hold "Number=@" where the checksum goes."""
    text = file_name.lower().encode() + b"\r\n"
    text += b"".join(l.replace(b"Number=@", b"Number=0000") + b"\r\n" for l in lines)
    value = str(crc16(text)).encode()
    return b"".join(l.replace(b"Number=@", b"Number=" + value) + b"\r\n" for l in lines)


def put(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def export(lines, tail=b""):
    return b"".join(l + b"\r\n" for l in lines) + tail


HEAD = [b"RM300\t\t", b"Kelvat ini\t1\t", b"Settings\t19200,8,E,1\t",
        b"Version number\t312\t", b"Name\tRM300\t", b">>>>>>>>\t\t",
        b"Kind\tClass\tLabel\tHelp"]
PARAMS = [b"B\t5\tPower level\tTransmit power", b"\t\t3",
          b"b\t0\tRetries\tHow often", b"\t\t1",
          b"R\t1\tChannel mode\tMode of channel", b"\t\t3", b"\t\tSingle", b"\t\tDual",
          b"r\t1\tSpeed\tLine speed", b"\t\t2", b"\t\t1200",
          b"M\t0\tUse repeater\tRepeats frames",          # no visibility line
          b"W\t9\tTimeout\tFactory timeout", b"\t\t0",
          b"\tnote\tignored",                              # a tab line of no R item
          b"S\t9\tStation\tName of station", b"\t\t3"]
put("rm300.txt", export(HEAD + PARAMS + [b">>>>>>>> end"], b"anything\r\nafter, unended"))
put("rm300.kmf", stamped("rm300.kmf", [
    b"[Version]", b"Kelvat ini=1", b"Settings=19200,8,E,1", b"Version number=312",
    b"Name=RM300", b"Number=@",
    b"[Properties]",
    b"B51=Power level", b"B51_v=3", b"b02=Retries", b"b02_v=1",
    b"R11=Channel mode", b"R11_v=3", b"R11_1=Single", b"R11_2=Dual",
    b"r12=Speed", b"r12_v=2", b"r12_1=1200",
    b"M01=Use repeater", b"M01_v=0",
    b"W91=Timeout", b"W91_v=0",
    b"S91=Station", b"S91_v=3",
    b"[help text]",
    b"B51_h=Transmit power", b"b02_h=How often", b"R11_h=Mode of channel",
    b"r12_h=Line speed", b"M01_h=Repeats frames", b"W91_h=Factory timeout",
    b"S91_h=Name of station"]))

# A version block that already has "Number" keeps it in its place.
put("number.txt", export([b"Mx2\t", b"Kelvat ini\t1\t", b"Number\t4711\t", b"Name\tMX\t",
                          b">>>>>>>>", b"", b"M\t0\tOn\tSwitch", b"\t\t1", b">>>>>>>>"]))
put("Mx2.kmf", stamped("Mx2.kmf", [
    b"[Version]", b"Kelvat ini=1", b"Number=@", b"Name=MX",
    b"[Properties]", b"M01=On", b"M01_v=1", b"[help text]", b"M01_h=Switch"]))

# Blanks at the ends of version keys are no part of them: the file holds
# the keys without them, and "Number" stays in its place.
put("blanks.txt", export([b"Bl\t", b"Kelvat ini \t1\t", b" Number\t4711\t", b"Name \tBL\t",
                          b">>>>>>>>", b"", b"M\t0\tOn\tSwitch", b"\t\t1", b">>>>>>>>"]))
put("Bl.kmf", stamped("Bl.kmf", [
    b"[Version]", b"Kelvat ini=1", b"Number=@", b"Name=BL",
    b"[Properties]", b"M01=On", b"M01_v=1", b"[help text]", b"M01_h=Switch"]))
