#!/usr/bin/python3
"""LibreOffice headless doing drawing_writeback_bench's job: open the
workbook, insert cells before D over the used rows (shifting right), write
one text per row into the new column, store the copy as xlsx. The office is
started and stopped by this script, so that timing the whole process takes
in the office's start; the profile is kept in PROFILE (default
/tmp/markvane_bench_lo_profile) so that only the first run makes it. Prints
the seconds of each step of the job itself and the objects the office saw.

Usage: bench/drawing_writeback_peer.py IN.xlsx OUT.xlsx [PROFILE]"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
from libreoffice_uno import free_port, prop  # noqa: E402


def job(uno, desktop, src, dst):
    right = uno.Enum("com.sun.star.sheet.CellInsertMode", "RIGHT")
    start = time.perf_counter()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0, (prop("Hidden", True),))
    loaded = time.perf_counter()
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    rows = cursor.RangeAddress.EndRow + 1
    sheet.insertCells(sheet.getCellRangeByName("D1:D%d" % rows).RangeAddress, right)
    inserted = time.perf_counter()
    column = sheet.getCellRangeByName("D1:D%d" % rows)
    column.setDataArray(tuple(("Score %d: reviewed" % (r % 11),) for r in range(1, rows + 1)))
    written = time.perf_counter()
    doc.storeToURL(uno.systemPathToFileUrl(dst), (prop("FilterName", "Calc MS Excel 2007 XML"),))
    stored = time.perf_counter()
    shapes = sheet.DrawPage.Count
    charts = sheet.Charts.Count
    doc.close(True)
    print("rows %d\ndraw page objects %d\ncharts %d" % (rows, shapes, charts))
    print("load %.0f ms\ninsert %.0f ms\nwrite %.0f ms\nstore %.0f ms" % (
        (loaded - start) * 1000, (inserted - loaded) * 1000, (written - inserted) * 1000, (stored - written) * 1000))


def main():
    src, dst = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    profile = sys.argv[3] if len(sys.argv) > 3 else "/tmp/markvane_bench_lo_profile"
    if os.path.exists(dst):
        sys.exit("the copy %s exists already" % dst)
    import uno
    port = free_port()
    started = time.perf_counter()
    office = subprocess.Popen(
        ["soffice", "-env:UserInstallation=file://" + os.path.abspath(profile), "--headless", "--invisible",
         "--nologo", "--norestore", "--accept=socket,host=127.0.0.1,port=%d;urp;" % port],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        deadline = time.monotonic() + 300
        while ctx is None and time.monotonic() < deadline:
            try:
                ctx = resolver.resolve("uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % port)
            except Exception:
                time.sleep(0.1)
        if ctx is None:
            sys.exit("LibreOffice did not start")
        print("office start %.0f ms" % ((time.perf_counter() - started) * 1000))
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        job(uno, desktop, src, dst)
        try:
            desktop.terminate()
        except Exception:
            pass
    finally:
        try:
            office.wait(timeout=60)
        except subprocess.TimeoutExpired:
            office.kill()
            office.wait()


if __name__ == "__main__":
    main()
