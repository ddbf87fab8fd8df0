# Reads a raw BIFF8 workbook stream (no compound file around it) with xlrd
# and prints, for every sheet, its name (UTF-16LE hex), its size in rows and
# columns, its merged ranges (first row, last row, first column, last column,
# inclusive) and its cells (row, column, type, value: texts as UTF-16LE hex,
# numbers with repr).
import sys
import xlrd

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = xlrd.open_workbook(file_contents=data, formatting_info=True)
for sheet in book.sheets():
    print("sheet", sheet.name.encode("utf-16-le").hex(), sheet.nrows, sheet.ncols)
    for rlo, rhi, clo, chi in sorted(sheet.merged_cells):
        print("merged", rlo, rhi - 1, clo, chi - 1)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = cell.value.encode("utf-16-le").hex()
            else:
                value = repr(cell.value)
            print("cell", r, c, cell.ctype, value)
