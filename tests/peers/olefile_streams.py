# Reads a compound file with python3-olefile and prints every stream it
# lists ("stream", its path with each component preceded by U+0000 as
# UTF-16LE hex, its size, the FNV-1a 64 of its bytes in hex), then the
# summary information's creation and last-saved times as olefile's
# get_metadata gives them ("meta create_time <ISO text or None>",
# "meta last_saved_time ...").
import sys
import olefile


def fnv64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


ole = olefile.OleFileIO(sys.argv[1])
root = ole.root.name
for path in ole.listdir(streams=True, storages=False):
    text = "\0" + root + "".join("\0" + p for p in path)
    data = ole.openstream(path).read()
    print("stream", text.encode("utf-16-le").hex(), len(data), fnv64(data))
meta = ole.get_metadata()
for field in ("create_time", "last_saved_time"):
    value = getattr(meta, field)
    print("meta", field, value.isoformat() if value is not None else "None")
