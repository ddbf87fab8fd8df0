# Reads an xlsx package with openpyxl and prints its defined names, one line
# each: name|localSheetId (-1 for the workbook)|hidden|functionGroupId|text,
# then each sheet's print area and print title rows as openpyxl gives them.
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for dn in book.defined_names.definedName:
    local = -1 if dn.localSheetId is None else dn.localSheetId
    print("%s|%d|%s|%d|%s" % (dn.name, local, bool(dn.hidden), dn.functionGroupId or 0, dn.attr_text))
for sheet in book.worksheets:
    print("%s|area=%s|rows=%s" % (sheet.title, sheet.print_area, sheet.print_title_rows))
