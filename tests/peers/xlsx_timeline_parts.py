# Reads the timelines of an xlsx package by following its relationships, as
# a program that shows timelines does: for each sheet (in workbook order)
# "sheet <name> timeline <content type> <digest>" per part its timeline
# extension refers to; "cache <content type> <digest>" per timeline cache
# the workbook's extension refers to; "pivotcaches <count>" for the pivot
# caches only timelines use; "timeslicer <name>" per timeline a drawing
# shows. A digest is the SHA-256 of the part's canonical XML (Python's
# C14N 2.0), so the same XML written otherwise reads the same. A reference
# that leads nowhere prints "missing <what>".
import hashlib
import io
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
X15 = "{http://schemas.microsoft.com/office/spreadsheetml/2010/11/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PKG = "{http://schemas.openxmlformats.org/package/2006/relationships}"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"
TSLE = "{http://schemas.microsoft.com/office/drawing/2012/timeslicer}"

with open(sys.argv[1], "rb") as f:
    package = zipfile.ZipFile(io.BytesIO(f.read()))
names = set(package.namelist())
types = {}
for item in ET.fromstring(package.read("[Content_Types].xml")):
    if item.tag == TYPES + "Override":
        types[item.get("PartName").lstrip("/")] = item.get("ContentType")


def rels(part):
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    out = {}
    if path in names:
        for r in ET.fromstring(package.read(path)):
            out[r.get("Id")] = (r.get("Type"), posixpath.normpath(posixpath.join(folder, r.get("Target"))))
    return out


def describe(part):
    if part not in names:
        return "missing %s" % part
    canonical = ET.canonicalize(package.read(part).decode("utf-8"), strip_text=True)
    return "%s %s" % (types.get(part, "-"), hashlib.sha256(canonical.encode("utf-8")).hexdigest()[:16])


def refs(root, uri, list_name, ref_name):
    out = []
    for ext in root.iter(MAIN + "ext"):
        if ext.get("uri", "").upper() != uri.upper():
            continue
        for lst in ext.iter(X15 + list_name):
            for ref in lst:
                if ref.tag == ref_name:
                    out.append(ref.get(REL + "id"))
    return out


workbook = "xl/workbook.xml"
book_rels = rels(workbook)
root = ET.fromstring(package.read(workbook))
for sheet in root.iter(MAIN + "sheet"):
    part = book_rels[sheet.get(REL + "id")][1]
    sheet_rels = rels(part)
    for rid in refs(ET.fromstring(package.read(part)), "{7E03D99C-DC04-49d9-9315-930204A7B6E9}", "timelineRefs",
                    X15 + "timelineRef"):
        target = sheet_rels.get(rid)
        print("sheet %s timeline %s" % (sheet.get("name"), describe(target[1]) if target else "missing " + rid))
    for kind, target in sheet_rels.values():
        if kind.endswith("/drawing") and target in names:
            for slicer in ET.fromstring(package.read(target)).iter(TSLE + "timeslicer"):
                print("timeslicer %s" % slicer.get("name"))
for rid in refs(root, "{D0CA8CA8-9F24-4464-BF8E-62219DCF47F9}", "timelineCacheRefs", X15 + "timelineCacheRef"):
    target = book_rels.get(rid)
    print("cache %s" % (describe(target[1]) if target else "missing " + rid))
caches = refs(root, "{A2CB5862-8E78-49c6-8D9D-AF26E26ADB89}", "timelineCachePivotCaches", MAIN + "pivotCache")
print("pivotcaches %d" % len(caches))
for rid in caches:
    if rid not in book_rels or book_rels[rid][1] not in names:
        print("missing pivot cache %s" % rid)
