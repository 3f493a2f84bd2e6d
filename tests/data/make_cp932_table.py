#!/usr/bin/env python3
"""Writes cp932.txt: what the Japanese system's code page 932 makes of every byte and every lead byte with every
second byte, for AnsiCodePage_test. Run it from this folder: python3 make_cp932_table.py > cp932.txt

Each line is one byte sequence that is a character: its bytes in hex, the character as U+XXXX and, where the
conversion back gives other bytes (a character with more than one encoding), those bytes. A byte sequence that
no line lists is no character. Python's cp932 codec gives the characters and the encoding back, but for one
thing: of the characters that both an IBM extension pair (rows FA-FC) and a NEC-selected copy of it (rows ED-EE)
stand for, Python converts back to the copy, Windows to the IBM pair. Windows takes the lowest pair outside the
rows ED-EF (the rule of the WHATWG Shift_JIS encoder too), so the table does the same.
"""

import sys

# Single bytes that are characters on the Japanese system although Shift_JIS leaves them out. Older Pythons
# decode them as errors, so they are added here by hand.
EXTRA_SINGLES = {0x80: 0x0080, 0xA0: 0xF8F0, 0xFD: 0xF8F1, 0xFE: 0xF8F2, 0xFF: 0xF8F3}
LEAD_BYTES = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))


def decoded(seq):
    try:
        text = seq.decode("cp932")
    except UnicodeDecodeError:
        return None
    return text if len(text) == 1 else None


def windows_back(char, pairs):
    """The bytes Windows converts `char` back to, given every pair that stands for it."""
    python = char.encode("cp932")
    preferred = min(p for p in pairs if not 0xED <= p[0] <= 0xEF)
    if not 0xED <= python[0] <= 0xEF:
        assert python == preferred, (char, python, preferred)
    return preferred


def line(seq, char, back):
    fields = [seq.hex().upper(), "U+%04X" % ord(char)]
    if back != seq:
        fields.append(back.hex().upper())
    return "\t".join(fields)


def main():
    out = ["# bytes\tcharacter\tbytes of the conversion back, where they differ"]
    for b in range(256):
        seq = bytes([b])
        if b in EXTRA_SINGLES:
            out.append(line(seq, chr(EXTRA_SINGLES[b]), seq))
            continue
        char = decoded(seq)
        if char is not None:
            assert b not in LEAD_BYTES
            out.append(line(seq, char, char.encode("cp932")))
    every_pair = (bytes([lead, second]) for lead in LEAD_BYTES for second in range(256))
    found = [(seq, decoded(seq)) for seq in every_pair if decoded(seq) is not None]
    pairs = {}
    for seq, char in found:
        pairs.setdefault(char, []).append(seq)
    for seq, char in found:
        out.append(line(seq, char, windows_back(char, pairs[char])))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
