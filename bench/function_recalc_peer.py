#!/usr/bin/python3
"""LibreOffice's side of function_recalc_bench: loads the workbook headless (not timed), runs calculateAll
and prints "libreoffice_ms <milliseconds>" and a checksum of column F.

Usage: bench/function_recalc_peer.py BOOK.xlsx"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402


def main():
    path = os.path.abspath(sys.argv[1])

    def job(uno, desktop):
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        start = time.perf_counter()
        doc.calculateAll()
        ms = (time.perf_counter() - start) * 1000
        sheet = doc.Sheets.getByIndex(0)
        used = sheet.createCursor()
        used.gotoEndOfUsedArea(False)
        rows = used.RangeAddress.EndRow + 1
        data = sheet.getCellRangeByPosition(5, 0, 5, rows - 1).getDataArray()
        print("libreoffice_ms %.1f" % ms)
        print("libreoffice_checksum %.6f" % sum(row[0] for row in data))
        doc.close(True)

    with_libreoffice(job)


if __name__ == "__main__":
    main()
