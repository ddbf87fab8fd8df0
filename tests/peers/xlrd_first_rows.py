# Reads a workbook (compound file or raw BIFF8 stream) with xlrd and prints
# the cells of the first 200 rows of every sheet, as xlrd_cells.py prints
# them, each sheet headed by its name: a sample of a large workbook that
# xlrd reads in a fraction of a second.
import sys
import xlrd

ROWS = 200

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = xlrd.open_workbook(file_contents=data, on_demand=True)
for index in range(book.nsheets):
    sheet = book.sheet_by_index(index)
    print("sheet", sheet.name.encode("utf-16-le").hex(), sheet.nrows, sheet.ncols)
    for r in range(min(sheet.nrows, ROWS)):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = cell.value.encode("utf-16-le").hex()
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                value = repr(cell.value)
            else:
                value = str(int(cell.value))
            print(r, c, cell.ctype, value)
    book.unload_sheet(index)
