# Reads a workbook (compound file or raw BIFF8 stream) with xlrd and prints
# the cells of the first 200 rows of every sheet, as xlrd_cells.py prints
# them, each sheet headed by its name: a sample of a large workbook that
# xlrd reads in a fraction of a second.
import os
import sys

import xlrd

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xlrd_cells import print_cells  # noqa: E402

ROWS = 200

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = xlrd.open_workbook(file_contents=data, on_demand=True)
for index in range(book.nsheets):
    sheet = book.sheet_by_index(index)
    print("sheet", sheet.name.encode("utf-16-le").hex(), sheet.nrows, sheet.ncols)
    print_cells(sheet, ROWS)
    book.unload_sheet(index)
