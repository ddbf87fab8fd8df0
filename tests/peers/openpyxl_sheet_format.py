# Reads an xlsx package with openpyxl and prints, for every sheet, what its
# sheet format properties say, one tab-separated line each:
#   "<sheet> <defaultRowHeight> <customHeight> <zeroHeight>"
# ("-" for a value the file leaves out).
import io
import sys
import openpyxl

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for ws in book.worksheets:
    f = ws.sheet_format
    print("\t".join([ws.title, v(f.defaultRowHeight), v(f.customHeight), v(f.zeroHeight)]))
