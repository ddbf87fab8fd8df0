# Opens an xlsx package twice: with openpyxl for the results its formula cells
# carry, and in LibreOffice headless, which recalculates every formula
# (calculateAll). Prints "checked <n>" and one "mismatch <sheet>!<cell>
# cached=<value> libreoffice=<value>" line per formula whose stored result
# differs from LibreOffice's by more than 1e-12 relative (a Boolean counts as
# 1 or 0; texts must be equal, an empty result read as None counting as the
# empty text; a date read as a date and time counts as its serial; errors only
# need to be errors on both sides).
import datetime
import io
import os
import sys

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from libreoffice_uno import prop, with_libreoffice  # noqa: E402

path = os.path.abspath(sys.argv[1])
with open(path, "rb") as f:
    data = f.read()
formulas = openpyxl.load_workbook(io.BytesIO(data))
values = openpyxl.load_workbook(io.BytesIO(data), data_only=True)
cells = []
for ws in formulas.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.data_type == "f":
                cells.append((ws.title, c.coordinate, c.row, c.column, values[ws.title][c.coordinate].value))

found = {}


def job(uno, desktop):
    url = uno.systemPathToFileUrl(path)
    doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
    doc.calculateAll()
    for title, coord, r, c, _ in cells:
        cell = doc.Sheets.getByName(title).getCellByPosition(c - 1, r - 1)
        if cell.getError():
            found[(title, coord)] = "#error"
        elif cell.FormulaResultType2 == 2:
            found[(title, coord)] = cell.getString()
        else:
            found[(title, coord)] = cell.getValue()
    doc.close(True)


with_libreoffice(job)


def same(cached, theirs):
    if isinstance(cached, str) and cached.startswith("#"):
        return theirs == "#error"
    # openpyxl reads an empty text result as None and a date-formatted number
    # as a date and time (1900 system).
    if cached is None:
        cached = ""
    if isinstance(cached, datetime.datetime):
        delta = cached - datetime.datetime(1899, 12, 30)
        cached = delta.days + delta.seconds / 86400.0
    if isinstance(cached, bool):
        cached = 1.0 if cached else 0.0
    if isinstance(cached, (int, float)) and isinstance(theirs, float):
        return cached == theirs or abs(cached - theirs) <= 1e-12 * max(abs(cached), abs(theirs))
    return cached == theirs


print("checked %d" % len(cells))
for title, coord, _, _, cached in cells:
    theirs = found.get((title, coord))
    if not same(cached, theirs):
        print("mismatch %s!%s cached=%r libreoffice=%r" % (title, coord, cached, theirs))
