# Prints the rule records (CF12 and CFEX) of the workbook stream of an .xls file as python3-olefile reads them,
# one line per record, so that the rules of a file and of its copy compare field by field; the ids that tie a
# record to its format (renumbered by every writer) are left out:
#   "CF12 <ctype> <cp> <rgce1> <rgce2> <active formula rgce3> <stop> <priority> <template> <parameters>
#        <rgbCT: the kind's block from its reserved byte on (its first two bytes are unused)>"
#   "CFEX cf12" for one that hands the CF12 after it to a format, else
#   "CFEX <cp> <priority> <stop> <template> <parameters>"
# Byte fields are hexadecimal ("-" when empty).
import os
import struct
import sys

import olefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records  # noqa: E402


def hx(b):
    return b.hex() or "-"


def dxfn12_end(d, p):
    size = struct.unpack_from("<I", d, p)[0]
    return p + 4 + (2 if size == 0 else size)


def cf12(d):
    ctype, cp = d[12], d[13]
    cce1, cce2 = struct.unpack_from("<HH", d, 14)
    p = dxfn12_end(d, 18)
    rgce1, rgce2 = d[p:p + cce1], d[p + cce1:p + cce1 + cce2]
    p += cce1 + cce2
    cce3 = struct.unpack_from("<H", d, p)[0]
    rgce3 = d[p + 2:p + 2 + cce3]
    p += 2 + cce3
    stop = (d[p] >> 1) & 1
    priority, template = struct.unpack_from("<HH", d, p + 1)
    cb = d[p + 5]
    params = d[p + 6:p + 6 + cb]
    p += 6 + cb
    ct = d[p + 2:] if ctype in (3, 4, 6) else d[p:]
    return "CF12 %d %d %s %s %s %d %d %d %s %s" % (ctype, cp, hx(rgce1), hx(rgce2), hx(rgce3), stop, priority,
                                                   template, hx(params), hx(ct))


def cfex(d):
    if struct.unpack_from("<I", d, 12)[0] != 0:
        return "CFEX cf12"
    cp, template = d[20], d[21]
    priority = struct.unpack_from("<H", d, 22)[0]
    stop = (d[24] >> 1) & 1
    p = dxfn12_end(d, 26) if d[25] else 26
    cb = d[p]
    return "CFEX %d %d %d %d %s" % (cp, priority, stop, template, hx(d[p + 1:p + 1 + cb]))


def main(path):
    data = olefile.OleFileIO(path).openstream("Workbook").read()
    for rid, body in biff_records(data):
        if rid == 0x87A:
            print(cf12(body))
        elif rid == 0x87B:
            print(cfex(body))


if __name__ == "__main__":
    main(sys.argv[1])
