# Reads an xlsx package with openpyxl and prints what a user of the workbook
# would check after the workbench's write-back, one line per fact, fields
# separated by "|":
#   sheet|name|freeze panes|autofilter ref
#   cell|sheet|coordinate|openpyxl data type|value (formulas with "=")|number format|bold|fill rgb
#   merged|sheet|range
#   name|name|scope (sheet index or "book")|value
# Only cells with a value or a format of their own are listed.
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for sheet in book.worksheets:
    print("|".join(["sheet", sheet.title, str(sheet.freeze_panes), str(sheet.auto_filter.ref)]))
    for row in sheet.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            fill = c.fill
            fg = fill.fgColor.rgb if fill is not None and fill.fill_type and fill.fgColor.type == "rgb" else ""
            value = c.value
            if isinstance(value, float) and value == int(value):
                value = int(value)
            print("|".join(str(x) for x in [
                "cell", sheet.title, c.coordinate, c.data_type, value, c.number_format, bool(c.font.b), fg]))
    for rng in sorted(str(r) for r in sheet.merged_cells.ranges):
        print("|".join(["merged", sheet.title, rng]))
for dn in book.defined_names.definedName:
    scope = "book" if dn.localSheetId is None else str(dn.localSheetId)
    print("|".join(["name", dn.name, scope, str(dn.attr_text)]))
