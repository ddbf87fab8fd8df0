# Reads the workbook stream of an .xls with python3-olefile and prints the series of each chart that draw
# another series' trendline or error bars, one line each:
#   <chart from 0> <series place from 0> <DATAFORMAT series index> parent <SERPARENT> <trend|errbar> <body hex>
# Charts are counted in file order by their BOF records (chart sheets and embedded charts alike); a series'
# place counts every SERIES record of its chart, these ones too.
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402

BOF, EOF, SERIES, BEGIN, END = 0x0809, 0x000A, 0x1003, 0x1033, 0x1034
DATAFORMAT, SERPARENT, SERAUXTREND, SERAUXERRBAR = 0x1006, 0x104A, 0x104B, 0x105B

data = xls_workbook_stream(sys.argv[1])
chart = -1
in_chart = False
place = -1
depth = 0
series_depth = None
current = {}


def flush():
    if current.get("parent") is not None and current.get("kind"):
        print(chart, current["place"], current.get("index", "-"), "parent", current["parent"], current["kind"],
              current["body"])


for rid, body in biff_records(data):
    if rid == BOF:
        if len(body) >= 4 and struct.unpack_from("<H", body, 2)[0] == 0x20:
            chart += 1
            in_chart = True
            place = -1
            depth = 0
        continue
    if not in_chart:
        continue
    if rid == EOF:
        in_chart = False
    elif rid == SERIES and depth == 1:
        flush()
        place += 1
        current = {"place": place}
        series_depth = depth
    elif rid == BEGIN:
        depth += 1
    elif rid == END:
        depth -= 1
        if series_depth is not None and depth == series_depth:
            flush()
            current = {}
            series_depth = None
    elif current and depth == series_depth + 1:
        if rid == DATAFORMAT and len(body) >= 4 and struct.unpack_from("<H", body, 0)[0] == 0xFFFF:
            current["index"] = struct.unpack_from("<H", body, 2)[0]
        elif rid == SERPARENT:
            current["parent"] = struct.unpack_from("<H", body, 0)[0]
        elif rid in (SERAUXTREND, SERAUXERRBAR):
            current["kind"] = "trend" if rid == SERAUXTREND else "errbar"
            current["body"] = body.hex()
