# Reads an xlsx with python3-openpyxl and prints the formats its tables set on their parts, one line per part
# that names a differential format, tables in sheet order, then by name:
#   <table> <part> bold=<b> italic=<i> color=<font rgb or -> numfmt=<format code or -> fill=<fill rgb or ->
#       border=<the sides drawn, of left, right, top, bottom, or ->
# the part "table:<header|data|totals|border|headerBorder|totalsBorder>" or "<column name>:<data|totals>".
import sys

import openpyxl

PARTS = [("header", "headerRowDxfId"), ("data", "dataDxfId"), ("totals", "totalsRowDxfId"),
         ("border", "tableBorderDxfId"), ("headerBorder", "headerRowBorderDxfId"),
         ("totalsBorder", "totalsRowBorderDxfId")]


def rgb(color):
    return color.rgb[-6:] if color is not None and isinstance(color.rgb, str) else "-"


def describe(dxf):
    font = dxf.font
    fill = dxf.fill
    fill_color = "-"
    if fill is not None and getattr(fill, "fgColor", None) is not None:
        fill_color = rgb(fill.fgColor)
        if fill_color in ("-", "000000") and getattr(fill, "bgColor", None) is not None:
            fill_color = rgb(fill.bgColor)
    sides = ""
    if dxf.border is not None:
        sides = ",".join(n for n in ("left", "right", "top", "bottom")
                         if getattr(dxf.border, n) is not None and getattr(dxf.border, n).style)
    return "bold=%s italic=%s color=%s numfmt=%s fill=%s border=%s" % (
        font.b if font is not None and font.b is not None else "-",
        font.i if font is not None and font.i is not None else "-",
        rgb(font.color) if font is not None else "-",
        dxf.numFmt.formatCode if dxf.numFmt is not None else "-", fill_color, sides or "-")


def main():
    with open(sys.argv[1], "rb") as f:  # a file of any name
        book = openpyxl.load_workbook(f)
    styles = book._differential_styles
    for sheet in book.worksheets:
        for name in sorted(sheet.tables):
            table = sheet.tables[name]
            for part, attribute in PARTS:
                index = getattr(table, attribute)
                if index is not None:
                    print("%s table:%s %s" % (name, part, describe(styles[index])))
            for column in table.tableColumns:
                for part, attribute in (("data", "dataDxfId"), ("totals", "totalsRowDxfId")):
                    index = getattr(column, attribute)
                    if index is not None:
                        print("%s %s:%s %s" % (name, column.name, part, describe(styles[index])))


if __name__ == "__main__":
    main()
