# Reads an xlsx package with openpyxl and prints, for every sheet, each
# attribute of its protection element, one tab-separated line per sheet:
#   "<sheet> <name>=<value> ..." ("-" for a value the file leaves out).
import io
import sys
import openpyxl

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

NAMES = ["sheet", "objects", "scenarios", "formatCells", "formatColumns", "formatRows", "insertColumns",
         "insertRows", "insertHyperlinks", "deleteColumns", "deleteRows", "selectLockedCells", "sort",
         "autoFilter", "pivotTables", "selectUnlockedCells", "password", "algorithmName", "hashValue"]

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for ws in book.worksheets:
    p = ws.protection
    print("\t".join([ws.title] + ["%s=%s" % (n, v(getattr(p, n, None))) for n in NAMES]))
