# Prints the formula of every formula cell of an .xls as xlrd decompiles its
# bytes, one "<sheet>!<cell> <formula bytes in hex> <formula>" line each
# (sheet by name, cell in A1 notation, the bytes the FORMULA record holds
# after its length: tokens and array constants), in the order of the file. xlrd keeps no cell formulas itself:
# the FORMULA records are read from the workbook stream (python3-olefile).
import os
import struct
import sys

import xlrd
from xlrd import formula

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402

path = sys.argv[1]
book = xlrd.open_workbook(path)
names = book.sheet_names()
sheet = -2
for rid, body in biff_records(xls_workbook_stream(path)):
    if rid == 0x0809:  # BOF: the globals, then one per sheet
        sheet += 1
    elif rid == 0x0006 and 0 <= sheet < len(names):
        row, col = struct.unpack_from("<HH", body, 0)
        (cce,) = struct.unpack_from("<H", body, 20)
        text = formula.decompile_formula(book, body[22:], cce, formula.FMLA_TYPE_CELL, row, col)
        print("%s!%s %s %s" % (names[sheet], formula.cellname(row, col), body[22:].hex(), text))
