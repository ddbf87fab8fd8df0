# Reads an xlsx package with openpyxl and prints, for every sheet, its
# print options, margins, page setup, header and footer texts, manual page
# breaks and hyperlinks, one tab-separated line each; "-" for a value the
# file leaves out.
import io
import sys
import openpyxl

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402


with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for i, ws in enumerate(book.worksheets):
    print("\t".join(["sheet", str(i), ws.title]))
    po = ws.print_options
    print("\t".join(["printOptions", v(po.horizontalCentered), v(po.verticalCentered), v(po.headings),
                     v(po.gridLines), v(po.gridLinesSet)]))
    m = ws.page_margins
    print("\t".join(["margins", v(m.left), v(m.right), v(m.top), v(m.bottom), v(m.header), v(m.footer)]))
    ps = ws.page_setup
    print("\t".join(["pageSetup", v(ps.orientation), v(ps.paperSize), v(ps.scale), v(ps.fitToWidth),
                     v(ps.fitToHeight), v(ps.firstPageNumber), v(ps.useFirstPageNumber), v(ps.horizontalDpi),
                     v(ps.verticalDpi), v(ps.copies), v(ps.cellComments), v(ps.errors), v(ps.pageOrder),
                     v(ps.blackAndWhite), v(ps.draft), v(ps.usePrinterDefaults)]))
    hf = ws.HeaderFooter
    print("\t".join(["headerFooter", v(hf.differentOddEven), v(hf.differentFirst), v(hf.scaleWithDoc),
                     v(hf.alignWithMargins)]))
    for name in ("oddHeader", "oddFooter", "evenHeader", "evenFooter", "firstHeader", "firstFooter"):
        part = getattr(hf, name)
        texts = [v(getattr(part, s).text) for s in ("left", "center", "right")]
        if any(t != "-" for t in texts):
            print("\t".join([name] + texts))
    for b in ws.row_breaks.brk:
        print("\t".join(["rowBreak", v(b.id), v(b.min), v(b.max), v(b.man)]))
    for b in ws.col_breaks.brk:
        print("\t".join(["colBreak", v(b.id), v(b.min), v(b.max), v(b.man)]))
    links = [c.hyperlink for row in ws.iter_rows() for c in row if c.hyperlink is not None]
    for link in links:
        print("\t".join(["hyperlink", v(link.ref), v(link.target), v(link.location), v(link.tooltip),
                         v(link.display)]))
