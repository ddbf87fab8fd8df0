# Reads an .xls with xlrd (formatting_info) and prints, for every cell that holds a value, the colours its
# XF and FONT records name through the palette (xlrd reads no XFEXT record, as older readers do not):
#   <sheet from 0> <row> <column> <pattern> <pattern colour index> <background colour index>
#   <font colour index> <rrggbb of the font colour, or "-" for a system colour>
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
            xf = book.xf_list[cell.xf_index]
            index = book.font_list[xf.font_index].colour_index
            rgb = book.colour_map.get(index)
            print(i, r, c, xf.background.fill_pattern, xf.background.pattern_colour_index,
                  xf.background.background_colour_index, index, "%02x%02x%02x" % rgb if rgb else "-")
