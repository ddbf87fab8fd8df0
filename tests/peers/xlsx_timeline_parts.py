# Reads the timelines of an xlsx package by following its relationships, as
# a program that shows timelines does: for each sheet (in workbook order)
# "sheet <name> timeline <content type> <digest>" per part its timeline
# extension refers to; "cache <content type> <digest>" per timeline cache
# the workbook's extension refers to; "pivotcaches <count>" for the pivot
# caches only timelines use; "timeslicer <name>" per timeline a drawing
# shows. A digest is the SHA-256 of the part's canonical XML (Python's
# C14N 2.0), so the same XML written otherwise reads the same. A reference
# that leads nowhere prints "missing <what>".
import sys

from package_relations import MAIN, REL, Package, extension_refs

X15 = "{http://schemas.microsoft.com/office/spreadsheetml/2010/11/main}"
TSLE = "{http://schemas.microsoft.com/office/drawing/2012/timeslicer}"

package = Package(sys.argv[1])
workbook = "xl/workbook.xml"
book_rels = {i: (k, t) for i, k, t in package.rels(workbook)}
root = package.xml(workbook)
for sheet in root.iter(MAIN + "sheet"):
    part = book_rels[sheet.get(REL + "id")][1]
    sheet_rels = {i: (k, t) for i, k, t in package.rels(part)}
    for rid in extension_refs(package.xml(part), "{7E03D99C-DC04-49d9-9315-930204A7B6E9}", X15 + "timelineRefs",
                              X15 + "timelineRef"):
        target = sheet_rels.get(rid)
        print("sheet %s timeline %s" % (sheet.get("name"), package.describe(target[1]) if target else "missing " + rid))
    for kind, target in sheet_rels.values():
        if kind.endswith("/drawing") and target in package.names:
            for slicer in package.xml(target).iter(TSLE + "timeslicer"):
                print("timeslicer %s" % slicer.get("name"))
for rid in extension_refs(root, "{D0CA8CA8-9F24-4464-BF8E-62219DCF47F9}", X15 + "timelineCacheRefs",
                          X15 + "timelineCacheRef"):
    target = book_rels.get(rid)
    print("cache %s" % (package.describe(target[1]) if target else "missing " + rid))
caches = extension_refs(root, "{A2CB5862-8E78-49c6-8D9D-AF26E26ADB89}", X15 + "timelineCachePivotCaches",
                        MAIN + "pivotCache")
print("pivotcaches %d" % len(caches))
for rid in caches:
    if rid not in book_rels or book_rels[rid][1] not in package.names:
        print("missing pivot cache %s" % rid)
