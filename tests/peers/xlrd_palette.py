# Reads an .xls with xlrd (formatting_info) and prints its palette as readers of the palette alone draw it, one
# line an entry: "<index 8 to 63> <rrggbb>".
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for index in range(8, 64):
    print(index, "%02x%02x%02x" % book.colour_map[index])
