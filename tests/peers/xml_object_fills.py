# Reads an xlsx package with zipfile and ElementTree and prints, for every
# shape of the legacy (VML) drawings and every shape of the DrawingML
# drawings that stands for one (a14:compatExt), one line each, sorted:
#   vml|<shape id>|<filled>|<fill colour>|<stroked>|<stroke colour>
#   dml|<shape id>|<preset geometry or ->|<fill element of spPr or ->
# A VML shape's flags fall back to its shape type's, then to VML's defaults
# (filled, stroked, white fill, black stroke); colours are compared in lower
# case without spaces. The shape id is the "_x0000_s…" one (o:spid or id).
import re
import sys
import zipfile
import xml.etree.ElementTree as E

V = "{urn:schemas-microsoft-com:vml}"
O = "{urn:schemas-microsoft-com:office:office}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
A14 = "{http://schemas.microsoft.com/office/drawing/2010/main}"
FILLS = ("noFill", "solidFill", "gradFill", "blipFill", "pattFill", "grpFill")


def flag(text):
    if text is None:
        return None
    return "t" if text.strip().lower() in ("t", "true", "on", "1") else "f"


def colour(text):
    return re.sub(r"\s+", "", text).lower() if text else None


def vml_lines(root):
    types = {}
    for t in root.iter(V + "shapetype"):
        types["#" + (t.get("id") or "")] = t
    lines = []
    for s in root.iter(V + "shape"):
        sid = s.get(O + "spid") or s.get("id") or ""
        t = types.get(s.get("type") or "")
        def pick(name, default, norm):
            for el in (s, t):
                if el is not None and el.get(name) is not None:
                    return norm(el.get(name))
            return default
        lines.append("vml|%s|%s|%s|%s|%s" % (sid, pick("filled", "t", flag), pick("fillcolor", "white", colour),
                                             pick("stroked", "t", flag), pick("strokecolor", "black", colour)))
    return lines


def dml_lines(root):
    lines = []
    for sp in root.iter(XDR + "sp"):
        compat = next(sp.iter(A14 + "compatExt"), None)
        if compat is None:
            continue
        spPr = sp.find(XDR + "spPr")
        geom = spPr.find(A + "prstGeom") if spPr is not None else None
        fill = [c.tag[len(A):] for c in (spPr if spPr is not None else []) if c.tag[len(A):] in FILLS]
        lines.append("dml|%s|%s|%s" % (compat.get("spid"), geom.get("prst") if geom is not None else "-",
                                       fill[0] if fill else "-"))
    return lines


package = zipfile.ZipFile(sys.argv[1])
out = []
for name in package.namelist():
    if re.match(r"xl/drawings/vmlDrawing[0-9]+\.vml$", name):
        out += vml_lines(E.fromstring(package.read(name)))
    elif re.match(r"xl/drawings/drawing[0-9]+\.xml$", name):
        out += dml_lines(E.fromstring(package.read(name)))
for line in sorted(out):
    print(line)
