# Reads an xlsx package with openpyxl and prints what it makes of the things a
# workbook keeps as read: the workbook's code name, then for each sheet its
# title, its page setup (paper size, orientation, horizontal dpi), whether the
# page setup uses the printer's defaults ("printerDefaults=" line) and every
# cell that holds something, one "ref=value" line each (formulas as written,
# array formulas as "{text}@range"). A package openpyxl refuses prints
# "error=" and the message.
import io
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")
try:
    with open(sys.argv[1], "rb") as f:
        book = openpyxl.load_workbook(io.BytesIO(f.read()))
except Exception as e:  # the message is what the test compares
    print("error=%s" % e)
    sys.exit(0)
print("codeName=%s" % book.code_name)
for sheet in book.worksheets:
    ps = sheet.page_setup
    print("sheet=%s|%s|%s|%s" % (sheet.title, ps.paperSize, ps.orientation, ps.horizontalDpi))
    print("printerDefaults=%s" % ps.usePrinterDefaults)
    for row in sheet.iter_rows():
        for cell in row:
            v = cell.value
            if v is None:
                continue
            if hasattr(v, "text") and hasattr(v, "ref"):
                v = "{%s}@%s" % (v.text, v.ref)
            print("%s=%s" % (cell.coordinate, v))
