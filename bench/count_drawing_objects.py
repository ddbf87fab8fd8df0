#!/usr/bin/python3
"""What the drawings of an xlsx hold, to check the copies of
drawing_writeback_bench and of its peer: per sheet, the pictures and
charts openpyxl reads (with the references of the first chart's first
series), and from the drawing parts themselves the anchors by kind, the
shapes, connectors (and how many join shapes), groups, pictures and graphic
frames, the leftmost anchor column (0-based), the media parts (count and
bytes) and, over all chart parts, the series formulas by the column they
start in and the cached points. Each drawing part is checked as XML.

Usage: bench/count_drawing_objects.py [--no-openpyxl] FILE.xlsx ...
"""
import collections
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def drawing_counts(z):
    counts = collections.Counter()
    min_col = None
    for name in z.namelist():
        if re.fullmatch(r"xl/drawings/drawing\d+\.xml", name):
            root = ET.fromstring(z.read(name))
            for anchor in root:
                counts[anchor.tag.replace(XDR, "")] += 1
                marker = anchor.find(XDR + "from/" + XDR + "col")
                if marker is not None:
                    col = int(marker.text)
                    min_col = col if min_col is None else min(min_col, col)
            for kind in ("sp", "cxnSp", "grpSp", "pic", "graphicFrame"):
                counts[kind] += len(root.findall(".//" + XDR + kind))
            counts["joined connectors"] += len(root.findall(".//" + A + "stCxn"))
            counts["texts"] += len(root.findall(".//" + XDR + "txBody"))
        elif name.startswith("xl/media/"):
            counts["media parts"] += 1
            counts["media bytes"] += z.getinfo(name).file_size
    counts["leftmost anchor column"] = min_col if min_col is not None else -1
    return counts


def chart_counts(z):
    counts = collections.Counter()
    columns = collections.Counter()
    for name in z.namelist():
        if re.fullmatch(r"xl/charts/chart\d+\.xml", name):
            counts["chart parts"] += 1
            text = z.read(name).decode("utf-8")
            for ref in re.findall(r"<c:f>([^<]*)</c:f>", text):
                m = re.search(r"!\$?([A-Z]+)\$?\d", ref)
                columns[m.group(1) if m else ref] += 1
            counts["cached points"] += len(re.findall(r"<c:pt ", text))
    return counts, columns


def main():
    args = sys.argv[1:]
    use_openpyxl = "--no-openpyxl" not in args
    for path in [a for a in args if not a.startswith("--")]:
        print(path)
        with zipfile.ZipFile(path) as z:
            for key, value in sorted(drawing_counts(z).items()):
                print("  %s: %d" % (key, value))
            counts, columns = chart_counts(z)
            for key, value in sorted(counts.items()):
                print("  %s: %d" % (key, value))
            if columns:
                print("  chart formulas by first column: %s" % ", ".join(
                    "%s %d" % kv for kv in sorted(columns.items())))
        if use_openpyxl:
            import openpyxl
            wb = openpyxl.load_workbook(path)
            for ws in wb.worksheets:
                line = "  openpyxl: sheet %s, %d pictures, %d charts" % (ws.title, len(ws._images), len(ws._charts))
                if ws._charts and ws._charts[0].series:
                    s = ws._charts[0].series[0]
                    refs = [(r.numRef or r.strRef).f for r in (s.cat, s.val, s.xVal, s.yVal)
                            if r is not None and (r.numRef or r.strRef)]
                    line += ", first series " + " ".join(refs)
                print(line)


if __name__ == "__main__":
    main()
