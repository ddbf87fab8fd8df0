# Reads the data labels of every chart part of an xlsx package (by part number) with openpyxl's chart model
# and prints one tab-separated line for the labels of each series and each point that has its own:
#   <chart part> <series idx> <"-" or the point's idx> <showVal> <showCatName> <showSerName>
#     <showPercent> <dLblPos> <number format> <font size in hundredths of a point> <bold> <colour RRGGBB>
# ("-" where the part states nothing; openpyxl's model reads no deleted label), or "<chart part> unreadable" for a part openpyxl refuses.
import sys
import zipfile

from openpyxl.chart.chartspace import ChartSpace
from openpyxl.xml.functions import fromstring

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402


def text(value):
    return "-" if value is None else v(value)


def font(labels):
    body = labels.txPr
    props = body.p[0].pPr.defRPr if body is not None and body.p and body.p[0].pPr is not None else None
    if props is None:
        return ["-", "-", "-"]
    colour = props.solidFill.srgbClr if props.solidFill is not None else None
    if colour is not None and not isinstance(colour, str):
        colour = colour.val
    return [text(props.sz), text(props.b), text(colour)]


def line(part, series, point, labels):
    return [part, series, point, text(labels.showVal), text(labels.showCatName),
            text(labels.showSerName), text(labels.showPercent), text(labels.dLblPos),
            text(labels.numFmt)] + font(labels)


def main(path):
    with zipfile.ZipFile(path) as package:
        parts = sorted((n for n in package.namelist() if n.startswith("xl/charts/chart") and n.endswith(".xml")),
                       key=lambda n: int("".join(c for c in n if c.isdigit()) or 0))
        for name in parts:
            part = name.rsplit("/", 1)[1]
            try:
                space = ChartSpace.from_tree(fromstring(package.read(name)))
            except Exception:
                print("%s\tunreadable" % part)
                continue
            for group in space.chart.plotArea._charts:
                for series in group.ser:
                    if series.dLbls is None:
                        continue
                    out = [line(part, series.idx, "-", series.dLbls)]
                    out += [line(part, series.idx, point.idx, point) for point in series.dLbls.dLbl]
                    for fields in out:
                        print("\t".join(str(f) for f in fields))


if __name__ == "__main__":
    main(sys.argv[1])
