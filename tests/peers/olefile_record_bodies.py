# Reads the workbook stream of an .xls with python3-olefile and prints the print, protection,
# cell-format extension, validation-list and reference-table records of every substream, one line each:
#   <substream from 0> <kind> <record id, 4 hex digits> <record body in hex>
# Substreams are counted in file order by their BOF records, those nested in a sheet (embedded charts)
# too; the kind comes from the BOF (globals, sheet, chart, macrosheet, other). Records printed: PROTECT,
# PASSWORD, OBJPROTECT, SCENPROTECT, HORIZONTALPAGEBREAKS, VERTICALPAGEBREAKS, the four margins, HCENTER,
# VCENTER, HEADER, FOOTER, HEADERFOOTER, XFCRC, XFEXT, DVAL and EXTERNSHEET.
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402

KINDS = {0x0005: "globals", 0x0010: "sheet", 0x0020: "chart", 0x0040: "macrosheet"}
PRINTED = {0x0012, 0x0013, 0x0063, 0x00DD, 0x001A, 0x001B, 0x0026, 0x0027, 0x0028, 0x0029, 0x0083, 0x0084,
           0x0014, 0x0015, 0x089C, 0x087C, 0x087D, 0x01B2, 0x0017}

data = xls_workbook_stream(sys.argv[1])
stack = []
count = 0
for rid, body in biff_records(data):
    if rid == 0x0809:
        kind = struct.unpack_from("<H", body, 2)[0] if len(body) >= 4 else 0
        stack.append((count, KINDS.get(kind, "other")))
        count += 1
    elif rid == 0x000A:
        if stack:
            stack.pop()
    elif rid in PRINTED and stack:
        print(stack[-1][0], stack[-1][1], "%04x" % rid, body.hex())
