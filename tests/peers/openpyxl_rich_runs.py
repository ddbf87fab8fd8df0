# Loads the workbook given and prints the runs of every text cell of the
# first sheet, one line per run: cell, text as UTF-16LE hex, bold, italic,
# underline, strike, vertical alignment, colour, size and font name,
# tab-separated; a run without properties prints "-" after its text.
# openpyxl must open the workbook and see the same cell texts; the runs are
# read with openpyxl's rich text when it has it (3.1 and later), else from
# the shared-strings part with the standard library's XML parser.
import io
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def hexs(s):
    return (s or "").encode("utf-16-le").hex()


with open(sys.argv[1], "rb") as f:
    data = f.read()
wb = openpyxl.load_workbook(io.BytesIO(data))
ws = wb.worksheets[0]
texts = {c.coordinate: c.value for row in ws.iter_rows() for c in row if isinstance(c.value, str)}

z = zipfile.ZipFile(io.BytesIO(data))
shared = ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS)
sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))


def attr(rpr, name, key="val", present=None):
    e = rpr.find("m:" + name, NS)
    if e is None:
        return ""
    return present if present is not None and e.get(key) in (None, "1", "true") else (e.get(key) or present or "")


for c in sheet.iter("{%s}c" % NS["m"]):
    if c.get("t") != "s":
        continue
    si = shared[int(c.find("m:v", NS).text)]
    whole = "".join(t.text or "" for t in si.iter("{%s}t" % NS["m"]))
    if texts.get(c.get("r")) != whole:
        print("openpyxl text differs at", c.get("r"))
    runs = si.findall("m:r", NS)
    if not runs:
        print("\t".join([c.get("r"), hexs(whole), "-"]))
    for r in runs:
        text = r.find("m:t", NS).text or ""
        rpr = r.find("m:rPr", NS)
        if rpr is None:
            print("\t".join([c.get("r"), hexs(text), "-"]))
            continue
        u = rpr.find("m:u", NS)
        print("\t".join([c.get("r"), hexs(text), str(attr(rpr, "b", present="x") == "x"),
                         str(attr(rpr, "i", present="x") == "x"), "" if u is None else (u.get("val") or "single"),
                         str(attr(rpr, "strike", present="x") == "x"), attr(rpr, "vertAlign"),
                         attr(rpr, "color", "rgb"), attr(rpr, "sz"), attr(rpr, "rFont")]))
