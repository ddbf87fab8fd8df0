# Reads every chart of an xlsx package with openpyxl's chart model and prints
# what a chart's settings are, one tab-separated line per fact, each starting
# with the sheet's name and the chart's place in its sheet's drawing (from 1):
#   <sheet> <n> groups <kind of each group, comma-separated>
#   <sheet> <n> group <g> <kind> <grouping> <barDir> <gapWidth> <overlap> <holeSize>
#   <sheet> <n> title <text of the rich title, or its reference, or "-">
#   <sheet> <n> legend <legendPos, or "none" without a legend>
#   <sheet> <n> axis <axId> <min> <max> <delete>
#   <sheet> <n> ser <i> <tx ref> <cat or x ref> <val or y ref> <showVal of its labels>
#   <sheet> <n> scale <axis kind> <majorUnit> <orientation> <logBase> <number format> <crossesAt>
#   <sheet> <n> look <i> <point index, or "-" for the series> <fill colour> <line colour> <marker fill colour>
#     (colours as RRGGBB; "none" for no fill or line; only for series and points that set one of them)
# ("-" where the part says nothing), or "<sheet> <n> unreadable" for a part
# openpyxl refuses. Charts are found as the workbook lists
# its sheets, each sheet's drawing, and the drawing's frames in order.
import posixpath
import sys
import zipfile
import xml.etree.ElementTree as ET

from openpyxl.chart.chartspace import ChartSpace

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

NS = {
    "m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
    "c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
}
R_ID = "{%s}id" % NS["r"]


def rels(package, part):
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    if path not in package.namelist():
        return {}
    tree = ET.fromstring(package.read(path))
    # A target from the package's root starts with "/".
    return {r.get("Id"): posixpath.normpath(posixpath.join(folder, r.get("Target"))).lstrip("/")
            for r in tree.findall("rel:Relationship", NS) if r.get("TargetMode") != "External"}


def ref(source):
    if source is None:
        return "-"
    for attr in ("numRef", "strRef", "multiLvlStrRef"):
        r = getattr(source, attr, None)
        if r is not None and r.f:
            return r.f.replace(" ", "")
    return "-"


def title_text(title):
    if title is None or title.tx is None:
        return "-"
    if title.tx.strRef is not None:
        return title.tx.strRef.f
    rich = title.tx.rich
    if rich is None:
        return "-"
    return "".join(r.t or "" for p in rich.p for r in (p.r or []))


def val(element, attr):
    value = getattr(element, attr, None)
    return v(value) if value is not None else "-"


def rgb(element, kind):
    """The colour of a shape's fill ("fill") or line ("line") as RRGGBB, "none", or "-"."""
    sp = getattr(element, "spPr", None) if element is not None else None
    if sp is None:
        return "-"
    if kind == "line":
        if sp.ln is None:
            return "-"
        if sp.ln.noFill:
            return "none"
        fill = sp.ln.solidFill
    else:
        if sp.noFill:
            return "none"
        fill = sp.solidFill
    if fill is None:
        return "-"
    color = fill if isinstance(fill, str) else fill.srgbClr
    if color is None:
        return "-"
    value = color if isinstance(color, str) else color.val
    return value.upper()[-6:] if value else "-"


def looks(sheet, n, i, s, out):
    def line(point, element, marker):
        fields = [rgb(element, "fill"), rgb(element, "line"), rgb(marker, "fill")]
        if fields != ["-", "-", "-"]:
            out.append([sheet, n, "look", i, point] + fields)
    line("-", s, getattr(s, "marker", None))
    for point in getattr(s, "dPt", None) or []:
        line(point.idx, point, point.marker)


def describe(sheet, n, space, out):
    chart = space.chart
    groups = chart.plotArea._charts
    out.append([sheet, n, "groups", ",".join(g.tagname for g in groups)])
    for g, group in enumerate(groups, 1):
        out.append([sheet, n, "group", g, group.tagname, val(group, "grouping"), val(group, "barDir"),
                    val(group, "gapWidth"), val(group, "overlap"), val(group, "holeSize")])
    out.append([sheet, n, "title", title_text(chart.title)])
    out.append([sheet, n, "legend", chart.legend.legendPos if chart.legend is not None else "none"])
    for axis in chart.plotArea._axes:
        scaling = axis.scaling
        out.append([sheet, n, "axis", axis.axId, val(scaling, "min"), val(scaling, "max"), v(axis.delete)])
        number_format = axis.numFmt.formatCode if axis.numFmt is not None and not axis.numFmt.sourceLinked else "-"
        out.append([sheet, n, "scale", axis.tagname, val(axis, "majorUnit"), val(scaling, "orientation"),
                    val(scaling, "logBase"), number_format, val(axis, "crossesAt")])
    i = 0
    for group in groups:
        for s in group.series:
            labels = s.dLbls.showVal if s.dLbls is not None else None
            out.append([sheet, n, "ser", i, ref(s.tx) if s.tx is not None else "-",
                        ref(s.cat if s.cat is not None else s.xVal), ref(s.val if s.val is not None else s.yVal),
                        v(labels)])
            looks(sheet, n, i, s, out)
            i += 1


def chart_spaces(path):
    """Each chart of the package's sheet drawings, in order: (sheet name, place in the drawing from 1, the chart
    space openpyxl reads, or None where it refuses the part)."""
    with zipfile.ZipFile(path) as package:
        book = ET.fromstring(package.read("xl/workbook.xml"))
        book_rels = rels(package, "xl/workbook.xml")
        for entry in book.find("m:sheets", NS):
            part = book_rels.get(entry.get(R_ID))
            if part is None:
                continue
            drawing = ET.fromstring(package.read(part)).find("m:drawing", NS)
            if drawing is None:
                continue
            drawing_part = rels(package, part)[drawing.get(R_ID)]
            charts = rels(package, drawing_part)
            n = 0
            for frame_chart in ET.fromstring(package.read(drawing_part)).iter("{%s}chart" % NS["c"]):
                n += 1
                try:
                    space = ChartSpace.from_tree(ET.fromstring(package.read(charts[frame_chart.get(R_ID)])))
                except (TypeError, ValueError):  # openpyxl refuses texts in number caches
                    space = None
                yield entry.get("name"), n, space


def main(path):
    out = []
    for sheet, n, space in chart_spaces(path):
        if space is None:
            out.append([sheet, n, "unreadable"])
        else:
            describe(sheet, n, space, out)
    for line in out:
        print("\t".join(str(x) for x in line))


if __name__ == "__main__":
    main(sys.argv[1])
