# Loads the workbook given with openpyxl and prints every cell comment of
# every sheet, row by row: sheet, cell, author and text, the texts as
# UTF-16LE hex, tab-separated.
import io
import sys

import openpyxl


def hexs(s):
    return (s or "").encode("utf-16-le").hex()


with open(sys.argv[1], "rb") as f:
    wb = openpyxl.load_workbook(io.BytesIO(f.read()))
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for cell in row:
            if cell.comment is not None:
                print("\t".join([ws.title, cell.coordinate, hexs(cell.comment.author), hexs(cell.comment.text)]))
