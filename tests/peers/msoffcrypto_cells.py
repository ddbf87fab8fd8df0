# Decrypts a workbook with msoffcrypto-tool and the password "Tr0ub4dor" and prints its cells as the
# plain copy's reader sees them: xlrd for .xls, openpyxl for .xlsx. One line per non-empty cell:
# "cell <sheet> <row> <column> <value>", rows and columns from 0, texts as UTF-16LE hex, numbers as
# repr(float). A file that does not decrypt prints "error <exception class>".
import io
import sys

import msoffcrypto

with open(sys.argv[1], "rb") as f:
    data = f.read()
try:
    office = msoffcrypto.OfficeFile(io.BytesIO(data))
    office.load_key(password="Tr0ub4dor")
    plain = io.BytesIO()
    office.decrypt(plain)
except Exception as e:
    print("error", type(e).__name__)
    sys.exit(0)


def show(sheet, r, c, value):
    if value is None or value == "":
        return
    if isinstance(value, str):
        print("cell", sheet, r, c, value.encode("utf-16-le").hex())
    else:
        print("cell", sheet, r, c, repr(float(value)))


if data[:4] == b"\xd0\xcf\x11\xe0" and plain.getvalue()[:2] != b"PK":
    import xlrd
    book = xlrd.open_workbook(file_contents=plain.getvalue())
    for i, sheet in enumerate(book.sheets()):
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                show(i, r, c, sheet.cell_value(r, c))
else:
    import openpyxl
    book = openpyxl.load_workbook(plain)
    for i, sheet in enumerate(book.worksheets):
        for row in sheet.iter_rows():
            for cell in row:
                show(i, cell.row - 1, cell.column - 1, cell.value)
