# Opens a workbook (xls or xlsx) in LibreOffice headless and prints, for the
# first sheet's first 20 rows and 10 columns, every merged area as
# "merged<TAB><first cell>:<last cell>" and every non-empty cell text as
# "<cell><TAB><text as UTF-16LE hex>", then "done".
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402

path = os.path.abspath(sys.argv[1])
lines = []


def name(col, row):
    return "%s%d" % (chr(65 + col), row + 1)


def job(uno, desktop):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    for r in range(20):
        for c in range(10):
            cell = sheet.getCellByPosition(c, r)
            if cell.getIsMerged():
                cursor = sheet.createCursorByRange(cell)
                cursor.collapseToMergedArea()
                a = cursor.getRangeAddress()
                lines.append("merged\t%s:%s" % (name(a.StartColumn, a.StartRow), name(a.EndColumn, a.EndRow)))
            s = cell.getString()
            if s:
                lines.append("%s\t%s" % (name(c, r), s.encode("utf-16-le").hex()))
    doc.close(True)


with_libreoffice(job)
for line in lines:
    print(line)
print("done")
