# Reads an xlsx package with openpyxl and prints, for every sheet, what its
# sheet properties, first sheet view, outline settings and protection say,
# then the workbook's protection and first workbook view; one
# tab-separated line each, "-" for a value the file leaves out.
import io
import sys
import openpyxl

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402


with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for i, ws in enumerate(book.worksheets):
    pr = ws.sheet_properties
    tab = pr.tabColor
    print("\t".join(["sheet", str(i), ws.title, v(pr.codeName), v(tab.rgb if tab is not None else None)]))
    view = ws.sheet_view
    print("\t".join(["view", v(view.showGridLines), v(view.showRowColHeaders), v(view.rightToLeft),
                     v(view.zoomScale), v(view.view), v(view.tabSelected), v(view.defaultGridColor),
                     v(view.colorId)]))
    outline = pr.outlinePr
    print("\t".join(["outline", v(outline.applyStyles if outline is not None else None)]))
    p = ws.protection
    print("\t".join(["protection", v(p.sheet), v(p.objects), v(p.insertRows), v(p.formatCells),
                     v(p.deleteColumns), v(p.selectLockedCells)]))
s = book.security
print("\t".join(["workbookProtection", v(s.lockStructure if s is not None else None),
                 v(s.lockWindows if s is not None else None)]))
bv = book.views[0]
print("\t".join(["workbookView", v(bv.activeTab), v(bv.showHorizontalScroll), v(bv.showVerticalScroll),
                 v(bv.showSheetTabs), v(bv.minimized)]))
