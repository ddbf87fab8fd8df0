# Reads an xlsx package with zipfile and ElementTree and prints, for every
# shape of the DrawingML drawings that stands for a legacy (VML) shape
# (a14:compatExt), what its shape properties and its extensions say, one
# line each, sorted:
#   <shape id>|spPr@<attribute>=<value>
#   <shape id>|spPr|<child>          every child but the transform, in order
#   <shape id>|cNvPr|<extension>     every extension of cNvPr but compatExt
# A child is printed whole in a canonical form: {namespace}name, attributes
# sorted by their full names, children in order; blanks between elements
# are dropped. The shape id is the "_x0000_s…" one.
import re
import sys
import zipfile
import xml.etree.ElementTree as E

A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
A14 = "{http://schemas.microsoft.com/office/drawing/2010/main}"


def canonical(el):
    atts = ",".join("%s=%s" % (k, v) for k, v in sorted(el.attrib.items()))
    text = (el.text or "").strip()
    inner = "".join(canonical(c) for c in el)
    return "%s[%s]%s(%s)" % (el.tag, atts, text, inner)


def shape_lines(root):
    lines = []
    for sp in root.iter(XDR + "sp"):
        compat = next(sp.iter(A14 + "compatExt"), None)
        if compat is None:
            continue
        sid = compat.get("spid")
        spPr = sp.find(XDR + "spPr")
        if spPr is not None:
            for k, v in sorted(spPr.attrib.items()):
                lines.append("%s|spPr@%s=%s" % (sid, k, v))
            for i, child in enumerate(c for c in spPr if c.tag != A + "xfrm"):
                lines.append("%s|spPr|%d|%s" % (sid, i, canonical(child)))
        cNvPr = sp.find(XDR + "nvSpPr/" + XDR + "cNvPr")
        extLst = cNvPr.find(A + "extLst") if cNvPr is not None else None
        for ext in (extLst if extLst is not None else []):
            if ext.find(A14 + "compatExt") is None:
                lines.append("%s|cNvPr|%s" % (sid, canonical(ext)))
    return lines


package = zipfile.ZipFile(sys.argv[1])
out = []
for name in package.namelist():
    if re.match(r"xl/drawings/drawing[0-9]+\.xml$", name):
        out += shape_lines(E.fromstring(package.read(name)))
for line in sorted(out):
    print(line)
