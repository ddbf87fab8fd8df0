#!/usr/bin/python3
"""The floor of a package copy: every member of IN copied into a new
package OUT as it is stored (its compressed bytes, CRC and sizes taken
over, nothing inflated or deflated again), in blocks of 1 MiB. What a save
of a workbook of large media costs at least; drawing_writeback_bench's
pictures book stands beside it. Packages beyond the 4 GiB of the plain zip
format are refused.

Prints the seconds, the members and the bytes written.

Usage: bench/zip_copy_peer.py IN.xlsx OUT.xlsx"""
import os
import struct
import sys
import time
import zipfile

BLOCK = 1 << 20


def copy(src_path, dst_path):
    with zipfile.ZipFile(src_path) as z:
        infos = z.infolist()
    central = []
    with open(src_path, "rb") as src, open(dst_path, "wb") as dst:
        for info in infos:
            if info.compress_size >= 0xFFFFFFFF or info.file_size >= 0xFFFFFFFF or dst.tell() >= 0xFFFFFFFF:
                sys.exit("zip_copy_peer: %s needs zip64" % info.filename)
            src.seek(info.header_offset)
            local = src.read(30)
            name_len, extra_len = struct.unpack("<HH", local[26:30])
            src.seek(info.header_offset + 30 + name_len + extra_len)
            name = info.filename.encode("utf-8")
            flags = info.flag_bits & ~0x08 | 0x800  # sizes in the header; UTF-8 name
            dos_time = info.date_time[3] << 11 | info.date_time[4] << 5 | info.date_time[5] // 2
            dos_date = (info.date_time[0] - 1980) << 9 | info.date_time[1] << 5 | info.date_time[2]
            offset = dst.tell()
            dst.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, info.compress_type, dos_time, dos_date,
                                  info.CRC, info.compress_size, info.file_size, len(name), 0) + name)
            left = info.compress_size
            while left:
                block = src.read(min(BLOCK, left))
                if not block:
                    sys.exit("zip_copy_peer: %s is cut short" % info.filename)
                dst.write(block)
                left -= len(block)
            central.append(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, info.compress_type, dos_time,
                                       dos_date, info.CRC, info.compress_size, info.file_size, len(name), 0, 0, 0, 0,
                                       0, offset) + name)
        start = dst.tell()
        for entry in central:
            dst.write(entry)
        size = dst.tell() - start
        dst.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(central), len(central), size, start, 0))
    return len(central)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    start = time.perf_counter()
    members = copy(sys.argv[1], sys.argv[2])
    seconds = time.perf_counter() - start
    with zipfile.ZipFile(sys.argv[2]) as z:
        bad = z.testzip()
    if bad:
        sys.exit("zip_copy_peer: %s reads back wrong" % bad)
    print("copy %.2f s, %d members, %d bytes" % (seconds, members, os.path.getsize(sys.argv[2])))


if __name__ == "__main__":
    main()
