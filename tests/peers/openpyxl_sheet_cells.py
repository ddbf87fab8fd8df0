# Reads an xlsx package with openpyxl and prints, for every sheet, its
# dimension, merged ranges, frozen panes, column widths and then every non-empty cell as
# "coordinate|type|value", one line each.
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for sheet in book.worksheets:
    print("sheet=%s|%s" % (sheet.title, sheet.calculate_dimension()))
    print("merged=%s" % " ".join(sorted(str(r) for r in sheet.merged_cells.ranges)))
    print("freeze=%s" % sheet.freeze_panes)
    for letter, dim in sorted(sheet.column_dimensions.items()):
        if dim.customWidth or dim.hidden:
            print("col=%s|%s-%s|%s|%s" % (letter, dim.min, dim.max, dim.width, dim.hidden))
    print("protected=%s" % sheet.protection.sheet)
    for row in sheet.iter_rows():
        for c in row:
            if c.value is not None:
                print("%s|%s|%s" % (c.coordinate, c.data_type, c.value))
