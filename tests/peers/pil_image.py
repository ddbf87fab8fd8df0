"""Prints what python3-pil reads from the picture file named on the command
line: "<format> <width> <height> <sha256 of the RGBA pixels>", or
"error <message>" when it cannot be read."""
import hashlib
import sys

from PIL import Image

try:
    with Image.open(sys.argv[1]) as im:
        fmt = im.format
        im.load()
        pixels = im.convert("RGBA").tobytes()
        print(fmt, im.size[0], im.size[1], hashlib.sha256(pixels).hexdigest())
except Exception as e:  # what the reader refused is the answer
    print("error", type(e).__name__)
