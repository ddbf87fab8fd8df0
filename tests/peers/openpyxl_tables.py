# Reads an xlsx package with openpyxl and prints one line per Excel table,
# tab-separated: sheet, name, displayName, ref, headerRowCount,
# totalsRowCount, autofilter ref (or -), style name (or -) and its four show
# flags, then "name|totalsRowFunction|totalsRowLabel" per column (None as the
# empty text). tests/fixtures/make_xlsx_tables_peers.py records the same
# lines for the fixtures.
import io
import sys
import openpyxl


def text(value):
    return "" if value is None else str(value)


def tables(path):
    """Every (worksheet, table) of the file, the tables of a sheet by name."""
    with open(path, "rb") as f:
        book = openpyxl.load_workbook(io.BytesIO(f.read()))
    for ws in book.worksheets:
        for name in sorted(ws.tables.keys()):
            yield ws, ws.tables[name]


def describe(path):
    """The lines of every table of the file."""
    lines = []
    for ws, t in tables(path):
        style = t.tableStyleInfo
        fields = [ws.title, text(t.name), text(t.displayName), t.ref, text(t.headerRowCount),
                  text(t.totalsRowCount), t.autoFilter.ref if t.autoFilter is not None else "-"]
        if style is None:
            fields += ["-", "", "", "", ""]
        else:
            fields += [text(style.name)] + ["1" if v else "0" for v in (
                style.showFirstColumn, style.showLastColumn, style.showRowStripes, style.showColumnStripes)]
        for c in t.tableColumns:
            fields.append("%s|%s|%s" % (text(c.name), text(c.totalsRowFunction), text(c.totalsRowLabel)))
        lines.append("\t".join(fields))
    return lines


if __name__ == "__main__":
    for line in describe(sys.argv[1]):
        print(line)
