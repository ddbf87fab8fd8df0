#!/usr/bin/python3
"""Writes a workbook for function_recalc_bench that times the conditional and order statistics:
100,000 rows of a group text, a score and an amount (A to C), 10^6 numbers in G to P, 10^4 SUMIFS with
two criteria (one a wildcard text) in column F, and STDEV and MEDIAN over the 10^6 numbers in E1 and E2,
written without cached results. The bench times this library and LibreOffice on it and prints the ratio:

  function_recalc_bench BOOK.xlsx

Usage: bench/make_statistics_recalc_book.py OUT.xlsx [ROWS]"""
import sys

import openpyxl


def main():
    path = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
    sumifs = min(10000, rows)
    last = rows
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Marks")
    for r in range(1, rows + 1):
        group = "grp%d" % (r % 50)
        score, amount = (r * 7) % 101, (r * 13) % 37 + 0.5
        e = None
        if r == 1:
            e = "=STDEV(G1:P%d)" % last
        elif r == 2:
            e = "=MEDIAN(G1:P%d)" % last
        f = None
        if r <= sumifs:
            f = '=SUMIFS($C$1:$C$%d,$A$1:$A$%d,"grp%d*",$B$1:$B$%d,">%d")' % (last, last, r % 5, last, r % 100)
        numbers = [((r * 31 + k * 17) % 1000) / 7 for k in range(10)]
        ws.append([group, score, amount, None, e, f] + numbers)
    wb.save(path)


if __name__ == "__main__":
    main()
