# Reads the query tables and slicers of an xlsx package by following its
# relationships, as a program that refreshes queries or shows slicers does.
# For each sheet (in workbook order): "sheet <name> queryTable <part>" per
# query table the sheet part relates; "sheet <name> table <name> queryTable
# <part>" per query table one of its table parts relates; "sheet <name>
# slicer <part>" per slicer part its slicer extension refers to; "sheet
# <name> slicerframe <name>" per slicer its drawing shows. Then "slicerCache
# <part>" per part the workbook's slicer extension refers to, "connection
# <id> <name> <type>" per connection, "name <name> <sheet index or -> <text>"
# per defined name, and "queryTable parts <count>" for the query-table parts
# of the package. A part prints as its content type and the SHA-256 of its
# canonical XML (Python's C14N 2.0), so the same XML written otherwise reads
# the same; a reference that leads nowhere prints "missing <what>".
import hashlib
import io
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
X14 = "{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"
SLE = "{http://schemas.microsoft.com/office/drawing/2010/slicer}"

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
    out = []
    if path in names:
        for r in ET.fromstring(package.read(path)):
            out.append((r.get("Id"), r.get("Type"), posixpath.normpath(posixpath.join(folder, r.get("Target")))))
    return out


def describe(part):
    if part not in names:
        return "missing %s" % part
    canonical = ET.canonicalize(package.read(part).decode("utf-8"), strip_text=True)
    return "%s %s" % (types.get(part, "-"), hashlib.sha256(canonical.encode("utf-8")).hexdigest()[:16])


def refs(root, uri, list_tag, ref_tag):
    out = []
    for ext in root.iter(MAIN + "ext"):
        if ext.get("uri", "").upper() == uri.upper():
            for lst in ext.iter(list_tag):
                out += [ref.get(REL + "id") for ref in lst if ref.tag == ref_tag]
    return out


def by_id(items, rid):
    for i, _, target in items:
        if i == rid:
            return target
    return None


workbook = "xl/workbook.xml"
book_rels = rels(workbook)
root = ET.fromstring(package.read(workbook))
for sheet in root.iter(MAIN + "sheet"):
    name = sheet.get("name")
    part = by_id(book_rels, sheet.get(REL + "id"))
    sheet_rels = rels(part)
    for _, kind, target in sheet_rels:
        if kind.endswith("/queryTable"):
            print("sheet %s queryTable %s" % (name, describe(target)))
        elif kind.endswith("/table") and target in names:
            table = ET.fromstring(package.read(target)).get("displayName")
            for _, k, t in rels(target):
                if k.endswith("/queryTable"):
                    print("sheet %s table %s queryTable %s" % (name, table, describe(t)))
        elif kind.endswith("/drawing") and target in names:
            for frame in ET.fromstring(package.read(target)).iter(SLE + "slicer"):
                print("sheet %s slicerframe %s" % (name, frame.get("name")))
    for rid in refs(ET.fromstring(package.read(part)), "{A8765BA9-456A-4dab-B4F3-ACF838C121DE}", X14 + "slicerList",
                    X14 + "slicer"):
        target = by_id(sheet_rels, rid)
        print("sheet %s slicer %s" % (name, describe(target) if target else "missing " + rid))
for rid in refs(root, "{BBE1A952-AA13-448e-AADC-164F8A28A991}", X14 + "slicerCaches", X14 + "slicerCache"):
    target = by_id(book_rels, rid)
    print("slicerCache %s" % (describe(target) if target else "missing " + rid))
for _, kind, target in book_rels:
    if kind.endswith("/connections") and target in names:
        for c in ET.fromstring(package.read(target)):
            print("connection %s %s %s" % (c.get("id"), c.get("name"), c.get("type")))
for n in root.iter(MAIN + "definedName"):
    print("name %s %s %s" % (n.get("name"), n.get("localSheetId", "-"), n.text))
print("queryTable parts %d" % sum(1 for n in names if n.startswith("xl/queryTables/")))
