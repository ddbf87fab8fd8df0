# Opens a workbook in LibreOffice headless, recalculates every formula
# (calculateAll) and prints the values of a block of the first sheet, a line
# a row: "<row>" then one field per column, TAB separated, "T" or "F" for a
# nonzero or zero number, "E" for an error, "-" for a text.
# Arguments: the file, first row, last row, first column, last column
# (0-based).
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402

path = os.path.abspath(sys.argv[1])
r1, r2, c1, c2 = (int(a) for a in sys.argv[2:6])
lines = []


def job(uno, desktop):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
    doc.calculateAll()
    sheet = doc.Sheets.getByIndex(0)
    for r in range(r1, r2 + 1):
        fields = [str(r)]
        for c in range(c1, c2 + 1):
            cell = sheet.getCellByPosition(c, r)
            if cell.getError():
                fields.append("E")
            elif cell.FormulaResultType2 == 2:
                fields.append("-")
            else:
                fields.append("T" if cell.getValue() != 0 else "F")
        lines.append("\t".join(fields))
    doc.close(True)


with_libreoffice(job)
for line in lines:
    print(line)
