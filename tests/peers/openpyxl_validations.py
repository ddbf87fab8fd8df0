# Reads an xlsx package with openpyxl and prints every data validation of
# every sheet, one line each, fields separated by "|": sheet, cells, type,
# operator, formula1, formula2, allowBlank, showDropDown, showInputMessage,
# showErrorMessage, errorStyle, errorTitle, error, promptTitle, prompt.
# Rules are sorted by their cells so the order of writing does not count,
# and an attribute left out prints as its schema default, so a file that
# writes defaults out compares equal to one that leaves them out.
import io
import sys
import warnings
import openpyxl

warnings.simplefilter("ignore")
with open(sys.argv[1], "rb") as f:
    book = openpyxl.load_workbook(io.BytesIO(f.read()))
for sheet in book.worksheets:
    lines = []
    for dv in sheet.data_validations.dataValidation:
        lines.append("|".join(str(x) for x in (
            sheet.title, " ".join(sorted(str(r) for r in dv.sqref.ranges)), dv.type or "none", dv.operator or "between",
            dv.formula1, dv.formula2, bool(dv.allow_blank), bool(dv.showDropDown), bool(dv.showInputMessage),
            bool(dv.showErrorMessage), dv.errorStyle or "stop",
            dv.errorTitle, dv.error, dv.promptTitle, dv.prompt)))
    for line in sorted(lines):
        print(line)
