#!/usr/bin/python3
"""Writes the workbook of mixed_recalc_bench: 20,000 rows of a key, a group, a region, an amount and a
quantity (A to E) and five formulas per row, 10^5 formulas in all, written without cached results:
F  SUMIFS over the first 10,000 rows, by the row's group and region;
G  an exact VLOOKUP of another row's key in the first 10,000 rows (IFERROR 0 when it is not there);
H  SUMPRODUCT of the amounts and quantities of the row and the four below it;
I  a text made with UPPER, LEFT, TEXT and LOWER;
J  LEN, TRIM and FIND over the row's texts and column I.

Usage: bench/make_mixed_recalc_book.py OUT.xlsx [ROWS]"""
import sys

import openpyxl

REGIONS = ["North", "South", "East", "West", "Centre"]


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    block = min(10000, rows)
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Sales")
    for r in range(1, rows + 1):
        key = (r * 7919) % rows + 1  # every key once, out of order
        group = "Grp%02d" % (r * 17 % 40)
        region = REGIONS[(r * 3) % 5]
        amount = ((r * 37) % 1000) / 4
        qty = r % 13 + 1
        ws.append([key, group, region, amount, qty,
                   "=SUMIFS($D$1:$D$%d,$B$1:$B$%d,B%d,$C$1:$C$%d,C%d)" % (block, block, r, block, r),
                   "=IFERROR(VLOOKUP(MOD(A%d*3,%d)+1,$A$1:$E$%d,5,FALSE),0)" % (r, rows, block),
                   "=SUMPRODUCT(D%d:D%d,E%d:E%d)" % (r, r + 4, r, r + 4),
                   '=UPPER(LEFT(B%d,3))&"-"&TEXT(D%d,"0.00")&"-"&LOWER(C%d)' % (r, r, r),
                   '=LEN(TRIM(B%d&"  "&C%d))+FIND("-",I%d)' % (r, r, r)])
    wb.save(path)


if __name__ == "__main__":
    main()
