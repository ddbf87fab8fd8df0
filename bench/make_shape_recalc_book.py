#!/usr/bin/python3
"""Writes the workbook of shape_recalc_bench: a data sheet of 10,000 rows, a calculation sheet (the second
sheet, "Calc") of 150 formulas per shape, one shape a column, each reading whole columns of the data sheet
with a key or condition built from its row, and a sheet "Keys" of 150 keys:
A  SUMPRODUCT((MONTH(date)=MOD(ROW()-1,12)+1)*amount)
B  SUMPRODUCT(ISNUMBER(SEARCH("x"&MOD(ROW(),10),note))*amount)
C  SUMPRODUCT((TEXT(quantity,"0")=""&MOD(ROW(),13))*amount)
D  SUMPRODUCT(--(ABS(amount-other)<MOD(ROW(),20)+1))
E  SUMPRODUCT((code=Keys!$A1&"x")*amount), a key cell joined by &
F  {=SUM(IF(key="k"&MOD(ROW(),50),amount*quantity,0))}, entered as an array formula
G  SUMPRODUCT((LEN(note)=MOD(ROW(),9)+12)*amount)
H  SUMPRODUCT(COUNTIFS(key,{"k1","k7","k13","k40"},quantity,">"&MOD(ROW(),13))), an array of criteria beside one
   criterion
I  SUMPRODUCT((Data!$A:$A="k"&MOD(ROW(),50))*Data!$B:$B), whole columns (20 formulas, not 150)
J  SUMPRODUCT(COUNTIFS(Data!$A:$A,{"k1","k7","k13","k40"},Data!$C:$C,">"&MOD(ROW(),13))), H over whole columns
K  SUMPRODUCT(SUMIF(key,"k"&(MOD(ROW(),47)+{1,2,3,4}),amount)), one pair of range and criteria, an array of
   criteria built from the row
The text shapes, written as a user writes them (relative ranges, a part of each formula built once):
S  SUMPRODUCT(ISNUMBER(SEARCH("x"&MOD(ROW(),10),Data!K1:K10000))*Data!B1:B10000)
T  SUMPRODUCT(ISNUMBER(SEARCH(Keys!B1,Data!K1:K10000))*Data!B1:B10000), the search text a cell
U  SUMPRODUCT(--EXACT(Data!J1:J10000,Keys!C1)), against a cell
V  SUMPRODUCT(LEN(SUBSTITUTE(Data!K1:K10000,"x"&MOD(ROW(),10),"")))
W  SUMPRODUCT(--(MID(Data!K1:K10000,MOD(ROW(),3)+5,2)="x"&MOD(ROW(),10)))
X  SUMPRODUCT(--(RIGHT(Data!J1:J10000,2)=MOD(ROW(),10)&"x"))
Y  SUMPRODUCT(VALUE(Data!L1:L10000)*(Data!C1:C10000=MOD(ROW(),13)+1)), numbers stored as text
Z  SUMPRODUCT(ISNUMBER(MATCH(Data!A1:A10000,Lst!B1:B10,0))*(Data!C1:C10000=MOD(ROW(),13)+1))
Data: A key "k1" to "k50", B amount, C quantity 1-13, D-F unused, G a date, H unused, I a second amount,
J a code "j1x" to "j150x", K a note of mixed case with "x0" to "x9" in most, L an amount as text.
Keys: A "j1" to "j150", B a search text "x0" to "X9", C a code "j1x" to "j150x". Lst: B ten keys.
With --shape LETTER, the column of that shape alone.

Usage: bench/make_shape_recalc_book.py OUT.xlsx [--shape A-K or S-Z]"""
import sys

import openpyxl

ROWS = 10000
PER_SHAPE = 150
WORDS = ["Item", "note", "Part", "box", "LINE", "unit"]
SHAPES = "ABCDEFGHIJKSTUVWXYZ"
# Whole columns are read to the sheet's last row: as many formulas as the book.
COUNT = {"I": 20}


