# Reads the workbook stream of an .xls with python3-olefile and prints its named styles, one line each, in
# file order: the STYLE record and the STYLEEX record that follows it (when one does):
#   "style builtin <id> <level>" or "style user <name as UTF-16LE hex>", then
#   " ex <flags> <category> <built-in id> <level> <name as UTF-16LE hex> <properties as hex or ->"
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402

line = None
for rid, body in biff_records(xls_workbook_stream(sys.argv[1])):
    if rid == 0x0809 and line is None and body[2:4] != b"\x05\x00":
        break  # the first sheet: the styles are behind
    if rid == 0x0293:
        if line:
            print(line)
        first = struct.unpack_from("<H", body, 0)[0]
        if first & 0x8000:
            line = "style builtin %d %d" % (body[2], body[3])
        else:
            n, high = struct.unpack_from("<HB", body, 2)
            raw = body[5:5 + n * (2 if high & 1 else 1)]
            name = raw.decode("utf-16-le") if high & 1 else raw.decode("latin-1")
            line = "style user " + name.encode("utf-16-le").hex()
    elif rid == 0x0892 and line is not None and len(body) >= 18:
        n = struct.unpack_from("<H", body, 16)[0]
        name = body[18:18 + 2 * n]
        rest = body[18 + 2 * n:]
        line += " ex %d %d %d %d %s %s" % (body[12], body[13], body[14], body[15], name.hex(), rest.hex() or "-")
        print(line)
        line = None
if line:
    print(line)
