# The adjust values of every shape of an .xls file, as python3-olefile reads
# the workbook stream: each sheet's (and chart's) drawing is the bodies of its
# MSODRAWING records and of the CONTINUE records that carry drawing bytes,
# joined, and its record tree is walked.
# Usage: xls_shape_adjusts.py <file.xls>
#   shape <drawing> <shape type> <adjusts> <definition>
#     one line per shape container, in drawing order: the shape type of its
#     shape record (0xF00A), its adjust values (properties 327 to 336 of its
#     property record, 0xF00B) as id=value joined by "," ("-" for none), and
#     the SHA-256 of its DrawingML data record (0xF122) body ("-" for none)
import hashlib
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402


def drawings(path):
    # CONTINUE records after an MSODRAWING, an OBJ or a TXO carry drawing
    # bytes, except those holding a TXO's text and formatting runs.
    found, stack, last = [], [], None
    text_left = runs_left = 0
    for rid, body in biff_records(xls_workbook_stream(path)):
        if rid == 0x0809:
            stack.append(bytearray())
            found.append(stack[-1])
        elif rid == 0x000A and stack:
            stack.pop()
        elif rid == 0x003C and last in (0xEC, 0x5D, 0x1B6):
            if text_left > 0:
                width = 2 if body and body[0] == 1 else 1
                text_left -= (len(body) - 1) // width
            elif runs_left > 0:
                runs_left -= len(body)
            elif stack:
                stack[-1] += body
            continue
        elif rid == 0xEC and stack:
            stack[-1] += body
        if rid == 0x1B6 and len(body) >= 14:
            text_left, runs_left = struct.unpack_from("<HH", body, 10)
        else:
            text_left = runs_left = 0
        last = rid
    return [d for d in found if d]


def adjusts(instance, body):
    values = []
    for i in range(instance):
        if i * 6 + 6 > len(body):
            break
        word, value = struct.unpack_from("<HI", body, i * 6)
        if 327 <= word & 0x3FFF <= 336 and not word & 0xC000:
            values.append("%d=%d" % (word & 0x3FFF, struct.unpack("<i", struct.pack("<I", value))[0]))
    return ",".join(values) or "-"


def walk(buf, start, end, number, out):
    pos = start
    while pos + 8 <= end:
        pre, rtype, length = struct.unpack_from("<HHI", buf, pos)
        inner_end = min(end, pos + 8 + length)
        if rtype == 0xF004:
            shape = {"type": "-", "adjusts": "-", "definition": "-"}
            child = pos + 8
            while child + 8 <= inner_end:
                cpre, ctype, clen = struct.unpack_from("<HHI", buf, child)
                body = bytes(buf[child + 8:child + 8 + clen])
                if ctype == 0xF00A:
                    shape["type"] = str(cpre >> 4)
                elif ctype == 0xF00B:
                    shape["adjusts"] = adjusts(cpre >> 4, body)
                elif ctype == 0xF122:
                    shape["definition"] = hashlib.sha256(body).hexdigest()
                child += 8 + clen
            out.append("shape %d %s %s %s" % (number, shape["type"], shape["adjusts"], shape["definition"]))
        elif pre & 0xF == 0xF:
            walk(buf, pos + 8, inner_end, number, out)
        pos += 8 + length


def main():
    out = []
    for number, drawing in enumerate(drawings(sys.argv[1])):
        walk(drawing, 0, len(drawing), number, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
