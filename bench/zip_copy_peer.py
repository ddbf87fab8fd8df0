#!/usr/bin/python3
"""The floor of a package copy: every member of IN read and written into a
new package OUT with the compression it had (deflated members inflated and
deflated again at level 6, stored ones copied), in blocks of 1 MiB, by
Python's zipfile. What a save of a workbook of large media costs at least;
drawing_writeback_bench's pictures book stands beside it.

Prints the seconds, the members and the bytes written.

Usage: bench/zip_copy_peer.py IN.xlsx OUT.xlsx"""
import os
import sys
import time
import zipfile

BLOCK = 1 << 20


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src_path, dst_path = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    members = 0
    with zipfile.ZipFile(src_path) as src, zipfile.ZipFile(dst_path, "w") as dst:
        for info in src.infolist():
            out_info = zipfile.ZipInfo(info.filename, info.date_time)
            out_info.compress_type = info.compress_type
            with src.open(info) as r, dst.open(out_info, "w", force_zip64=info.file_size > 0x7FFFFFFF) as w:
                while True:
                    block = r.read(BLOCK)
                    if not block:
                        break
                    w.write(block)
            members += 1
    seconds = time.perf_counter() - start
    print("copy %.2f s, %d members, %d bytes" % (seconds, members, os.path.getsize(dst_path)))


if __name__ == "__main__":
    main()
