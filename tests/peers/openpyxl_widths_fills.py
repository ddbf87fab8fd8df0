# Reads an xlsx package with openpyxl and prints, for every sheet, the widths its sheet format states and
# the pattern fill of every cell that has one, one tab-separated line each:
#   "<sheet> widths <baseColWidth> <defaultColWidth>"
#   "<sheet> <cell> <patternType> <fgColor> <bgColor>", a colour as "<type>:<value>" (rgb, indexed, theme
#   or auto) and "-" for a value the file leaves out.
import io
import sys
import openpyxl

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402


def colour(c):
    if c is None:
        return "-"
    return "%s:%s" % (c.type, v(c.value))


with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for ws in book.worksheets:
    print("\t".join([ws.title, "widths", v(ws.sheet_format.baseColWidth), v(ws.sheet_format.defaultColWidth)]))
    for row in ws.iter_rows():
        for cell in row:
            fill = cell.fill
            if fill is None or fill.fill_type is None:
                continue
            print("\t".join([ws.title, cell.coordinate, fill.fill_type, colour(fill.fgColor), colour(fill.bgColor)]))
