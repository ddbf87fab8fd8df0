# Reads the cached values of every chart part of an xlsx package with openpyxl's chart model and prints, one
# tab-separated line per series and data source, sorted by part name:
#   <part> ser <i> <val|cat> <formatCode or "-"> <point texts, "|"-separated>
# ("-" for a source without a cache), or "<part> unreadable" for a part openpyxl refuses.
import sys
import zipfile
import xml.etree.ElementTree as ET

from openpyxl.chart.chartspace import ChartSpace


def cache_line(source):
    if source is None:
        return "-\t-"
    for attr, cache in (("numRef", "numCache"), ("strRef", "strCache")):
        r = getattr(source, attr, None)
        data = getattr(r, cache, None) if r is not None else None
        if data is not None:
            code = getattr(data, "formatCode", None) or "-"
            return "%s\t%s" % (code, "|".join(str(p.v) for p in (data.pt or [])))
    return "-\t-"


def main(path):
    with zipfile.ZipFile(path) as package:
        for part in sorted(n for n in package.namelist() if n.startswith("xl/charts/chart") and n.endswith(".xml")):
            try:
                space = ChartSpace.from_tree(ET.fromstring(package.read(part)))
            except Exception:
                print("%s\tunreadable" % part)
                continue
            i = 0
            for group in space.chart.plotArea._charts:
                for ser in group.ser:
                    i += 1
                    print("%s\tser\t%d\tval\t%s" % (part, i, cache_line(getattr(ser, "val", None))))
                    print("%s\tser\t%d\tcat\t%s" % (part, i, cache_line(getattr(ser, "cat", None))))


if __name__ == "__main__":
    main(sys.argv[1])
