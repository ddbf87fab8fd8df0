# Reads the workbook stream of an .xls with python3-olefile and prints, for each worksheet substream
# in file order, the header and footer pictures its HFPicture records (0x0866) hold: one line
# "picture <substream from 0> <shape name> <picture type> <FNV-1a 64 of the picture's bytes>" per
# shape, the shape found by the name in its options (property 0x0380) and its picture by the blip
# index (0x0104) into the globals' HFPicture picture store. Picture types: png, jpeg, emf, wmf, dib.
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, fnv64, xls_workbook_stream  # noqa: E402

BLIPS = {0xF01A: ("emf", 50), 0xF01B: ("wmf", 50), 0xF01D: ("jpeg", 17), 0xF01E: ("png", 17),
         0xF01F: ("dib", 17), 0xF029: ("jpeg", 17), 0xF02A: ("jpeg", 17)}



def walk(data, pos, end, out):
    """(record type, instance, body) of the Office Drawing records in data[pos:end], containers opened."""
    while pos + 8 <= end:
        ver_inst, rtype, size = struct.unpack_from("<HHI", data, pos)
        body_end = min(pos + 8 + size, end)
        out.append((rtype, ver_inst >> 4, data[pos + 8:body_end]))
        if ver_inst & 0xF == 0xF:
            walk(data, pos + 8, body_end, out)
        pos = body_end


def drawing_of(bodies):
    # Each HFPicture record: a 14-byte header (its id, ten zeros, flags), then drawing bytes.
    return b"".join(body[14:] for body in bodies)


stream = xls_workbook_stream(sys.argv[1])
substreams = []
depth = 0
for rid, body in biff_records(stream):
    if rid == 0x0809:
        depth += 1
        if depth == 1:
            substreams.append([])
    elif rid == 0x000A:
        depth -= 1
    elif rid == 0x0866 and depth == 1:
        substreams[-1].append(body)

blips = []
records = []
if substreams:
    globals_data = drawing_of(substreams[0])
    walk(globals_data, 0, len(globals_data), records)
for rtype, inst, body in records:
    if rtype == 0xF007:  # BSE: a 36-byte header, then the blip
        inner = []
        walk(body, 36, len(body), inner)
        blip = inner[0] if inner else None
        if blip and blip[0] in BLIPS:
            kind, skip = BLIPS[blip[0]]
            if blip[1] in (0x6E1, 0x46B, 0x6E3, 0x7A9, 0x3D5, 0x217, 0x543, 0x2170):
                skip += 16
            blips.append((kind, blip[2][skip:]))
        else:
            blips.append(("none", b""))
for index, bodies in enumerate(substreams[1:], start=1):
    data = drawing_of(bodies)
    items = []
    walk(data, 0, len(data), items)
    for rtype, inst, body in items:
        if rtype != 0xF00B:  # OPT
            continue
        props = {}
        complex_at = inst * 6
        for k in range(inst):
            pid, value = struct.unpack_from("<HI", body, k * 6)
            if pid & 0x8000:
                props[pid & 0x3FFF] = body[complex_at:complex_at + value]
                complex_at += value
            else:
                props[pid & 0x3FFF] = value
        name = props.get(0x0380, b"").decode("utf-16-le").rstrip("\0")
        blip = props.get(0x0104, 0)
        kind, data_bytes = blips[blip - 1] if 0 < blip <= len(blips) else ("none", b"")
        print("picture", index, name, kind, fnv64(data_bytes))
