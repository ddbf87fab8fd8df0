# Reads a raw BIFF8 workbook stream (no compound file around it) with xlrd
# and prints every cell of the first sheet: row, column, cell type, value.
# Texts are printed as UTF-16LE hex, numbers with repr, errors and booleans
# as their codes.
import sys
import xlrd


def print_cells(sheet, rows=None):
    """Prints the non-empty cells of the sheet's first rows (all without rows)."""
    for r in range(sheet.nrows if rows is None else min(sheet.nrows, rows)):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                value = cell.value.encode("utf-16-le").hex()
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                value = repr(cell.value)
            else:
                value = str(int(cell.value))
            print(r, c, cell.ctype, value)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    book = xlrd.open_workbook(file_contents=data)
    sheet = book.sheet_by_index(0)
    print("sheet", sheet.name.encode("utf-16-le").hex())
    print_cells(sheet)
