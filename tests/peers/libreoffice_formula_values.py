# Opens a workbook (.xls or .xlsx) in LibreOffice headless, recalculates it
# (calculateAll) and prints the result of every formula cell, one
# "<sheet>!<cell> <result>" line each, sheets in order and cells by rows:
# a number as repr of its float, a text as "text:" and the text, an error as
# "error".
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import column_name  # noqa: E402
from libreoffice_uno import prop, with_libreoffice  # noqa: E402

path = os.path.abspath(sys.argv[1])
lines = []


def job(uno, desktop):
    from com.sun.star.table.CellContentType import FORMULA
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    doc.calculateAll()
    for s in range(doc.Sheets.getCount()):
        sheet = doc.Sheets.getByIndex(s)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.getRangeAddress()
        for r in range(end.EndRow + 1):
            for c in range(end.EndColumn + 1):
                cell = sheet.getCellByPosition(c, r)
                if cell.getType() != FORMULA:
                    continue
                if cell.getError():
                    value = "error"
                elif cell.FormulaResultType2 == 2:
                    value = "text:" + cell.getString()
                else:
                    value = repr(cell.getValue())
                lines.append("%s!%s%d %s" % (sheet.getName(), column_name(c), r + 1, value))
    doc.close(True)


with_libreoffice(job)
print("\n".join(lines))
