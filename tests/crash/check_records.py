#!/usr/bin/env python3
"""Checks the program folder after a kill: every message is a whole WAV (its header's sizes match
the file), messages are neither lost nor doubled, and the text lists are whole lines, old or new.
Usage: check_records.py FOLDER EXPECTED_MESSAGES [--recorded]"""
import os
import re
import struct
import sys


def wav_problem(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 44 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        return "not a WAV (%d bytes)" % len(data)
    if struct.unpack("<I", data[4:8])[0] != len(data) - 8:
        return "RIFF size %d, file %d bytes" % (struct.unpack("<I", data[4:8])[0], len(data))
    at = 12
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if kind == b"data":
            if at + 8 + size != len(data):
                return "data size %d, %d bytes follow" % (size, len(data) - at - 8)
            if size == 0:
                return "no audio"
            return None
        at += 8 + size + (size & 1)
    return "no data chunk"


def main():
    folder, expected = sys.argv[1], int(sys.argv[2])
    problems = []
    names = sorted(n for n in os.listdir(folder) if re.fullmatch(r"[12]-\d+-.*\.wav", n, re.I))
    for n in names:
        p = wav_problem(os.path.join(folder, n))
        if p:
            problems.append("%s: %s" % (n, p))
    if expected >= 0 and len(names) != expected:
        problems.append("%d messages, expected %d: %s" % (len(names), expected, " ".join(names)))
    for listed, pattern in (("directory.ini", r"[^,\r\n]+,[^\r\n]*"), ("piclist.txt", r"[^\r\n]+")):
        path = os.path.join(folder, listed)
        if not os.path.exists(path):
            problems.append("%s is gone" % listed)
            continue
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        if text and not text.endswith("\n"):
            problems.append("%s ends in the middle of a line" % listed)
        for line in text.splitlines():
            if not re.fullmatch(pattern, line):
                problems.append("%s has a broken line %r" % (listed, line[:60]))
                break
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
