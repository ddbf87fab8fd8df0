# What LibreOffice headless reads of the looks of the series of a workbook's charts: the file converted to xlsx,
# one line per fact of each series of each chart part of that package, in part order:
#   <chart part> <series from 0> fill <gradient <stop colours>|solid <colour>|->
#   <chart part> <series from 0> labels <showSerName> <showVal> <showCatName> <separator, quoted>
#   <chart part> <series from 0> point <index> <deleted|shown> [<font colour> <bold>]
import sys

sys.dont_write_bytecode = True  # no cache files beside the scripts
from libreoffice_chart_groups import chart_roots, print_converted  # noqa: E402

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"


def val(element, name, default="-"):
    child = element.find(C + name) if element is not None else None
    return child.get("val", default) if child is not None else default


def fill(series):
    sp = series.find(C + "spPr")
    grad = sp.find(A + "gradFill") if sp is not None else None
    if grad is not None:
        return "gradient " + " ".join(c.get("val") for c in grad.iter(A + "srgbClr"))
    solid = sp.find(A + "solidFill") if sp is not None else None
    color = solid.find(A + "srgbClr") if solid is not None else None
    return "solid " + color.get("val") if color is not None else "-"


def font(label):
    rpr = label.find(".//" + A + "defRPr")
    if rpr is None:
        return ""
    color = rpr.find(".//" + A + "srgbClr")
    return " %s %s" % (color.get("val") if color is not None else "-", rpr.get("b", "-"))


def looks(xlsx):
    out = []
    for part, root in chart_roots(xlsx):
        for i, series in enumerate(root.iter(C + "ser")):
            out.append("%s %d fill %s" % (part, i, fill(series)))
            labels = series.find(C + "dLbls")
            if labels is None:
                continue
            sep = labels.find(C + "separator")
            out.append("%s %d labels %s %s %s %r" % (part, i, val(labels, "showSerName"), val(labels, "showVal"),
                                                    val(labels, "showCatName"),
                                                    sep.text if sep is not None else None))
            for label in labels.findall(C + "dLbl"):
                deleted = val(label, "delete", "0") in ("1", "true")
                out.append("%s %d point %s %s%s" % (part, i, val(label, "idx"), "deleted" if deleted else "shown",
                                                     "" if deleted else font(label)))
    return out


if __name__ == "__main__":
    print_converted(sys.argv[1], looks)
