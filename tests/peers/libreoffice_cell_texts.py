# Opens an xlsx package in LibreOffice headless and prints every non-empty
# cell text of the first sheet's first 20 rows and 5 columns, one
# "<cell><TAB><text as UTF-16LE hex>" line each, then "done".
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402

path = os.path.abspath(sys.argv[1])
lines = []


def job(uno, desktop):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    for r in range(20):
        for c in range(5):
            s = sheet.getCellByPosition(c, r).getString()
            if s:
                lines.append("%s%d\t%s" % (chr(65 + c), r + 1, s.encode("utf-16-le").hex()))
    doc.close(True)


with_libreoffice(job)
for line in lines:
    print(line)
print("done")
