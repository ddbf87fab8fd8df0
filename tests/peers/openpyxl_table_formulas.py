# Reads an xlsx package with openpyxl and prints, for every Excel table, one
# line with its sheet, name and ref, then one line per column:
# "  name|calculatedColumnFormula|array|totalsRowFunction|totalsRowFormula"
# (None as the empty text, array as 1 or 0). The formulas are the texts of
# the table part as written. tests/fixtures/make_xlsx_table_formulas.py
# records the same lines for the fixtures.
import sys

from openpyxl_tables import tables, text


def formula(f):
    if f is None:
        return "", "0"
    return text(f.attr_text), "1" if f.array else "0"


def describe(path):
    """The lines of every table of the file."""
    lines = []
    for ws, t in tables(path):
        lines.append("%s|%s|%s" % (ws.title, text(t.displayName), t.ref))
        for c in t.tableColumns:
            calc, array = formula(c.calculatedColumnFormula)
            totals, _ = formula(c.totalsRowFormula)
            lines.append("  %s|%s|%s|%s|%s" % (text(c.name), calc, array, text(c.totalsRowFunction), totals))
    return lines


if __name__ == "__main__":
    for line in describe(sys.argv[1]):
        print(line)
