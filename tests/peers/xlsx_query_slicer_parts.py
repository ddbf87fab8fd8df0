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
import sys

from package_relations import MAIN, REL, Package, extension_refs, target_of

X14 = "{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}"
SLE = "{http://schemas.microsoft.com/office/drawing/2010/slicer}"

package = Package(sys.argv[1])
workbook = "xl/workbook.xml"
book_rels = package.rels(workbook)
root = package.xml(workbook)
for sheet in root.iter(MAIN + "sheet"):
    name = sheet.get("name")
    part = target_of(book_rels, sheet.get(REL + "id"))
    sheet_rels = package.rels(part)
    for _, kind, target in sheet_rels:
        if kind.endswith("/queryTable"):
            print("sheet %s queryTable %s" % (name, package.describe(target)))
        elif kind.endswith("/table") and target in package.names:
            table = package.xml(target).get("displayName")
            for _, k, t in package.rels(target):
                if k.endswith("/queryTable"):
                    print("sheet %s table %s queryTable %s" % (name, table, package.describe(t)))
        elif kind.endswith("/drawing") and target in package.names:
            for frame in package.xml(target).iter(SLE + "slicer"):
                print("sheet %s slicerframe %s" % (name, frame.get("name")))
    for rid in extension_refs(package.xml(part), "{A8765BA9-456A-4dab-B4F3-ACF838C121DE}", X14 + "slicerList",
                              X14 + "slicer"):
        target = target_of(sheet_rels, rid)
        print("sheet %s slicer %s" % (name, package.describe(target) if target else "missing " + rid))
for rid in extension_refs(root, "{BBE1A952-AA13-448e-AADC-164F8A28A991}", X14 + "slicerCaches", X14 + "slicerCache"):
    target = target_of(book_rels, rid)
    print("slicerCache %s" % (package.describe(target) if target else "missing " + rid))
for _, kind, target in book_rels:
    if kind.endswith("/connections") and target in package.names:
        for c in package.xml(target):
            print("connection %s %s %s" % (c.get("id"), c.get("name"), c.get("type")))
for n in root.iter(MAIN + "definedName"):
    print("name %s %s %s" % (n.get("name"), n.get("localSheetId", "-"), n.text))
print("queryTable parts %d" % sum(1 for n in package.names if n.startswith("xl/queryTables/")))
