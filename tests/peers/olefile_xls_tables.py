# Reads the workbook stream of an .xls with python3-olefile and prints the Excel tables its sheets' records
# hold, decoded from the layout the binary format documents (FEATHEADR11, FEAT11/FEATURE12 with their
# TableFeatureType and column items, LIST12), one line per record or column:
#   <sheet from 0> header isf=<n> next=<idListNext>
#   <sheet> table <FEAT11|FEAT12> id=<n> ref=<A1 range> refs=<A1 ranges> name=<name> header=<0|1>
#       totals=<0|1> autofilter=<0|1> shown=<0|1> insertrow=<0|1> published=<0|1> source=<n> columns=<n>
#   <sheet> column id=<n> name=<name> caption=<name> function=<ilta> label=<text or -> [formats=<totals>,<data>]
#   <sheet> parts id=<n> formats=<header>,<data>,<totals>,<border>,<header border>,<totals border>
#       styles=<header>,<data>,<totals>
# the formats by the size of their differential format in bytes (a column's only where it has one), the
# styles by their index (-1 for none).
#   <sheet> style id=<n> name=<name> flags=<first,last,rows,columns>
#   <sheet> display id=<n> name=<name> comment=<text>
# A record whose data does not end where its parts do adds "left=<bytes>" to its line; a size field that
# disagrees with the data adds "size-mismatch".
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, column_name, xls_workbook_stream  # noqa: E402


class Cursor:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def text(self):
        count, flags = self.take("HB")
        if flags & 1:
            value = self.data[self.at:self.at + 2 * count].decode("utf-16-le")
            self.at += 2 * count
        else:
            value = self.data[self.at:self.at + count].decode("latin-1")
            self.at += count
        return value

    def left(self):
        return len(self.data) - self.at


def a1(r1, r2, c1, c2):
    return "%s%d:%s%d" % (column_name(c1), r1 + 1, column_name(c2), r2 + 1)


def feature(sheet, rid, body):
    c = Cursor(body)
    _rt, _grbit, r1, r2, c1, c2 = c.take("HHHHHH")
    isf, _r1, _r2, cref, cb, _r3 = c.take("HBIHIH")
    refs = [a1(*c.take("HHHH")) for _ in range(cref)]
    start = c.at
    lt, idl, hdr, tot, _next, fixed, _build, _unused, flags = c.take("IIIIIIHHI")
    c.at += fixed - 32
    name = c.text()
    count = c.take("H")
    extra = []
    if isf != 5:
        extra.append("isf=%d" % isf)
    line = ("%d table %s id=%d ref=%s refs=%s name=%s header=%d totals=%d autofilter=%d shown=%d insertrow=%d "
            "published=%d source=%d columns=%d" % (
                sheet, "FEAT11" if rid == 0x0872 else "FEAT12", idl, a1(r1, r2, c1, c2), ",".join(refs), name, hdr,
                tot, flags >> 1 & 1, flags >> 6 & 1, flags >> 3 & 1, flags >> 24 & 1, lt, count))
    columns = []
    for _ in range(count):
        fid, _lfdt, _lfxidt, ilta, cb_agg, _istn, cflags, cb_ins, _istn_ins = c.take("IIIIIIIII")
        fname = c.text()
        caption = c.text()
        c.at += cb_agg + cb_ins
        if cflags & 1:
            size = c.take("I")
            c.at += 2 + size
        if cflags & 8:
            size = c.take("H")
            c.at += size
        if cflags & 0x80:
            size = c.take("H")
            c.at += size
        label = c.text() if cflags & 0x400 else "-"
        if not hdr:
            size = c.take("I")
            c.at += size
            if cflags & 0x200:
                c.text()
        columns.append("%d column id=%d name=%s caption=%s function=%d label=%s" % (
            sheet, fid, fname, caption, ilta, label) + (" formats=%d,%d" % (cb_agg, cb_ins) if cb_agg or cb_ins else ""))
    if cb and cb != len(body) - start:
        extra.append("size-mismatch")
    if c.left():
        extra.append("left=%d" % c.left())
    print(" ".join([line] + extra))
    for column in columns:
        print(column)


def list12(sheet, body):
    c = Cursor(body)
    c.at = 12
    lsd, idl = c.take("HI")
    if lsd == 1:
        flags = c.take("H")
        name = c.text()
        line = "%d style id=%d name=%s flags=%d,%d,%d,%d" % (
            sheet, idl, name, flags & 1, flags >> 1 & 1, flags >> 2 & 1, flags >> 3 & 1)
    elif lsd == 2:
        name = c.text()
        comment = c.text()
        line = "%d display id=%d name=%s comment=%s" % (sheet, idl, name, comment)
    elif lsd == 0:
        sizes, styles = [], []
        for i in range(6):
            sizes.append(c.take("i"))
            if i < 3:
                styles.append(c.take("i"))
        c.at += sum(sizes)
        for style in styles:
            if style != -1:
                c.text()
        line = "%d parts id=%d formats=%s styles=%s" % (sheet, idl, ",".join(map(str, sizes)),
                                                        ",".join(map(str, styles)))
    else:
        line = "%d list12 kind=%d id=%d" % (sheet, lsd, idl)
        c.at = len(body)
    print(line + (" left=%d" % c.left() if c.left() else ""))


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    data = xls_workbook_stream(sys.argv[1])
    sheet = -1
    for rid, body in biff_records(data):
        if rid == 0x0809:
            kind = struct.unpack_from("<H", body, 2)[0]
            if kind != 0x0005:
                sheet += 1
        elif rid == 0x0871:
            c = Cursor(body)
            c.at = 12
            isf, _r1, _r2, _r3, nxt, _r4 = c.take("HBIIIH")
            print("%d header isf=%d next=%d%s" % (sheet, isf, nxt, " left=%d" % c.left() if c.left() else ""))
        elif rid in (0x0872, 0x0878):
            feature(sheet, rid, body)
        elif rid == 0x0877:
            list12(sheet, body)


if __name__ == "__main__":
    main()
