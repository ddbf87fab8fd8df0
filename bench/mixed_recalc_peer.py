#!/usr/bin/python3
"""LibreOffice's side of mixed_recalc_bench: loads the workbook headless (not timed), runs calculateAll
(timed) and prints "libreoffice_ms <milliseconds>" and one checksum of each formula column F to J: the sum of
its numbers, or for the text column I a hash of its texts (text_hash below, as the bench computes it).

Usage: bench/mixed_recalc_peer.py BOOK.xlsx"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402

TEXT_COLUMN = "I"


def text_hash(texts):
    """Every UTF-16 unit of the texts, each text ended by a line feed, folded into h = (h * 131 + unit)
    modulo 2^31 - 1: exact in a double, so the two sides print the same figure."""
    h = 0
    for text in texts:
        units = text.encode("utf-16-le")
        for k in range(0, len(units), 2):
            h = (h * 131 + (units[k] | units[k + 1] << 8)) % 2147483647
        h = (h * 131 + 10) % 2147483647
    return h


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
        data = sheet.getCellRangeByPosition(5, 0, 9, rows - 1).getDataArray()
        print("libreoffice_ms %.1f" % ms)
        for i, name in enumerate("FGHIJ"):
            column = [row[i] for row in data]
            if name == TEXT_COLUMN:
                total = text_hash(v for v in column if isinstance(v, str))
            else:
                total = sum(v for v in column if isinstance(v, float))
            print("libreoffice_checksum_%s %.6f" % (name, total))
        doc.close(True)

    with_libreoffice(job)


if __name__ == "__main__":
    main()
