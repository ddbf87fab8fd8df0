"""Prints what python3-pil reads from the (small) picture file named on the command line:
"<format> <width> <height> <mode>", then every pixel as RGBA, one row a line, as "rrggbbaa" hexadecimal
words; or "error <name>" when it cannot be read."""
import sys

from PIL import Image

try:
    with Image.open(sys.argv[1]) as im:
        fmt, mode = im.format, im.mode
        im.load()
        rgba = im.convert("RGBA")
        print(fmt, im.size[0], im.size[1], mode)
        for y in range(im.size[1]):
            print(" ".join("%02x%02x%02x%02x" % rgba.getpixel((x, y)) for x in range(im.size[0])))
except Exception as e:  # what the reader refused is the answer
    print("error", type(e).__name__)
