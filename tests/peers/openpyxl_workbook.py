# Reads an xlsx package with openpyxl and prints what its workbook part
# says: one line per sheet (title|state), then the active sheet's index,
# whether dates count from 1904, the calculation properties and the
# workbook protection, one "key=value" line each.
import io
import sys
import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for sheet in book.worksheets:
    print("%s|%s" % (sheet.title, sheet.sheet_state))
print("active=%d" % book.index(book.active))
print("date1904=%s" % (book.epoch == CALENDAR_MAC_1904))
c = book.calculation
print("calc=%s|%s|%s|%s|%s|%s|%s|%s" % (c.calcId, c.calcMode, c.fullCalcOnLoad, c.refMode, c.iterate,
                                       c.iterateCount, c.iterateDelta, c.fullPrecision))
s = book.security
if s is None:
    print("protection=None")
else:
    print("protection=%s|%s|%s" % (s.lockStructure, s.lockWindows, s.workbookPassword))
