# Reads an xlsx package with openpyxl and prints, for every external book it
# keeps, each cached sheet: the link's place (from 1), the sheet id, whether
# the last refresh failed (1 or 0) and the number of cached rows.
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for place, link in enumerate(book._external_links, 1):
    data = link.externalBook.sheetDataSet if link.externalBook is not None else None
    for sheet in (data.sheetData if data is not None else []):
        print("cache|%d|%s|%d|%d" % (place, sheet.sheetId, 1 if sheet.refreshError else 0, len(sheet.row or [])))
