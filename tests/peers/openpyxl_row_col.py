# Reads an xlsx package with openpyxl and prints, for every sheet, the rows
# and column runs that carry their own height or width, a hidden flag or an
# outline level, as openpyxl reads them:
#   "row=<n>|<height or None>|<hidden>|<outline level>"
#   "col=<min>-<max>|<width or None>|<hidden>|<outline level>"
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for sheet in book.worksheets:
    print("sheet=%s" % sheet.title)
    for index, dim in sorted(sheet.row_dimensions.items()):
        if dim.customHeight or dim.hidden or dim.outlineLevel:
            print("row=%d|%s|%s|%d" % (index, dim.ht if dim.customHeight else None, dim.hidden, dim.outlineLevel))
    for _, dim in sorted(sheet.column_dimensions.items(), key=lambda item: item[1].min or 0):
        if dim.customWidth or dim.hidden or dim.outlineLevel:
            print("col=%d-%d|%s|%s|%d" % (dim.min, dim.max, round(dim.width, 2) if dim.customWidth else None,
                                          dim.hidden, dim.outlineLevel))
