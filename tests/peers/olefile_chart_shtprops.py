# Reads the workbook stream of an .xls with python3-olefile and prints the sheet properties record of every
# chart substream (chart sheets and embedded charts, in file order), one line each:
#   <chart from 0> <plot visible cells only: 0 or 1> <empty cells: 0 gaps, 1 zero, 2 interpolated>
import struct
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1])
data = ole.openstream("Workbook" if ole.exists("Workbook") else "Book").read()
pos = 0
kinds = []
charts = 0
while pos + 4 <= len(data):
    rid, size = struct.unpack_from("<HH", data, pos)
    body = data[pos + 4:pos + 4 + size]
    pos += 4 + size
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
