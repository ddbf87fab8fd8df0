# Reads a raw BIFF8 workbook stream (no compound file around it) with xlrd
# and prints the first sheet's hyperlinks (range, kind, target, description,
# frame, text mark, tip; texts as UTF-16LE hex) and its manual page breaks.
import sys
import xlrd


def hx(s):
    return (s or "").encode("utf-16-le").hex() or "-"


with open(sys.argv[1], "rb") as f:
    data = f.read()
book = xlrd.open_workbook(file_contents=data, formatting_info=True)
sheet = book.sheet_by_index(0)
for h in sheet.hyperlink_list:
    path = h.url_or_path
    if isinstance(path, bytes):
        path = path.decode("latin-1")
    print("link", h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type.replace(" ", "_"), hx(path), hx(h.desc),
          hx(h.target), hx(h.textmark), hx(h.quicktip))
for b in sheet.horizontal_page_breaks:
    print("hbreak", *b)
for b in sheet.vertical_page_breaks:
    print("vbreak", *b)
