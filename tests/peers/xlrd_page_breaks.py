# Reads an .xls with xlrd and prints the manual page breaks of every sheet:
#   <sheet from 0> hbreak <row> <first column> <last column>
#   <sheet from 0> vbreak <column> <first row> <last row>
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for i in range(book.nsheets):
    sheet = book.sheet_by_index(i)
    for b in sheet.horizontal_page_breaks:
        print(i, "hbreak", *b)
    for b in sheet.vertical_page_breaks:
        print(i, "vbreak", *b)
