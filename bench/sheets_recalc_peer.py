#!/usr/bin/python3
"""LibreOffice's side of sheets_recalc_bench: loads the workbook headless (not timed), runs calculateAll
(timed) once and then ROUNDS times more, and prints "libreoffice_first_ms <milliseconds>" (the first),
"libreoffice_ms <milliseconds>" (the best of the later runs) and one checksum of each column of the sheet
Calc's used area (named by its letters, A to Z, AA...): the sum of its numbers, or for a column of texts a
hash of its texts (text_hash of mixed_recalc_peer.py, as the bench computes it).

Usage: bench/sheets_recalc_peer.py BOOK.xlsx [ROUNDS]"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402
from mixed_recalc_peer import text_hash  # noqa: E402


def column_name(column):
    """The letters of a 1-based column: 1 A, 27 AA."""
    name = ""
    while column > 0:
        column, rest = divmod(column - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def main():
    path = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3

    def job(uno, desktop):
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        times = []
        for _ in range(rounds + 1):
            start = time.perf_counter()
            doc.calculateAll()
            times.append((time.perf_counter() - start) * 1000)
        sheet = doc.Sheets.getByName("Calc")
        used = sheet.createCursor()
        used.gotoEndOfUsedArea(False)
        rows = used.RangeAddress.EndRow + 1
        columns = max(26, used.RangeAddress.EndColumn + 1)
        data = sheet.getCellRangeByPosition(0, 0, columns - 1, rows - 1).getDataArray()
        print("libreoffice_first_ms %.1f" % times[0])
        print("libreoffice_ms %.1f" % min(times[1:]))
        for i in range(columns):
            name = column_name(i + 1)
            column = [row[i] for row in data]
            if any(isinstance(v, str) and v for v in column):
                total = text_hash(v for v in column if isinstance(v, str) and v)
            else:
                total = sum(v for v in column if isinstance(v, float))
            print("libreoffice_checksum_%s %.6f" % (name, total))
        doc.close(True)

    with_libreoffice(job)


if __name__ == "__main__":
    main()
