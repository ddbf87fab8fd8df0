#!/usr/bin/python3
"""LibreOffice's side of csv_import_bench: loads the CSV headless with its CSV filter (comma, double
quote, UTF-8, from row 1; timed) and prints "libreoffice_ms", the office's peak resident memory
("libreoffice_peak_mib", after the load) and the sum of the numbers of column A
("libreoffice_checksum").

With a second file name the loaded sheet is also saved there as CSV with the same filter (comma, double
quote, UTF-8; timed, "libreoffice_export_ms").

Usage: bench/csv_import_peer.py FILE.csv [EXPORTED.csv]"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402
from writeback_peers import descendant_pids, vm_hwm_mib  # noqa: E402


def office_peak_mib():
    """The largest peak resident size among the processes under this one."""
    peaks = [vm_hwm_mib(pid) for pid in descendant_pids(os.getpid())]
    return max([p for p in peaks if p == p], default=0.0)


def main():
    path = os.path.abspath(sys.argv[1])
    exported = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None

    def job(uno, desktop):
        start = time.perf_counter()
        doc = desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(path), "_blank", 0,
            (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
             prop("FilterOptions", "44,34,76,1")))
        ms = (time.perf_counter() - start) * 1000
        print("libreoffice_ms %.1f" % ms)
        print("libreoffice_peak_mib %.1f" % office_peak_mib())
        sheet = doc.Sheets.getByIndex(0)
        used = sheet.createCursor()
        used.gotoEndOfUsedArea(False)
        rows = used.RangeAddress.EndRow + 1
        data = sheet.getCellRangeByPosition(0, 0, 0, rows - 1).getDataArray()
        print("libreoffice_checksum %.0f" % sum(row[0] for row in data if isinstance(row[0], float)))
        if exported:
            start = time.perf_counter()
            doc.storeToURL(uno.systemPathToFileUrl(exported),
                           (prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", "44,34,76,1")))
            print("libreoffice_export_ms %.1f" % ((time.perf_counter() - start) * 1000))
        doc.close(True)

    with_libreoffice(job)


if __name__ == "__main__":
    main()
