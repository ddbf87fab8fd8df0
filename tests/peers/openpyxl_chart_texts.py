# Reads the texts of every chart part of an xlsx package (by part number) with openpyxl's chart model and
# prints one tab-separated line for each text that states a body or a font:
#   <chart part> <text> <rot> <vert> <size in hundredths of a point> <bold> <italic> <underline>
#     <colour RRGGBB> <face> <words>
# where <text> is "space" (the chart's texts as a whole), "title", "legend", "ser<idx> labels" (the data
# labels of a whole series), "<axis> labels" or
# "<axis> title" (<axis>: catAx1, valAx1, ... counted by kind in file order); the font is the first paragraph's default run
# properties, then its first run's over them; "-" where the part states nothing; <words> the title's own
# text, paragraphs joined by "|", runs by "+", a run with properties of its own followed by
# "@<size><b where bold><i where italic>#<colour>". "<chart part> unreadable" for a part openpyxl refuses.
import sys
import zipfile

from openpyxl.chart.chartspace import ChartSpace
from openpyxl.xml.functions import fromstring

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402


def colour(props):
    fill = props.solidFill if props is not None else None
    value = fill.srgbClr if fill is not None else None
    if value is not None and not isinstance(value, str):
        value = value.val
    return value


def font_fields(body):
    fields = {"sz": None, "b": None, "i": None, "u": None, "colour": None, "face": None}
    paragraphs = body.p if body is not None and body.p else []
    first = paragraphs[0] if paragraphs else None
    layers = []
    if first is not None and first.pPr is not None and first.pPr.defRPr is not None:
        layers.append(first.pPr.defRPr)
    if first is not None and first.r:
        if first.r[0].rPr is not None:
            layers.append(first.r[0].rPr)
    for props in layers:
        for name in ("sz", "b", "i", "u"):
            if getattr(props, name) is not None:
                fields[name] = getattr(props, name)
        if colour(props) is not None:
            fields["colour"] = colour(props)
        if props.latin is not None:
            fields["face"] = props.latin.typeface
    return [fields[k] for k in ("sz", "b", "i", "u", "colour", "face")]


def run_text(run):
    props = run.rPr
    if props is None:
        return run.t or ""
    return "%s@%s%s%s#%s" % (run.t or "", v(props.sz), "b" if props.b else "", "i" if props.i else "",
                             v(colour(props)))


def words(body):
    if body is None or not body.p:
        return None
    return "|".join("+".join(run_text(r) for r in (p.r or [])) for p in body.p)


def line(part, what, body, text=None):
    props = body.bodyPr if body is not None else None
    fields = [part, what, props.rot if props is not None else None, props.vert if props is not None else None]
    fields += font_fields(body) + [text]
    return "\t".join(v(f) for f in fields)


def title_line(part, what, title):
    rich = title.tx.rich if title.tx is not None and title.tx.rich is not None else None
    # openpyxl gives a title without text of its own an empty one.
    if rich is not None and title.txPr is not None and not any(r.t for p in rich.p or [] for r in p.r or []):
        rich = None
    body = rich if rich is not None else title.txPr
    return line(part, what, body, words(rich) if rich is not None else None)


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
            if space.txPr is not None:
                print(line(part, "space", space.txPr))
            chart = space.chart
            if chart.title is not None:
                print(title_line(part, "title", chart.title))
            if chart.legend is not None and chart.legend.txPr is not None:
                print(line(part, "legend", chart.legend.txPr))
            for group in chart.plotArea._charts:
                for series in group.ser:
                    if series.dLbls is not None and series.dLbls.txPr is not None:
                        print(line(part, "ser%d labels" % series.idx, series.dLbls.txPr))
            counts = {}
            for axis in chart.plotArea._axes:
                counts[axis.tagname] = counts.get(axis.tagname, 0) + 1
                what = "%s%d" % (axis.tagname, counts[axis.tagname])
                if axis.txPr is not None:
                    print(line(part, what + " labels", axis.txPr))
                if axis.title is not None:
                    print(title_line(part, what + " title", axis.title))


if __name__ == "__main__":
    main(sys.argv[1])
