# Reads an xlsx package with openpyxl and prints each sheet's page margins
# as the numbers read, one tab-separated line per sheet:
#   "<sheet> <left> <right> <top> <bottom> <header> <footer>" (repr of each).
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for ws in book.worksheets:
    m = ws.page_margins
    print("\t".join([ws.title] + [repr(x) for x in (m.left, m.right, m.top, m.bottom, m.header, m.footer)]))
