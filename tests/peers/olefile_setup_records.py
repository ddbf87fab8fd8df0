# Reads the workbook stream of an .xls with python3-olefile and prints the
# SETUP record (0x00A1) of every substream after the globals, in file order:
#   setup <substream from 1> <record bytes in hex>
# A substream without one prints "setup <n> none".
import struct
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1])
name = "Workbook" if ole.exists("Workbook") else "Book"
data = ole.openstream(name).read()
pos = 0
depth = 0
substream = 0
found = None
while pos + 4 <= len(data):
    rid, size = struct.unpack_from("<HH", data, pos)
    body = data[pos + 4:pos + 4 + size]
    pos += 4 + size
    if rid == 0x0809:
        depth += 1
        if depth == 1:
            substream += 1
            found = None
    elif rid == 0x000A:
        if depth == 1 and substream > 1:
            print("setup", substream - 1, found if found is not None else "none")
        depth = max(depth - 1, 0)
    elif rid == 0x00A1 and depth == 1:
        found = body.hex()
