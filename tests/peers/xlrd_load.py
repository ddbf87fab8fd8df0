# Reads a raw BIFF8 workbook stream (no compound file around it) with xlrd,
# formats included, and prints per sheet its name (UTF-16LE hex) and
# visibility, its cells (row, column, cell type, value: text as UTF-16LE
# hex, numbers as the hex of their 8 little-endian bytes, booleans and
# errors as their codes, blanks as "-") and its merged ranges (first row,
# last row + 1, first column, last column + 1).
import struct
import sys
import xlrd

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = xlrd.open_workbook(file_contents=data, formatting_info=True)
for sheet in book.sheets():
    print("sheet", sheet.name.encode("utf-16-le").hex(), sheet.visibility)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = cell.value.encode("utf-16-le").hex()
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                value = struct.pack("<d", cell.value).hex()
            elif cell.ctype == xlrd.XL_CELL_BLANK:
                value = "-"
            else:
                value = str(int(cell.value))
            print("cell", r, c, cell.ctype, value)
    for m in sorted(sheet.merged_cells):
        print("merge", *m)
