# Reads an .xls with xlrd (formatting_info) and prints, for every cell that holds a value, the colour its
# font is drawn in as the file's FONT record names it through the palette:
#   <sheet from 0> <row> <column> <font colour index> <rrggbb, or "-" for a system colour>
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for i in range(book.nsheets):
    sheet = book.sheet_by_index(i)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            index = book.font_list[book.xf_list[cell.xf_index].font_index].colour_index
            rgb = book.colour_map.get(index)
            print(i, r, c, index, "%02x%02x%02x" % rgb if rgb else "-")
