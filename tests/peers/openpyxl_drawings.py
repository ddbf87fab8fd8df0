# Reads an xlsx package and prints what its drawings hold, as openpyxl reads them and as the parts say:
#   "sheets=<sheet names in order, | between>" and "chartsheets=<chart sheet names>" (openpyxl)
#   per worksheet "sheet=<title>", "images=<count>", "charts=<count>" (openpyxl), and for each picture and
#   chart "image=<from col>,<from row>" / "chart=<from col>,<from row>" (0-based, openpyxl's anchors)
#   per drawing part of the package, in name order: "drawing=<part>", then one line per anchor
#   "anchor=<kind>|<editAs or ->|<from col>,<from row>|<to col>,<to row or ->|<first object: pic, graphicFrame,
#   sp...>", followed by "textlink=<formula>" for each shape in it that shows a cell's text; and per chart part "chart=<part>" with "f=<formula>" for every c:f it holds, in document order.
# Part names are those of the package (our copies name parts anew), so tests compare the lines that do not
# name parts, or sort them.
import html
import io
import re
import sys
import warnings
import zipfile

import openpyxl

warnings.simplefilter("ignore")

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = openpyxl.load_workbook(io.BytesIO(data))
print("sheets=" + "|".join(book.sheetnames))
print("chartsheets=" + "|".join(c.title for c in book.chartsheets))
for sheet in book.worksheets:
    print("sheet=%s" % sheet.title)
    print("images=%d" % len(sheet._images))
    print("charts=%d" % len(sheet._charts))
    for kind, objects in (("image", sheet._images), ("chart", sheet._charts)):
        for o in objects:
            a = o.anchor
            f = getattr(a, "_from", None)
            print("%s=%s" % (kind, "%d,%d" % (f.col, f.row) if f is not None else "absolute"))

z = zipfile.ZipFile(io.BytesIO(data))
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
import xml.etree.ElementTree as ET
for name in sorted(z.namelist()):
    if re.match(r"xl/drawings/drawing\d+\.xml$", name):
        print("drawing=" + name)
        root = ET.fromstring(z.read(name))
        for anchor in root.iter():
            tag = anchor.tag.replace(XDR, "")
            if tag not in ("twoCellAnchor", "oneCellAnchor", "absoluteAnchor"):
                continue
            fr = anchor.find(XDR + "from")
            to = anchor.find(XDR + "to")
            point = lambda p: "%s,%s" % (p.find(XDR + "col").text, p.find(XDR + "row").text) if p is not None else "-"
            objects = [c.tag.replace(XDR, "") for c in anchor if c.tag.replace(XDR, "") not in
                       ("from", "to", "pos", "ext", "clientData")]
            print("anchor=%s|%s|%s|%s|%s" % (tag, anchor.get("editAs", "-"), point(fr), point(to),
                                             objects[0].split("}")[-1] if objects else "-"))
            for shape in anchor.iter(XDR + "sp"):
                if shape.get("textlink"):
                    print("textlink=" + shape.get("textlink"))
    elif re.match(r"xl/charts/chart\d+\.xml$", name):
        print("chart=" + name)
        for f in re.findall(rb"<(?:\w+:)?f>([^<]*)</(?:\w+:)?f>", z.read(name)):
            print("f=" + html.unescape(f.decode("utf-8")))
