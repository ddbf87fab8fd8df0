#!/usr/bin/python3
"""Writes the workbook of sheets_recalc_bench: a data sheet of 10,000 rows (a key, a name, a region, an
amount, a quantity, a padded code and a group: A to G) and a calculation sheet of ten formulas per row that
read the data sheet's row, 10^5 formulas in all, with 1,200 aggregates over the whole data sheet in
column K, written without cached results:
A  LEN of the name;            B  UPPER(LEFT()) of the region;    C  SUBSTITUTE in the name;
D  MID of the name & TRIM of the code;                            E  TEXT of the amount;
F  ROUND of amount times quantity;   G  IF over the amount;       H  SQRT(ABS()) of the amount;
I  MOD of the key plus MAX of amount and quantity;                J  F plus H of its own row;
K  rows 1-100 SUMIFS by group and region, 101-200 SUMPRODUCT of a condition and the amounts,
   201-1,200 exact VLOOKUPs of a key.

Usage: bench/make_sheets_recalc_book.py OUT.xlsx [ROWS]"""
import sys

import openpyxl

REGIONS = ["North", "South", "East", "West", "Centre"]
WORDS = ["alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel", "india"]
SUMIFS = 100
SUMPRODUCTS = 100
LOOKUPS = 1000


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 10000
    wb = openpyxl.Workbook(write_only=True)
    data = wb.create_sheet("Data")
    for r in range(1, rows + 1):
        region = REGIONS[(r * 3) % 5]
        data.append([(r * 7919) % rows + 1,  # every key once, out of order
                     "%s %s" % (WORDS[r % 9], WORDS[(r * 4) % 9]),
                     region,
                     ((r * 37) % 1000) / 4,
                     r % 13 + 1,
                     "  %s-%05d  x " % (region[:2], r),
                     "Grp%02d" % (r * 17 % 40)])
    calc = wb.create_sheet("Calc")
    whole = "Data!$%s$1:$%s$" + str(rows)
    for r in range(1, rows + 1):
        row = ["=LEN(Data!B%d)" % r,
               "=UPPER(LEFT(Data!C%d,3))" % r,
               '=SUBSTITUTE(Data!B%d,"a","4")' % r,
               '=MID(Data!B%d,3,5)&"-"&TRIM(Data!F%d)' % (r, r),
               '=TEXT(Data!D%d,"0.00")' % r,
               "=ROUND(Data!D%d*Data!E%d/7,2)" % (r, r),
               "=IF(Data!D%d>100,Data!D%d-100,Data!E%d*2)" % (r, r, r),
               "=SQRT(ABS(Data!D%d-125))" % r,
               "=MOD(Data!A%d*7,13)+MAX(Data!D%d,Data!E%d)" % (r, r, r),
               "=F%d+H%d" % (r, r)]
        if r <= SUMIFS:
            row.append("=SUMIFS(%s,%s,Data!G%d,%s,Data!C%d)" % (whole % ("D", "D"), whole % ("G", "G"), r,
                                                              whole % ("C", "C"), r))
        elif r <= SUMIFS + SUMPRODUCTS:
            row.append("=SUMPRODUCT((%s>Data!E%d)*%s)" % (whole % ("E", "E"), r, whole % ("D", "D")))
        elif r <= SUMIFS + SUMPRODUCTS + LOOKUPS:
            row.append("=VLOOKUP(%d,Data!$A$1:$E$%d,4,FALSE)" % ((r * 31) % rows + 1, rows))
        calc.append(row)
    wb.save(path)


if __name__ == "__main__":
    main()
