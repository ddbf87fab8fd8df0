# Reads an xlsx package with openpyxl and prints the format of every cell of
# the first sheet, one line per cell: coordinate, number format, font name,
# size, bold, italic, fill pattern, fill foreground rgb, horizontal
# alignment, wrap, indent, locked, hidden, quote prefix, separated by "|".
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
sheet = book.worksheets[0]
for row in sheet.iter_rows():
    for c in row:
        f = c.font
        fill = c.fill
        fg = fill.fgColor.rgb if fill is not None and fill.fgColor is not None and fill.fgColor.type == "rgb" else ""
        print("|".join(str(x) for x in [
            c.coordinate, c.number_format, f.name, f.sz, bool(f.b), bool(f.i),
            fill.fill_type, fg, c.alignment.horizontal, bool(c.alignment.wrap_text),
            int(c.alignment.indent or 0), c.protection.locked, c.protection.hidden, c.quotePrefix]))
