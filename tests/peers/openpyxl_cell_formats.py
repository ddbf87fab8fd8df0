# Reads an xlsx package with openpyxl and prints, for every cell of the
# first sheet that holds a value or a format, one line: coordinate, number
# format, font name, size, bold, italic, underline, font rgb, fill type,
# fill foreground rgb, top/bottom/left/right border styles and the top
# border rgb, horizontal and vertical alignment, wrap, rotation, indent,
# and the named style, separated by "|". Then one line per named style:
# "style|" and its name.
import io
import sys
import openpyxl


def rgb(color):
    return color.rgb if color is not None and color.type == "rgb" else ""


with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
sheet = book.worksheets[0]
for row in sheet.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        f = c.font
        b = c.border
        a = c.alignment
        print("|".join(str(x) for x in [
            c.coordinate, c.number_format, f.name, f.sz, bool(f.b), bool(f.i), f.u or "", rgb(f.color),
            c.fill.fill_type or "", rgb(c.fill.fgColor),
            b.top.style or "", b.bottom.style or "", b.left.style or "", b.right.style or "", rgb(b.top.color),
            a.horizontal or "", a.vertical or "", bool(a.wrap_text), int(a.text_rotation or 0),
            int(a.indent or 0), c.style]))
for name in book.style_names:
    print("style|" + name)
