#!/usr/bin/env python3
"""Builds PresetShapes.xml.z, the preset shape table the library embeds as
PRESETSHAPES_XML: one zlib stream (RFC 1950) of a UTF-8 XML document with a
byte-order mark, made from presetShapeDefinitions.xml beside this script.

The document keeps the definitions as they stand, text for text: the root
element presetShapeDefinitons (so spelled), one child per preset named
after it, each geometry element declaring the DrawingML main namespace.
The table the library reads has 188 elements for 187 names: the
"upDownArrow" element is there twice, the copy right after the first; the
reader keeps the last of a name, so both read alike.

  make_preset_shapes.py            writes PresetShapes.xml.z
  make_preset_shapes.py --check    exit status 1 when PresetShapes.xml.z does
                                   not inflate to what this script makes
"""
import os
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "presetShapeDefinitions.xml")
OUTPUT = os.path.join(HERE, "PresetShapes.xml.z")
BOM = b"\xef\xbb\xbf"


def document():
    with open(SOURCE, "rb") as f:
        text = f.read()
    if text.startswith(BOM):
        text = text[len(BOM):]
    start = text.index(b"<upDownArrow>")
    end = text.index(b"</upDownArrow>", start) + len(b"</upDownArrow>")
    element = text[start:end]
    # The copy goes on its own line, indented as the first.
    line_start = text.rindex(b"\n", 0, start) + 1
    indent = text[line_start:start]
    text = text[:end] + b"\n" + indent + element + text[end:]
    return BOM + text


def main():
    xml = document()
    if sys.argv[1:] == ["--check"]:
        with open(OUTPUT, "rb") as f:
            if zlib.decompress(f.read()) != xml:
                sys.exit(OUTPUT + " differs from what its generator makes: run make_preset_shapes.py")
        return
    with open(OUTPUT, "wb") as f:
        f.write(zlib.compress(xml, 9))


if __name__ == "__main__":
    main()
