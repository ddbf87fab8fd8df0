# Reads the workbook stream of an .xls with python3-olefile and prints the Excel tables its sheets' records
# hold, decoded from the layout the binary format documents (FEATHEADR11, FEAT11/FEATURE12 with their
# TableFeatureType and column items, LIST12), one line per record or column:
#   <sheet from 0> header isf=<n> next=<idListNext>
#   <sheet> table <FEAT11|FEAT12> id=<n> ref=<A1 range> refs=<A1 ranges> name=<name> header=<0|1>
#       totals=<0|1> autofilter=<0|1> shown=<0|1> insertrow=<0|1> published=<0|1> source=<n> columns=<n>
#   <sheet> column id=<n> name=<name> caption=<name> function=<ilta> label=<text or -> [formats=<totals>,<data>]
#       [filter=<criteria>] [hidden-button] [formula=<tokens>] [total=<tokens>]
#   <sheet> parts id=<n> formats=<header>,<data>,<totals>,<border>,<header border>,<totals border>
#       styles=<header>,<data>,<totals>
# the formats by the size of their differential format in bytes (a column's only where it has one), the
# styles by their index (-1 for none); a calculated column formula (Feat11Fmla) and a totals formula
# (Feat11TotalFmla) by the hexadecimal bytes of their tokens (rgce), whose length must fill the formula's; the
# criteria of a column's filter (its AUTOFILTER block) as autofilter() below prints them.
#   <sheet> style id=<n> name=<name> flags=<first,last,rows,columns>
#   <sheet> sort id=<idParent> kind=<sfp> ref=<A1 range> case=<0|1> columns=<0|1>[ continued=<n>] then per
#       condition " by=<A1 range>[ desc][ list=<custom list>][ on=<sortOn>]" (a SORTDATA record, with the
#       data of the n ContinueFrt12 records after it, each after its 12-byte header, behind its own)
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


SIGNS = {1: "<", 2: "=", 3: "<=", 4: ">", 5: "<>", 6: ">="}


def autofilter(block):
    """The criteria of an AUTOFILTER block: "<and|or>:<criterion>;<criterion>", each criterion the comparison
    and a number, a quoted text, "blank" or "nonblank"; "top" for a top ten."""
    c = Cursor(block)
    _entry, flags = c.take("HH")
    if flags & 0x10:
        return "top"
    dopers = [c.take("BB8s") for _ in range(2)]
    criteria = []
    for vt, sign, value in dopers:
        if vt == 0:
            continue
        if vt == 4:
            criteria.append("%s%r" % (SIGNS.get(sign, "?"), struct.unpack("<d", value)[0]))
        elif vt == 6:
            high = c.take("B")
            cch = value[4]
            text = (block[c.at:c.at + 2 * cch].decode("utf-16-le") if high & 1
                    else block[c.at:c.at + cch].decode("latin-1"))
            c.at += cch * (2 if high & 1 else 1)
            criteria.append("%s'%s'" % (SIGNS.get(sign, "?"), text))
        elif vt == 0x0C:
            criteria.append("blank")
        elif vt == 0x0E:
            criteria.append("nonblank")
        else:
            criteria.append("vt%d" % vt)
    return "%s:%s%s" % ("or" if flags & 3 else "and", ";".join(criteria), "(left=%d)" % c.left() if c.left() else "")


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
    # The SharePoint list's name and the entry id, when the flags say they follow.
    if flags & 1 << 14:
        c.text()
    if flags & 1 << 20:
        c.text()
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
        formulas = ""
        if cflags & 1:
            size = c.take("I")
            c.at += 2
            # An empty block: a button that filters nothing.
            formulas += " filter=" + (autofilter(body[c.at:c.at + size]) if size else "-")
            c.at += size
        if cflags & 2:
            formulas += " hidden-button"
        if cflags & 8:
            size = c.take("H")
            cce = c.take("H")
            formulas += " formula=" + c.data[c.at:c.at + cce].hex() + ("" if cce + 2 == size else "(size-mismatch)")
            c.at += size - 2
        if cflags & 0x80:
            cce = c.take("H")
            formulas += " total=" + c.data[c.at:c.at + cce].hex()
            c.at += cce
        label = c.text() if cflags & 0x400 else "-"
        if not hdr:
            size = c.take("I")
            c.at += size
            if cflags & 0x200:
                c.text()
        columns.append("%d column id=%d name=%s caption=%s function=%d label=%s" % (
            sheet, fid, fname, caption, ilta, label) + (" formats=%d,%d" % (cb_agg, cb_ins) if cb_agg or cb_ins else "")
            + formulas)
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


def sortdata(sheet, body, continues):
    c = Cursor(body + b"".join(part[12:] for part in continues))
    c.at = 12
    flags = c.take("H")
    r1, r2, c1, c2 = c.take("IIII")
    count, idl = c.take("II")
    line = "%d sort id=%d kind=%d ref=%s case=%d columns=%d" % (sheet, idl, flags >> 3 & 7, a1(r1, r2, c1, c2),
                                                              flags >> 1 & 1, flags & 1)
    if continues:
        line += " continued=%d" % len(continues)
    for _ in range(count):
        cflags = c.take("H")
        r1, r2, c1, c2 = c.take("IIII")
        on = cflags >> 1 & 0xF
        if on:
            line += " by=%s on=%d" % (a1(r1, r2, c1, c2), on)
            c.at = len(body)
            break
        c.at += 8  # the condition's data, none for a sort by value
        cch = c.take("i")
        custom = ""
        if cch > 0:
            custom = " list=" + (c.data[c.at + 1:c.at + 1 + 2 * cch].decode("utf-16-le") if c.data[c.at] & 1
                                 else c.data[c.at + 1:c.at + 1 + cch].decode("latin-1"))
            c.at += 1 + cch * (2 if c.data[c.at] & 1 else 1)
        line += " by=%s%s%s" % (a1(r1, r2, c1, c2), " desc" if cflags & 1 else "", custom)
    print(line + (" left=%d" % c.left() if c.left() else ""))


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    data = xls_workbook_stream(sys.argv[1])
    sheet = -1
    records = list(biff_records(data))
    for at, (rid, body) in enumerate(records):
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
        elif rid == 0x0895:
            continues = []
            for next_rid, next_body in records[at + 1:]:
                if next_rid != 0x087F:
                    break
                continues.append(next_body)
            sortdata(sheet, body, continues)


if __name__ == "__main__":
    main()
