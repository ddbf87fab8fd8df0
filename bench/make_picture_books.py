#!/usr/bin/python3
"""Makes the inputs of picture_open_bench.cpp in the folder given: four
workbooks of one sheet with 2,000 rows of text and numbers, made by
python3-xlsxwriter, that differ in their default font or their pictures:
  calibri.xlsx   Calibri 11 (a width the library knows) and no pictures,
  carlito.xlsx   Carlito 11 (measured at open) and no pictures,
  png50.xlsx     Calibri 11 and 50 PNG pictures of 200 x 150 pixels,
  bmp32_50.xlsx  Calibri 11 and the same 50 pictures as 32-bit bitmaps.
"""
import io
import os
import sys

import xlsxwriter
from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def pictures(kind):
    result = []
    for i in range(50):
        img = Image.new("RGBA", (200, 150))
        img.putdata([((x * 3 + i) % 256, (y * 5 + i) % 256, (x * y + i) % 256, 255)
                     for y in range(150) for x in range(200)])
        data = io.BytesIO()
        img.save(data, "PNG" if kind == "png" else "BMP")
        result.append(data)
    return result


def book(name, font, kind=None):
    wb = xlsxwriter.Workbook(os.path.join(out, name))
    wb.formats[0].set_font_name(font)
    ws = wb.add_worksheet()
    for r in range(2000):
        ws.write_string(r, 0, "Answer %d" % r)
        ws.write_number(r, 1, r * 1.5)
    if kind:
        for i, data in enumerate(pictures(kind)):
            ws.insert_image(i * 10, 3, "p%d.%s" % (i, kind), {"image_data": data})
    wb.close()


book("calibri.xlsx", "Calibri")
book("carlito.xlsx", "Carlito")
book("png50.xlsx", "Calibri", "png")
book("bmp32_50.xlsx", "Calibri", "bmp")
