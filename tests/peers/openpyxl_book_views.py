# Reads an xlsx package with openpyxl and prints each workbook view's first
# tab shown and active tab, one tab-separated line per view:
#   "<firstSheet> <activeTab>" ("-" for a value the file leaves out).
import io
import sys
import openpyxl

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for view in book.views:
    print("\t".join([v(view.firstSheet), v(view.activeTab)]))
