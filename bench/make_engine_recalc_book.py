#!/usr/bin/python3
"""Writes a workbook of engine_recalc_bench: plain formulas one a cell, many of them, on the calculation
sheet (the second sheet, "Calc"), each shape in a workbook of its own, written without cached results:
if      IF four deep over the amount of the data sheet's row, a text:
        IF(Data!Br>750,"top",IF(Data!Br>500,"high",IF(Data!Br>250,"mid",IF(Data!Br>100,"low","least"))))
        in Calc!A1:A100000 over a data sheet of 100,000 rows
switch  SWITCH(Data!Cr,1,"one",2,"two",3,"three",4,"four",5,"five","many"), the same rows
ifs     IFS(Data!Br>750,4,Data!Br>500,3,Data!Br>250,2,Data!Br>100,1,TRUE,0), the same rows
chain   Calc!A1 =Data!C1 and A2 =A1+1 down to A100000: every formula reads the one above it
wide    10,000 rows of 100 formula columns (Calc!A:CV) over a data sheet of 10,000 rows x 6 numbers: column 1
        adds two numbers of the row; then in turns of four a column of the row's numbers alone
        (ROUND(Data!Br*c/7,2)), and three that read the column to their left (X*0.5+Data!Er,
        MAX(X,Data!Fr)+MOD(Data!Cr,c), IF(X>Data!Cr,X-Data!Cr,Data!Dr)), so that a row is a few short chains
Data: A a key "k1" to "k250", B an amount 0-999.75, C a quantity 1-13, D to F other numbers.

Usage: bench/make_engine_recalc_book.py OUT.xlsx --shape if|switch|ifs|chain|wide"""
import sys

import openpyxl
from openpyxl.utils import get_column_letter

SHAPES = ("if", "switch", "ifs", "chain", "wide")
ROWS = 100000
WIDE_ROWS = 10000
WIDE_COLUMNS = 100


def data_row(r):
    return ["k%d" % ((r * 7919) % 250 + 1), ((r * 37) % 4000) / 4, r % 13 + 1, (r * 11) % 97, ((r * 53) % 997) / 3,
            (r * 29) % 500]


def wide_formula(r, c):
    if c == 1:
        return "=Data!B%d+Data!D%d" % (r, r)
    left = "%s%d" % (get_column_letter(c - 1), r)
    turn = c % 4
    if turn == 2:
        return "=ROUND(Data!B%d*%d/7,2)" % (r, c)
    if turn == 3:
        return "=%s*0.5+Data!E%d" % (left, r)
    if turn == 0:
        return "=MAX(%s,Data!F%d)+MOD(Data!C%d,%d)" % (left, r, r, c)
    return "=IF(%s>Data!C%d,%s-Data!C%d,Data!D%d)" % (left, r, left, r, r)


def per_row_formula(shape, r):
    b, c = "Data!B%d" % r, "Data!C%d" % r
    if shape == "if":
        return '=IF(%s>750,"top",IF(%s>500,"high",IF(%s>250,"mid",IF(%s>100,"low","least"))))' % (b, b, b, b)
    if shape == "switch":
        return '=_xlfn.SWITCH(%s,1,"one",2,"two",3,"three",4,"four",5,"five","many")' % c
    if shape == "ifs":
        return "=_xlfn.IFS(%s>750,4,%s>500,3,%s>250,2,%s>100,1,TRUE,0)" % (b, b, b, b)
    return "=Data!C1" if r == 1 else "=A%d+1" % (r - 1)


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--shape" or sys.argv[3] not in SHAPES:
        sys.exit(__doc__)
    path, shape = sys.argv[1], sys.argv[3]
    rows = WIDE_ROWS if shape == "wide" else ROWS
    wb = openpyxl.Workbook(write_only=True)
    data = wb.create_sheet("Data")
    for r in range(1, rows + 1):
        data.append(data_row(r))
    calc = wb.create_sheet("Calc")
    for r in range(1, rows + 1):
        if shape == "wide":
            calc.append([wide_formula(r, c) for c in range(1, WIDE_COLUMNS + 1)])
        else:
            calc.append([per_row_formula(shape, r)])
    wb.save(path)


if __name__ == "__main__":
    main()
