# Reads an xlsx package with openpyxl and prints the external links it keeps
# ("links <count>"), then for every series of every chart part, sorted by part
# name, the formula of its categories and values with the number of cached
# points and the first cached value, tab-separated:
#   <part> ser <i> <cat|val> <formula or "-"> <points> <first point or "-">
import io
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.chart.chartspace import ChartSpace


def source_line(source):
    if source is None:
        return "-\t0\t-"
    for attr, cache in (("numRef", "numCache"), ("strRef", "strCache")):
        ref = getattr(source, attr, None)
        if ref is None:
            continue
        data = getattr(ref, cache, None)
        points = (data.pt or []) if data is not None else []
        first = str(points[0].v) if points else "-"
        return "%s\t%d\t%s" % (ref.f or "-", len(points), first)
    return "-\t0\t-"


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    book = openpyxl.load_workbook(io.BytesIO(data))
    print("links %d" % len(book._external_links))
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        for part in sorted(n for n in package.namelist() if n.startswith("xl/charts/chart") and n.endswith(".xml")):
            space = ChartSpace.from_tree(ET.fromstring(package.read(part)))
            i = 0
            for group in space.chart.plotArea._charts:
                for ser in group.ser:
                    i += 1
                    print("%s\tser\t%d\tcat\t%s" % (part, i, source_line(getattr(ser, "cat", None))))
                    print("%s\tser\t%d\tval\t%s" % (part, i, source_line(getattr(ser, "val", None))))


if __name__ == "__main__":
    main(sys.argv[1])
