#!/usr/bin/python3
"""Writes the workbook of array_recalc_bench: a data sheet of 10,000 rows (a key "k1" to "k250", an amount, a
quantity, a name, a region, a padded code: A to F) and a calculation sheet of ten formulas per row that read
the data sheet's row, 10^5 formulas in all, with 1,200 aggregates over the whole data sheet in column K whose
keys the formula builds, written without cached results:
A  LEN of the name;            B  UPPER(LEFT()) of the region;    C  SUBSTITUTE in the name;
D  MID of the name & TRIM of the code;                            E  TEXT of the amount;
F  ROUND of amount times quantity;   G  IF over the amount;       H  SQRT(ABS()) of the amount;
I  MOD of the quantity plus MAX of amount and quantity;           J  F plus H of its own row;
K  rows 1-100 SUMPRODUCT((key="k"&ROW())*amount*(quantity>5)), 101-200 SUMIFS by the key "k"&ROW() and
   quantity ">5", 201-1,200 exact VLOOKUPs of a key.
With --sumproducts-only, the data sheet and the 100 SUMPRODUCTs of column K alone; with --per-row-only, the data
sheet and the per-row formulas of columns A to J alone.

Usage: bench/make_array_recalc_book.py OUT.xlsx [--sumproducts-only | --per-row-only]"""
import sys

import openpyxl

ROWS = 10000
KEYS = 250
REGIONS = ["North", "South", "East", "West", "Centre"]
WORDS = ["alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel", "india"]
SUMPRODUCTS = 100
SUMIFS = 100
LOOKUPS = 1000


def main():
    path = sys.argv[1]
    only = "--sumproducts-only" in sys.argv[2:]
    per_row = "--per-row-only" in sys.argv[2:]
    wb = openpyxl.Workbook(write_only=True)
    data = wb.create_sheet("Data")
    for r in range(1, ROWS + 1):
        region = REGIONS[(r * 3) % 5]
        data.append(["k%d" % ((r * 7919) % KEYS + 1),
                     ((r * 37) % 1000) / 4,
                     r % 13 + 1,
                     "%s %s" % (WORDS[r % 9], WORDS[(r * 4) % 9]),
                     region,
                     "  %s-%05d  x " % (region[:2], r)])
    calc = wb.create_sheet("Calc")
    whole = "Data!$%s$1:$%s$" + str(ROWS)
    key, amount, qty = whole % ("A", "A"), whole % ("B", "B"), whole % ("C", "C")
    for r in range(1, ROWS + 1):
        row = [None] * 10 if only else [
            "=LEN(Data!D%d)" % r,
            "=UPPER(LEFT(Data!E%d,3))" % r,
            '=SUBSTITUTE(Data!D%d,"a","4")' % r,
            '=MID(Data!D%d,3,5)&"-"&TRIM(Data!F%d)' % (r, r),
            '=TEXT(Data!B%d,"0.00")' % r,
            "=ROUND(Data!B%d*Data!C%d/7,2)" % (r, r),
            "=IF(Data!B%d>100,Data!B%d-100,Data!C%d*2)" % (r, r, r),
            "=SQRT(ABS(Data!B%d-125))" % r,
            "=MOD(Data!C%d*7,13)+MAX(Data!B%d,Data!C%d)" % (r, r, r),
            "=F%d+H%d" % (r, r)]
        if per_row:
            pass
        elif r <= SUMPRODUCTS:
            row.append('=SUMPRODUCT((%s="k"&ROW())*(%s)*(%s>5))' % (key, amount, qty))
        elif only:
            break
        elif r <= SUMPRODUCTS + SUMIFS:
            row.append('=SUMIFS(%s,%s,"k"&ROW(),%s,">5")' % (amount, key, qty))
        elif r <= SUMPRODUCTS + SUMIFS + LOOKUPS:
            row.append('=VLOOKUP("k%d",Data!$A$1:$C$%d,2,FALSE)' % ((r * 31) % KEYS + 1, ROWS))
        calc.append(row)
    wb.save(path)


if __name__ == "__main__":
    main()
