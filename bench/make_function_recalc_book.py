#!/usr/bin/python3
"""Writes the workbook of function_recalc_bench: 50,000 rows of three numbers and two formulas per row,
10^5 formulas calling SUM, IF and ROUND over ranges (a row's own cells, and a fixed block that every row
sums again), written without cached results.

Usage: bench/make_function_recalc_book.py OUT.xlsx [ROWS]"""
import sys

import openpyxl


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Marks")
    for r in range(1, rows + 1):
        a, b, c = (r * 7) % 101, (r * 13) % 37 + 0.5, (r % 5) * 1.25
        ws.append([a, b, c, None,
                   "=SUM(A%d:C%d)+SUM(A$1:A$100)/100" % (r, r),
                   "=IF(E%d>60,ROUND(E%d/7,2),ROUND(AVERAGE(A%d:C%d),1))" % (r, r, r, r)])
    wb.save(path)


if __name__ == "__main__":
    main()
