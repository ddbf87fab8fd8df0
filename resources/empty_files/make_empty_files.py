#!/usr/bin/env python3
"""Builds EmptyFiles.zip: the seven empty workbooks written by the
make_empty_workbooks tool (this library's own .xls writer), stored in a zip
whose bytes depend only on the workbooks (fixed dates, fixed order).

  make_empty_files.py path/to/make_empty_workbooks out.zip
  make_empty_files.py --check path/to/make_empty_workbooks EmptyFiles.zip
    (exit status 1 when regenerating gives other bytes than the zip's)
"""
import os
import subprocess
import sys
import tempfile
import zipfile

MEMBERS = ["EmptyWorkbook.xls", "EmptyWorkbook2007.xls", "EmptyWorkbook2010.xls",
           "EmptyWorkbook2013.xls", "EmptyWorkbook2016.xls", "EmptyWorkbook2019.xls",
           "EmptyWorkbook2023.xls"]


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 2:
        sys.exit("usage: make_empty_files.py [--check] make_empty_workbooks out.zip")
    tool, out = args
    if check:
        with tempfile.TemporaryDirectory() as folder:
            fresh = os.path.join(folder, "EmptyFiles.zip")
            build(tool, fresh)
            with open(fresh, "rb") as a, open(out, "rb") as b:
                if a.read() != b.read():
                    sys.exit(out + " differs from what its generator writes today: run make_empty_files.py")
        return
    build(tool, out)


def build(tool, out):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([tool, folder], check=True)
        with zipfile.ZipFile(out, "w") as z:
            for name in MEMBERS:
                info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                with open(os.path.join(folder, name), "rb") as f:
                    z.writestr(info, f.read())


if __name__ == "__main__":
    main()
