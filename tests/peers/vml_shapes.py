# Reads the legacy VML drawing parts of the package given with the standard
# XML parser and prints every shape as a reader sees it: the attributes and
# child elements its shape type gives it joined to its own. One line per
# item, tab-separated: part, shape id (its o:spid when it has one), element
# ("v:shape" for the shape's own attributes), item ("name=value"; an entry of
# the client data as its name, "=" and its text; a formula as "eqn=...").
# Pictures' relationship ids, text boxes and the colours of a line or fill
# that is off are left out.
import sys
import xml.etree.ElementTree as ET
import zipfile

V = "urn:schemas-microsoft-com:vml"
O = "urn:schemas-microsoft-com:office:office"
NAMES = {V: "v", O: "o", "urn:schemas-microsoft-com:office:excel": "x"}


def short(tag):
    if tag.startswith("{"):
        ns, name = tag[1:].split("}", 1)
        return NAMES.get(ns, ns) + ":" + name
    return tag


with zipfile.ZipFile(sys.argv[1]) as package:
    for name in sorted(n for n in package.namelist() if n.endswith(".vml")):
        root = ET.fromstring(package.read(name))
        types = {"#" + t.get("id"): t for t in root.iter("{%s}shapetype" % V) if t.get("id")}
        for shape in root.iter("{%s}shape" % V):
            atts = dict(shape.attrib)
            children = list(shape)
            kind = types.get(atts.pop("type", ""))
            if kind is not None:
                for k, v in kind.attrib.items():
                    if k != "id":
                        atts.setdefault(k, v)
                own = {c.tag for c in children}
                children += [c for c in kind if c.tag not in own]
            ident = atts.pop("{%s}spid" % O, None) or atts.get("id", "")
            atts.pop("id", None)
            atts.pop("style", None)
            # The colour of a line or fill that is off is not drawn.
            for switch, colour in (("stroked", "strokecolor"), ("filled", "fillcolor")):
                if atts.get(switch, "t") in ("f", "false"):
                    atts.pop(colour, None)
            lines = [("v:shape", "%s=%s" % (short(k), v)) for k, v in atts.items()]
            for child in children:
                tag = short(child.tag)
                if tag in ("v:textbox", "v:imagedata"):
                    continue
                lines += [(tag, "%s=%s" % (short(k), v)) for k, v in child.attrib.items()]
                if tag == "x:ClientData":
                    lines += [(tag, "%s=%s" % (short(c.tag), " ".join((c.text or "").split()))) for c in child]
                elif tag == "v:formulas":
                    lines += [(tag, "eqn=%s" % f.get("eqn", "")) for f in child]
                elif len(child.attrib) == 0:
                    lines.append((tag, ""))
            for element, item in sorted(set(lines)):
                print("\t".join([name, ident, element, item]))
