# Puts the parts of the package given (a comments part, legacy drawing parts,
# their relationship parts and media) into the workbook
# tests/fixtures/xlsx_comments/xlsxwriter.xlsx in place of its own, loads
# the result with openpyxl and prints every comment: cell, author and text
# as UTF-16LE hex, tab-separated. The package's content types, root and
# sheet relationship parts are left out: the workbook keeps its own.
import io
import os
import sys
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = os.path.join(HERE, "..", "fixtures", "xlsx_comments", "xlsxwriter.xlsx")
SKIP = {"[Content_Types].xml", "_rels/.rels", "xl/worksheets/_rels/sheet1.xml.rels"}


def hexs(s):
    return (s or "").encode("utf-16-le").hex()


ours = zipfile.ZipFile(sys.argv[1])
replaced = {n: ours.read(n) for n in ours.namelist() if n not in SKIP}
out = io.BytesIO()
with zipfile.ZipFile(BASE) as base, zipfile.ZipFile(out, "w") as merged:
    for name in base.namelist():
        merged.writestr(name, replaced.pop(name, None) or base.read(name))
    for name, data in replaced.items():
        merged.writestr(name, data)
ws = openpyxl.load_workbook(io.BytesIO(out.getvalue())).active
for row in ws.iter_rows():
    for cell in row:
        if cell.comment is not None:
            print("\t".join([cell.coordinate, hexs(cell.comment.author), hexs(cell.comment.text)]))