def main():
    path = sys.argv[1]
    only = None
    if "--shape" in sys.argv[2:]:
        only = sys.argv[sys.argv.index("--shape") + 1].upper()
        if only not in SHAPES:
            sys.exit("unknown shape " + only)
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    for r in range(1, ROWS + 1):
        note = "%s %s%d %s" % (WORDS[r % 6], "xX"[r % 2], (r * 7) % 10, WORDS[(r * 5) % 6]) if r % 11 else "plain"
        data.append(["k%d" % ((r * 7919) % 50 + 1),
                     ((r * 37) % 1000) / 4,
                     r % 13 + 1,
                     None, None, None,
                     38000 + (r * 17) % 1500,
                     None,
                     ((r * 53) % 997) / 3,
                     "j%dx" % ((r * 31) % 150 + 1),
                     note,
                     "%.2f" % (((r * 29) % 800) / 4)])
    calc = wb.create_sheet("Calc")
    keys = wb.create_sheet("Keys")
    for r in range(1, PER_SHAPE + 1):
        keys.cell(row=r, column=1, value="j%d" % r)
        keys.cell(row=r, column=2, value="%s%d" % ("xX"[r % 2], r % 10))
        keys.cell(row=r, column=3, value="j%dx" % r)
    lst = wb.create_sheet("Lst")
    for r in range(1, 11):
        lst.cell(row=r, column=2, value="k%d" % (r * 5 - 2))
    col = "Data!$%s$1:$%s$" + str(ROWS)
    key, amount, qty, date, other, code, note = (col % (c, c) for c in "ABCGIJK")
    for r in range(1, PER_SHAPE + 1):
        forms = {
            "A": "=SUMPRODUCT((MONTH(%s)=MOD(ROW()-1,12)+1)*%s)" % (date, amount),
            "B": '=SUMPRODUCT(ISNUMBER(SEARCH("x"&MOD(ROW(),10),%s))*%s)' % (note, amount),
            "C": '=SUMPRODUCT((TEXT(%s,"0")=""&MOD(ROW(),13))*%s)' % (qty, amount),
            "D": "=SUMPRODUCT(--(ABS(%s-%s)<MOD(ROW(),20)+1))" % (amount, other),
            "E": '=SUMPRODUCT((%s=Keys!$A%d&"x")*%s)' % (code, r, amount),
            "G": "=SUMPRODUCT((LEN(%s)=MOD(ROW(),9)+12)*%s)" % (note, amount),
            "H": '=SUMPRODUCT(COUNTIFS(%s,{"k1","k7","k13","k40"},%s,">"&MOD(ROW(),13)))' % (key, qty),
            "I": '=SUMPRODUCT((Data!$A:$A="k"&MOD(ROW(),50))*Data!$B:$B)',
            "J": '=SUMPRODUCT(COUNTIFS(Data!$A:$A,{"k1","k7","k13","k40"},Data!$C:$C,">"&MOD(ROW(),13)))',
            "K": '=SUMPRODUCT(SUMIF(%s,"k"&(MOD(ROW(),47)+{1,2,3,4}),%s))' % (key, amount),
            "S": '=SUMPRODUCT(ISNUMBER(SEARCH("x"&MOD(ROW(),10),Data!K1:K%d))*Data!B1:B%d)' % (ROWS, ROWS),
            "T": "=SUMPRODUCT(ISNUMBER(SEARCH(Keys!B%d,Data!K1:K%d))*Data!B1:B%d)" % (r, ROWS, ROWS),
            "U": "=SUMPRODUCT(--EXACT(Data!J1:J%d,Keys!C%d))" % (ROWS, r),
            "V": '=SUMPRODUCT(LEN(SUBSTITUTE(Data!K1:K%d,"x"&MOD(ROW(),10),"")))' % ROWS,
            "W": '=SUMPRODUCT(--(MID(Data!K1:K%d,MOD(ROW(),3)+5,2)="x"&MOD(ROW(),10)))' % ROWS,
            "X": '=SUMPRODUCT(--(RIGHT(Data!J1:J%d,2)=MOD(ROW(),10)&"x"))' % ROWS,
            "Y": "=SUMPRODUCT(VALUE(Data!L1:L%d)*(Data!C1:C%d=MOD(ROW(),13)+1))" % (ROWS, ROWS),
            "Z": "=SUMPRODUCT(ISNUMBER(MATCH(Data!A1:A%d,Lst!B1:B10,0))*(Data!C1:C%d=MOD(ROW(),13)+1))" % (ROWS, ROWS),
        }
        for i, shape in enumerate(SHAPES):
            if (only is not None and shape != only) or r > COUNT.get(shape, PER_SHAPE):
                continue
            cell = "%s%d" % (shape, r)
            if shape == "F":
                calc[cell] = '=SUM(IF(%s="k"&MOD(ROW(),50),%s*%s,0))' % (key, amount, qty)
                calc.formula_attributes[cell] = {"t": "array", "ref": cell}
            else:
                calc[cell] = forms[shape]
    wb.save(path)


if __name__ == "__main__":
    main()
