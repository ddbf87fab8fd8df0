# Reads the workbook stream of an .xls with python3-olefile and prints the sheet properties record of every
# chart substream (chart sheets and embedded charts, in file order), one line each:
#   <chart from 0> <plot visible cells only: 0 or 1> <empty cells: 0 gaps, 1 zero, 2 interpolated>
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402

data = xls_workbook_stream(sys.argv[1])
kinds = []
charts = 0
for rid, body in biff_records(data):
    if rid == 0x0809:
        kinds.append(struct.unpack_from("<H", body, 2)[0] if len(body) >= 4 else 0)
        if kinds[-1] == 0x0020:
            charts += 1
    elif rid == 0x000A:
        if kinds:
            kinds.pop()
    elif rid == 0x1044 and kinds and kinds[-1] == 0x0020 and len(body) >= 3:
        flags = struct.unpack_from("<H", body, 0)[0]
        print(charts - 1, (flags >> 1) & 1, body[2])
