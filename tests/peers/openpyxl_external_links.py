# Reads an xlsx package with openpyxl and prints, for every external link it
# keeps, the target of the link's file relationship and the sheet names of
# an external book, one line each.
import io
import sys
import openpyxl

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for link in book._external_links:
    target = link.file_link.Target if link.file_link is not None else "-"
    names = []
    if link.externalBook is not None and link.externalBook.sheetNames is not None:
        names = [n for n in link.externalBook.sheetNames.sheetName]
    print("link|%s|%s" % (target, ",".join(names)))
