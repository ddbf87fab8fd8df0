# Reads an .xls with python3-olefile and prints what says it holds a macro project: every stream of the
# "_VBA_PROJECT_CUR" storage ("project", its path below the storage with "/" between the names, its size,
# the FNV-1a 64 of its bytes in hex), whether the globals hold an OBJPROJ record ("objproj 1" or
# "objproj 0"), and the code name of each substream in file order ("codename <substream from 0> <name>",
# or "-" when the substream has no CODENAME record).
import os
import struct
import sys

import olefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, fnv64  # noqa: E402



ole = olefile.OleFileIO(sys.argv[1])
for path in ole.listdir(streams=True, storages=False):
    if path[0] == "_VBA_PROJECT_CUR":
        data = ole.openstream(path).read()
        print("project", "/".join(path[1:]), len(data), fnv64(data))
stream = ole.openstream("Workbook").read()
objproj = 0
names = []
depth = 0
for rid, body in biff_records(stream):
    if rid == 0x0809:
        depth += 1
        if depth == 1:
            names.append("-")
    elif rid == 0x000A:
        depth -= 1
    elif rid == 0x00D3 and len(names) == 1:
        objproj = 1
    elif rid == 0x01BA and depth == 1 and len(body) >= 3:
        count, flags = struct.unpack_from("<HB", body, 0)
        raw = body[3:3 + count * (2 if flags & 1 else 1)]
        names[-1] = raw.decode("utf-16-le" if flags & 1 else "latin-1")
print("objproj", objproj)
for index, name in enumerate(names):
    print("codename", index, name)
