#!/usr/bin/env python3
"""Prints the file that saving the round-trip array of the array file test
must write, as Python's csv module writes the same cells: tab-separated, one
row a line ended by a line feed, nothing quoted, floats as single-precision
values in '%g', texts as they are, objects by name, missing ones empty.
"""

import csv
import io
import struct

ROWS = [
    (7, 1.5, "alpha", "Owner"),
    (-3, -0.25, "two words", None),
    (0, 1e8, None, "Owner"),
]


def single(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def cells(row):
    number, real, text, name = row
    return [str(number), "%g" % single(real), text or "", name or ""]


def main():
    out = io.StringIO()
    writer = csv.writer(out, delimiter="\t", lineterminator="\n", quoting=csv.QUOTE_NONE)
    for row in ROWS:
        writer.writerow(cells(row))
    text = out.getvalue()
    print(text.encode("unicode_escape").decode())


if __name__ == "__main__":
    main()
