# Reads an xlsx package with openpyxl and prints its named styles, one line
# each: name|builtinId|font size, then the named style of every cell of the
# first sheet: coordinate|style name.
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for style in book._named_styles:
    print("%s|%s|%s" % (style.name, style.builtinId, style.font.sz))
for row in book.worksheets[0].iter_rows():
    for c in row:
        print("%s|%s" % (c.coordinate, c.style))
