#!/usr/bin/python3
"""Writes a workbook of function_shape_recalc_bench: a data sheet "Data" of 100,000 rows, a calculation sheet
"Calc" (the second sheet) with one shape a column, and a sheet "Hol" of 20 holidays:
O  SUM(OFFSET(Data!$C$1,MOD(ROW()*7919,99800),0,100,1)), sums of 100 rows at a moving start, 10,000 formulas
R  SUM(INDIRECT("Data!C"&(MOD(ROW()*7919,99800)+1)&":C"&(MOD(ROW()*7919,99800)+100))), the same sums through a
   reference text, 10,000 formulas
N  NETWORKDAYS(Data!Dr,Data!Hr,Hol!$A$1:$A$20), one a row of the data sheet
M  NETWORKDAYS(Data!Dr,Data!Hr), without holidays
D  DATEDIF(Data!Dr,Data!Hr,"m")
J  Data!Ar&" "&Data!Br, a join
T  TEXTJOIN(", ",TRUE,Data!Ar:Br,Data!Er), blanks among the joined cells
Data: A a name, B a word, C an amount, D a start date, E a word or a blank, F-G unused, H an end date (one row in
97 before its start: NETWORKDAYS counts backwards, DATEDIF gives #NUM!).
With --shape LETTER, the column of that shape alone (every shape is timed in a book of its own).

Usage: bench/make_function_shape_book.py OUT.xlsx [--shape O|R|N|M|D|J|T]"""
import sys

import openpyxl

ROWS = 100000
SHAPES = "ORNMDJT"
# The sums at a moving start: 10^4 formulas of 100 cells each.
COUNT = {"O": 10000, "R": 10000}
NAMES = ["Ada", "Bert", "Cleo", "Dmitri", "Eve", "Farid", "Gus", "Hana", "Ivo", "Jun", "Kai"]
WORDS = ["north", "South", "east", "West", "centre", "upper", "Lower"]


def start_of(r):
    return 40000 + (r * 37) % 4000


def end_of(r):
    if r % 97 == 0:
        return start_of(r) - (r % 60)
    return start_of(r) + (r * 53) % 700


def formula(shape, r):
    start = "MOD(ROW()*7919,99800)"
    return {
        "O": "=SUM(OFFSET(Data!$C$1,%s,0,100,1))" % start,
        "R": '=SUM(INDIRECT("Data!C"&(%s+1)&":C"&(%s+100)))' % (start, start),
        "N": "=NETWORKDAYS(Data!D%d,Data!H%d,Hol!$A$1:$A$20)" % (r, r),
        "M": "=NETWORKDAYS(Data!D%d,Data!H%d)" % (r, r),
        "D": '=DATEDIF(Data!D%d,Data!H%d,"m")' % (r, r),
        "J": '=Data!A%d&" "&Data!B%d' % (r, r),
        "T": '=_xlfn.TEXTJOIN(", ",TRUE,Data!A%d:B%d,Data!E%d)' % (r, r, r),
    }[shape]


def main():
    path = sys.argv[1]
    only = None
    if "--shape" in sys.argv[2:]:
        only = sys.argv[sys.argv.index("--shape") + 1].upper()
        if only not in SHAPES:
            sys.exit("unknown shape " + only)
    shapes = [s for s in SHAPES if only is None or s == only]
    wb = openpyxl.Workbook(write_only=True)
    data = wb.create_sheet("Data")
    for r in range(1, ROWS + 1):
        data.append(["%s %d" % (NAMES[r % 11], r % 1000),
                     WORDS[(r * 3) % 7],
                     ((r * 37) % 1000) / 4,
                     start_of(r),
                     WORDS[r % 7] if r % 5 else None,
                     None, None,
                     end_of(r)])
    calc = wb.create_sheet("Calc")
    for r in range(1, ROWS + 1):
        row = [None] * 26
        for shape in shapes:
            if r <= COUNT.get(shape, ROWS):
                row[ord(shape) - ord("A")] = formula(shape, r)
        while row and row[-1] is None:
            row.pop()
        if not row:
            break
        calc.append(row)
    hol = wb.create_sheet("Hol")
    for i in range(20):
        hol.append([40010 + i * 211 + (i % 3)])
    wb.save(path)


if __name__ == "__main__":
    main()
