# Reads an xlsx package with openpyxl and prints every array formula of every
# sheet ("array|Sheet!A1|A1:A9|=TEXT") and then every cached cell value
# ("Sheet!A1|value": a number as repr(float), TRUE/FALSE, "text" in quotes,
# an error as its text).
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = openpyxl.load_workbook(io.BytesIO(data))
for sheet in book.worksheets:
    attributes = getattr(sheet, "formula_attributes", {}) or {}
    for row in sheet.iter_rows():
        for c in row:
            v = c.value
            if hasattr(v, "ref") and hasattr(v, "text"):  # ArrayFormula of newer versions
                print("array|%s!%s|%s|%s" % (sheet.title, c.coordinate, v.ref, v.text))
            elif attributes.get(c.coordinate, {}).get("t") == "array":
                print("array|%s!%s|%s|%s" % (sheet.title, c.coordinate, attributes[c.coordinate].get("ref"), v))
values = openpyxl.load_workbook(io.BytesIO(data), data_only=True)
for sheet in values.worksheets:
    for row in sheet.iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if isinstance(v, bool):
                text = "TRUE" if v else "FALSE"
            elif isinstance(v, (int, float)):
                text = repr(float(v))
            elif isinstance(v, str) and c.data_type == "e":
                text = v
            else:
                text = '"%s"' % v
            print("%s!%s|%s" % (sheet.title, c.coordinate, text))
