# Reads an .xls with xlrd and prints each defined name as xlrd evaluates its
# formula: the name, its scope (-1 for the workbook), the kind of the result
# (xlrd's operand kinds: oREF areas, oERR errors, oUNK what it cannot
# evaluate) and the areas it covers as sheet, first row, last row, first
# column, last column (0-based, last ones inclusive).
import sys
import xlrd

book = xlrd.open_workbook(sys.argv[1])
kinds = {xlrd.oREF: "ref", xlrd.oREL: "rel", xlrd.oERR: "err", xlrd.oUNK: "unk", xlrd.oNUM: "num",
         xlrd.oSTRG: "str", xlrd.oBOOL: "bool"}
for name in book.name_obj_list:
    result = name.result
    kind = kinds.get(result.kind, str(result.kind)) if result is not None else "none"
    areas = []
    if result is not None and result.kind in (xlrd.oREF, xlrd.oREL) and result.value:
        for ref in result.value:
            areas.append("%d:%d:%d:%d:%d" % (ref.shtxlo, ref.rowxlo, ref.rowxhi - 1, ref.colxlo, ref.colxhi - 1))
    print("name", name.name, name.scope, kind, " ".join(areas))
