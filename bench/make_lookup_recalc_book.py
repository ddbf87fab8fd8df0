#!/usr/bin/python3
"""Writes the workbook of lookup_recalc_bench: one sheet with a 10^5-row key column (A, ascending even
numbers) and its values (B), and lookups into it: 10^5 exact VLOOKUPs (D), 10^5 XLOOKUPs (E) and a column
of approximate MATCHes (F), written without cached results. With --peer the XLOOKUPs are written as the
INDEX/MATCH that computes the same, for a peer without XLOOKUP.

Usage: bench/make_lookup_recalc_book.py OUT.xlsx [--peer] [ROWS] [MATCHES]"""
import sys

import openpyxl


def main():
    args = [a for a in sys.argv[1:] if a != "--peer"]
    peer = "--peer" in sys.argv
    path = args[0]
    rows = int(args[1]) if len(args) > 1 else 100000
    matches = int(args[2]) if len(args) > 2 else 2000
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Keys")
    last = rows
    for r in range(1, rows + 1):
        key = 2 * ((r * 7919) % rows + 1)
        xl = ("=INDEX($B$1:$B$%d,MATCH(%d,$A$1:$A$%d,0))" % (last, key, last) if peer
              else "=_xlfn.XLOOKUP(%d,$A$1:$A$%d,$B$1:$B$%d)" % (key, last, last))
        row = [2 * r, r % 97, None,
               "=VLOOKUP(%d,$A$1:$B$%d,2,FALSE)" % (key, last),
               xl]
        if r <= matches:
            row.append("=MATCH(%d,$A$1:$A$%d,1)" % (key + 1, last))
        ws.append(row)
    wb.save(path)


if __name__ == "__main__":
    main()
