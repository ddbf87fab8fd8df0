#!/usr/bin/python3
"""Writes the workbook of the .xls open benchmark: 65,000 rows of 10 columns (numbers and
shared strings) made by openpyxl and converted to .xls by LibreOffice headless
(soffice --convert-to xls), and, with --xlrd, times python3-xlrd's open_workbook on it and prints
its time and peak memory for comparison.

With --biff5 the same rows are written in the Excel 5.0/95 format by gnumeric's ssconvert
(-T Gnumeric_Excel:excel_biff7; LibreOffice reads that format but no longer writes it), which keeps
the first 16,384 rows that format holds.

Usage: make_big_xls.py OUT.xls          (put it in a build or temp folder)
       make_big_xls.py --biff5 OUT.xls  (the Excel 5.0/95 copy)
       make_big_xls.py --xlrd OUT.xls   (the peer's time; run with /usr/bin/python3)
"""
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ROWS = 65000


def make(out, biff5=False):
    import openpyxl
    rnd = random.Random(24)
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet("Answers")
    for i in range(1, ROWS + 1):
        ws.append([
            i, round(rnd.random() * 1000, 3), "Student %d" % (i % 997), rnd.randint(0, 100),
            round(rnd.random(), 4), "Answer %d" % rnd.randint(0, 5000), i * 3,
            round(rnd.random() * 1e6, 2), "ok" if i % 3 else "late", rnd.randint(-50000, 50000),
        ])
    work = tempfile.mkdtemp()
    profile = tempfile.mkdtemp(prefix="lo_profile_")
    try:
        src = os.path.join(work, "big_xls.xlsx")
        wb.save(src)
        if biff5:
            subprocess.run(["ssconvert", "-T", "Gnumeric_Excel:excel_biff7", src, os.path.join(work, "big_xls.xls")],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        else:
            subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xls",
                            "--outdir", work, src], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=600)
        shutil.copy(os.path.join(work, "big_xls.xls"), out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


def time_xlrd(path):
    import xlrd
    best = None
    for _ in range(3):
        start = time.perf_counter()
        book = xlrd.open_workbook(path)
        cells = sum(len(book.sheet_by_index(0).row(r)) for r in range(book.sheet_by_index(0).nrows))
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print("xlrd open_workbook: %.0f ms (best of 3), %d cells, peak RSS %.1f MB" % (best * 1000, cells, peak))


if __name__ == "__main__":
    if sys.argv[1] == "--xlrd":
        time_xlrd(sys.argv[2])
    elif sys.argv[1] == "--biff5":
        make(sys.argv[2], biff5=True)
    else:
        make(sys.argv[1])
