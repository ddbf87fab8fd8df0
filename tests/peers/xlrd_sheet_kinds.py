# Opens an .xls file with xlrd and prints the sheets it lists: "sheet <name>"
# for each worksheet it reads, and "other <name> <kind>" for each sheet the
# file lists as another kind (xlrd notes those and reads them no further;
# the kind as xlrd names it: "Macro sheet", "Chart", ...).
import io
import re
import sys

import xlrd

log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], logfile=log, verbosity=1)
for sheet in book.sheets():
    print("sheet", sheet.name)
for match in re.finditer(r"Ignoring non-worksheet data named '(.*)' \(type 0x[0-9a-f]+ = (.*)\)", log.getvalue()):
    print("other", match.group(1), match.group(2))
