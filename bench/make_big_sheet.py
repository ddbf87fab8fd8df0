#!/usr/bin/python3
"""Writes the workbook of the zip and XML benchmark: 100,000 rows of 10
columns made by openpyxl, whose worksheet part is about 43 MB of XML.

Usage: make_big_sheet.py OUT.xlsx [ROWS]   (put it in a build or temp folder;
100,000 rows unless ROWS says otherwise)
"""
import random
import sys

import openpyxl


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    rnd = random.Random(24)
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Answers")
    for i in range(1, rows + 1):
        ws.append([
            i,
            round(rnd.random() * 1000, 3),
            "Student %d" % (i % 997),
            rnd.randint(0, 100),
            round(rnd.random(), 4),
            "Answer %d" % rnd.randint(0, 5000),
            i * 3,
            round(rnd.random() * 1e6, 2),
            "ok" if i % 3 else "late",
            rnd.randint(-50000, 50000),
        ])
    wb.save(out)


if __name__ == "__main__":
    main()
