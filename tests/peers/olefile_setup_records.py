# Reads the workbook stream of an .xls with python3-olefile and prints the
# SETUP record (0x00A1) of every substream after the globals, in file order:
#   setup <substream from 1> <record bytes in hex>
# A substream without one prints "setup <n> none".
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402

data = xls_workbook_stream(sys.argv[1])
depth = 0
substream = 0
found = None
for rid, body in biff_records(data):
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
