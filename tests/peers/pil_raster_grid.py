"""Prints what python3-pil reads from the picture file named on the command line:
"<format> <width> <height>", then the RGBA colour at the centre of each cell of a 16 x 8 grid laid over
the picture, one row of the grid a line, as "rrggbbaa" hexadecimal words; or "error <name>" when it
cannot be read. Pictures of different sizes that show the same drawing give nearly the same grid."""
import sys

from PIL import Image

COLUMNS, ROWS = 16, 8

try:
    with Image.open(sys.argv[1]) as im:
        fmt = im.format
        im.load()
        rgba = im.convert("RGBA")
        print(fmt, im.size[0], im.size[1])
        for j in range(ROWS):
            y = int((j + 0.5) * im.size[1] / ROWS)
            row = []
            for i in range(COLUMNS):
                x = int((i + 0.5) * im.size[0] / COLUMNS)
                row.append("%02x%02x%02x%02x" % rgba.getpixel((x, y)))
            print(" ".join(row))
except Exception as e:  # what the reader refused is the answer
    print("error", type(e).__name__)
