#!/usr/bin/python3
"""LibreOffice's side of lookup_recalc_bench: loads the workbook headless (not timed), runs calculateAll
and prints "libreoffice_ms <milliseconds>" and the checksum of columns D to F.

Usage: bench/lookup_recalc_peer.py BOOK.xlsx"""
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
        total = 0.0
        for row in sheet.getCellRangeByPosition(3, 0, 5, rows - 1).getDataArray():
            total += sum(v for v in row if isinstance(v, float))
        print("libreoffice_ms %.1f" % ms)
        print("libreoffice_checksum %.6f" % total)
        doc.close(True)

    with_libreoffice(job)


if __name__ == "__main__":
    main()
