#!/usr/bin/python3
"""Writes a workbook for function_recalc_bench made only of operators and references: 50,000 rows of three
numbers and two formulas per row (10^5 formulas), E reading its own row's numbers and the row above's E, F
reading E and a fixed cell, written without cached results. The bench times this library and LibreOffice on
it and prints the ratio:

  function_recalc_bench BOOK.xlsx

Usage: bench/make_operator_recalc_book.py OUT.xlsx [ROWS]"""
import sys

import openpyxl


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Marks")
    for r in range(1, rows + 1):
        a, b, c = (r * 7) % 101, (r * 13) % 37 + 0.5, (r % 5) * 1.25
        e = "=A%d*2+B%d-C%d/4" % (r, r, r) if r == 1 else "=A%d*2+B%d-C%d/4+E%d/1000" % (r, r, r, r - 1)
        ws.append([a, b, c, None, e, "=(E%d-$A$1)*(B%d>10)+C%d^2" % (r, r, r)])
    wb.save(path)


if __name__ == "__main__":
    main()
