#!/usr/bin/python3
"""Writes the .xls inputs of the main job with objects: the same 10,000
rows of 10 columns,
  objects.xls   with 10,000 comments (one per row, in column B) and 1,000
                pictures (PNG, 120 x 80 pixels, 100 different ones, one every
                tenth row over columns H and I),
  plain.xls     with neither,
  pictures.xls  with 5,000 pictures, half of them duplicates (2,500
                different ones, each used twice, two per row over H to K).
Each is made by python3-xlsxwriter and converted to .xls by LibreOffice
headless, as a teacher's workbook saved by that program would be.

Usage: make_object_xls.py OUT_FOLDER
  then, for each input,
  bench/writeback_peers.py --input OUT_FOLDER/objects.xls --skip two-cores
"""
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile

import xlsxwriter
from PIL import Image

ROWS = 10000
PICTURES = 1000


def pictures(count=100):
    result = []
    for i in range(count):
        img = Image.new("RGB", (120, 80))
        img.putdata([((x * 2 + i) % 256, (y * 3 + i * 7) % 256, (x + y + i) % 256)
                     for y in range(80) for x in range(120)])
        img.putpixel((0, 0), (i % 256, i // 256, 0))  # every picture its own
        data = io.BytesIO()
        img.save(data, "PNG")
        result.append(data.getvalue())
    return result


def book(path, kind):
    with_objects = kind == "objects"
    rnd = random.Random(54)
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Answers")
    images = pictures() if with_objects else pictures(2500) if kind == "pictures" else []
    for r in range(ROWS):
        ws.write_row(r, 0, [
            r + 1, "Student %d" % (r % 997), rnd.randint(0, 100), round(rnd.random(), 4),
            "Answer %d" % rnd.randint(0, 5000), r * 3, round(rnd.random() * 1e6, 2),
            "ok" if r % 3 else "late", rnd.randint(-50000, 50000), "note %d" % (r % 13),
        ])
        if with_objects:
            ws.write_comment(r, 1, "Checked by reviewer %d on row %d" % (r % 7, r + 1))
            if r % (ROWS // PICTURES) == 0:
                k = r // (ROWS // PICTURES)
                ws.insert_image(r, 7, "pic%d.png" % (k % 100),
                                {"image_data": io.BytesIO(images[k % 100]), "x_scale": 0.5, "y_scale": 0.25})
        if kind == "pictures" and r < 2500:
            for c, k in ((7, r), (9, (r + 1250) % 2500)):
                ws.insert_image(r, c, "pic%d.png" % k,
                                {"image_data": io.BytesIO(images[k]), "x_scale": 0.5, "y_scale": 0.25})
    wb.close()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_object_xls.py OUT_FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp()
    profile = tempfile.mkdtemp(prefix="lo_profile_")
    try:
        for name in ("objects", "plain", "pictures"):
            src = os.path.join(work, name + ".xlsx")
            book(src, name)
            subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                            "xls", "--outdir", work, src], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=1800)
            shutil.copy(os.path.join(work, name + ".xls"), os.path.join(out, name + ".xls"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
