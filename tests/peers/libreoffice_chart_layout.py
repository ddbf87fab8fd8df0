# The places set by hand in a workbook's charts: of an .xls file, what LibreOffice headless reads (the file
# converted to xlsx); of an xlsx package, what it states itself. One line per element of each chart part of the
# package that has a manual layout, in part order:
#   <chart part> <title|legend|plotArea|axis title <axis element>|label <series> <point>> <target>
#       <x> <y> <w> <h>
# each number rounded to two places ("-" where the layout gives none), the target "inner", "outer" or "-".
import sys
import zipfile

sys.dont_write_bytecode = True  # no cache files beside the scripts
from libreoffice_chart_groups import chart_roots, print_converted  # noqa: E402

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"


def manual(element):
    m = element.find(C + "layout/" + C + "manualLayout") if element is not None else None
    if m is None:
        return None

    def num(name):
        e = m.find(C + name)
        return "%.2f" % float(e.get("val")) if e is not None else "-"

    target = m.find(C + "layoutTarget")
    return " ".join([target.get("val") if target is not None else "-"] + [num(n) for n in ("x", "y", "w", "h")])


def places(xlsx):
    out = []
    for part, root in chart_roots(xlsx):
        chart = root.find(C + "chart")

        def add(what, element):
            m = manual(element)
            if m is not None:
                out.append("%s %s %s" % (part, what, m))

        add("title", chart.find(C + "title"))
        add("legend", chart.find(C + "legend"))
        plot = chart.find(C + "plotArea")
        add("plotArea", plot)
        for axis in plot:
            tag = axis.tag.replace(C, "")
            if tag.endswith("Ax"):
                add("axis title " + tag, axis.find(C + "title"))
        for s, series in enumerate(plot.iter(C + "ser")):
            for label in series.findall(C + "dLbls/" + C + "dLbl"):
                add("label %d %s" % (s, label.find(C + "idx").get("val")), label)
    return out


if __name__ == "__main__":
    if zipfile.is_zipfile(sys.argv[1]):
        for line in places(sys.argv[1]):
            print(line)
    else:
        print_converted(sys.argv[1], places)
