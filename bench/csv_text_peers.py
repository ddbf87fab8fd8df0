#!/usr/bin/python3
"""The peers' side of csv_text_bench: Python's csv module reading and writing the CSV the benchmark
wrote, and LibreOffice's CSV import of it (loading only). Prints "python_read_ms", "python_write_ms"
and "libreoffice_import_ms".

Usage: bench/csv_text_peers.py /tmp/csv_text_bench.csv"""
import csv
import io
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402


def main():
    path = os.path.abspath(sys.argv[1])
    start = time.perf_counter()
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    print("python_read_ms %.1f" % ((time.perf_counter() - start) * 1000))
    start = time.perf_counter()
    out = io.StringIO(newline="")
    csv.writer(out, lineterminator="\r\n").writerows(rows)
    print("python_write_ms %.1f" % ((time.perf_counter() - start) * 1000))

    def job(uno, desktop):
        start = time.perf_counter()
        doc = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(path), "_blank", 0,
            (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
             prop("FilterOptions", "44,34,76,1")))
        print("libreoffice_import_ms %.1f" % ((time.perf_counter() - start) * 1000))
        doc.close(True)

    with_libreoffice(job)


if __name__ == "__main__":
    main()
