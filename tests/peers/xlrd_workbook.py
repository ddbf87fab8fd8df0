# Reads a raw BIFF8 workbook stream (no compound file around it) with xlrd,
# formats included, and prints per sheet its name (UTF-16LE hex), its
# visibility, its column infos (column, width, hidden, XF) and its cells
# (row, column, cell type, value as repr or UTF-16LE hex).
import sys
import xlrd

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = xlrd.open_workbook(file_contents=data, formatting_info=True)
for sheet in book.sheets():
    print("sheet", sheet.name.encode("utf-16-le").hex(), sheet.visibility)
    for col in sorted(sheet.colinfo_map):
        info = sheet.colinfo_map[col]
        print("col", col, info.width, info.hidden, info.xf_index)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = cell.value.encode("utf-16-le").hex()
            else:
                value = repr(cell.value)
            print("cell", r, c, cell.ctype, value)
