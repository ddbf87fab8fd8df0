# What independent readers find of the drawing objects of an .xls file.
# Usage: xls_objects.py <file.xls> [lo] [gnumeric]
#
# Always (python3-xlrd and python3-olefile):
#   note <sheet> <row> <col> <author> <text>      every cell note xlrd reads (cell_note_map); texts as UTF-16LE hex
#   records <sheet> <largest data size of a drawing, OBJ, TXO or CONTINUE record>   (the bytes there, for a cut one)
#   clients <sheet> <OBJ count> <TXO count> <misplaced>
#       an OBJ must follow drawing bytes that end with a client-data atom (0xF011), a TXO
#       drawing bytes that end with a client-text-box atom (0xF00D); the others are misplaced
#   drawing <sheet> <FNV-1a 64 of the sheet's drawing, OBJ, TXO and CONTINUE record bytes>
#   anchor <sheet> <placement flags> <col1> <row1> <col2> <row2>   every client anchor, in drawing order
#   cut <offset> <bytes there>   the stream ends inside the record at that offset (in its data, or in a header
#                                that is no zero padding); the walk reads the bytes there
# With "lo": LibreOffice converts the file to xlsx; from that package
#   lo-image <sheet> <from col> <from row> <to col> <to row>  every picture's anchor (python3-openpyxl)
#   lo-anchor <sheet> <kind> <from col> <from row> <to col> <to row>  every anchor of the drawing parts
#                                                                  (kind: twoCell, oneCell, absolute)
#   lo-note <sheet> <col> <row>                  every cell comment
#   lo-cf <sheet> <range> <rule count>           every conditional-format range with its number of rules
#   lo-series <chart part> <formula>             every cell range a chart's series read (categories, values, names)
# With "gnumeric": ssconvert writes the file as .gnumeric; for every sheet object
#   gn-object <sheet> <element> <anchor mode> <left offset in points> <label> <linked cell> <input range>
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

import xlrd

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, xls_workbook_stream  # noqa: E402


def hexs(text):
    return text.encode("utf-16-le").hex()


def fnv64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def xlrd_notes(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    for s in range(book.nsheets):
        sheet = book.sheet_by_index(s)
        for (row, col), note in sorted(sheet.cell_note_map.items()):
            print("note", s, row, col, hexs(note.author) or "-", hexs(note.text) or "-")


def last_atom(drawing):
    """The type of the atom that ends exactly at the end of the drawing bytes, else None."""
    p, last = 0, None
    while p + 8 <= len(drawing):
        ver, kind, size = struct.unpack_from("<HHI", drawing, p)
        if ver & 0xF == 0xF:
            p += 8
            last = None
            continue
        if p + 8 + size > len(drawing):
            return None
        p += 8 + size
        last = kind
    return last if p == len(drawing) else None


def anchors_of(drawing, st):
    """Collects the client anchors (0xF010, 18 bytes) whose bytes are complete, walking the records from
    where the last walk stopped."""
    p = st["at"]
    while p + 8 <= len(drawing):
        ver, kind, size = struct.unpack_from("<HHI", drawing, p)
        if ver & 0xF == 0xF:
            p += 8
            continue
        if p + 8 + size > len(drawing):
            break
        if kind == 0xF010 and size >= 18:
            st["anchors"].append(struct.unpack_from("<9H", drawing, p + 8))
        p += 8 + size
    st["at"] = p


def record_walk(path):
    data = xls_workbook_stream(path)
    p = 0
    sheet = -1
    level = 0
    stats = {}
    drawing = b""
    after = None      # the client record whose CONTINUE records may follow
    text_left = 0     # TXO text characters still to come in CONTINUE records
    runs_left = 0     # TXO run bytes still to come
    for rid, body in biff_records(data):
        n = len(body)
        if p + 4 + struct.unpack_from("<H", data, p + 2)[0] > len(data):
            print("cut", p, len(data) - p)
        p += 4 + n
        if rid == 0x0809:
            level += 1
            if level == 1:
                sheet += 1
                drawing = b""
                for st in stats.values():
                    st["at"] = st.get("at", 0)
        if sheet < 1 or level != 1:
            if rid == 0x000A:
                level -= 1
            continue
        s = sheet - 1
        st = stats.setdefault(s, {"max": 0, "obj": 0, "txo": 0, "bad": 0, "bytes": b"", "anchors": [], "at": 0})
        if rid in (0x00EC, 0x005D, 0x01B6, 0x003C, 0x007F):
            st["max"] = max(st["max"], n)
            st["bytes"] += data[p - n - 4:p]
        if rid == 0x00EC:
            drawing += body
            after = None
            anchors_of(drawing, st)
        elif rid == 0x005D or rid == 0x01B6:
            want = 0xF011 if rid == 0x005D else 0xF00D
            st["obj" if rid == 0x005D else "txo"] += 1
            if last_atom(drawing) != want:
                st["bad"] += 1
            after = rid
            if rid == 0x01B6 and len(body) >= 14:
                text_left, runs_left = struct.unpack_from("<H", body, 10)[0], struct.unpack_from("<H", body, 12)[0]
            else:
                text_left = runs_left = 0
        elif rid == 0x003C and after is not None:
            if text_left > 0:
                width = 2 if body[:1] == b"\x01" else 1
                text_left -= (len(body) - 1) // width
            elif runs_left > 0:
                runs_left -= len(body)
            else:
                drawing += body
                anchors_of(drawing, st)
        elif rid != 0x003C:
            after = None
        if rid == 0x000A:
            level -= 1
    if any(data[p:]):
        print("cut", p, len(data) - p)
    for s in sorted(stats):
        st = stats[s]
        if not st["bytes"]:
            continue
        for flags, col1, _, row1, _, col2, _, row2, _ in st["anchors"]:
            print("anchor", s, flags & 3, col1, row1, col2, row2)
        print("records", s, st["max"])
        print("clients", s, st["obj"], st["txo"], st["bad"])
        print("drawing", s, fnv64(st["bytes"]))


def convert(tool_args, out_dir):
    subprocess.run(tool_args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=out_dir)


def libreoffice(path):
    import openpyxl
    work = tempfile.mkdtemp(prefix="xls_objects_")
    profile = tempfile.mkdtemp(prefix="lo_profile_")
    try:
        src = os.path.join(work, "in.xls")
        shutil.copy(path, src)
        convert(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xlsx",
                 "--outdir", work, src], work)
        xlsx = os.path.join(work, "in.xlsx")
        book = openpyxl.load_workbook(xlsx)
        for s, ws in enumerate(book.worksheets):
            for image in ws._images:
                a = image.anchor
                if hasattr(a, "_from") and hasattr(a, "to") and a.to is not None:
                    print("lo-image", s, a._from.col, a._from.row, a.to.col, a.to.row)
                elif hasattr(a, "_from"):
                    print("lo-image", s, a._from.col, a._from.row, "-", "-")
            for row in ws.iter_rows():
                for c in row:
                    if c.comment is not None:
                        print("lo-note", s, c.column - 1, c.row - 1)
            for cf in ws.conditional_formatting:
                print("lo-cf", s, str(cf.sqref).replace(" ", ","), len(cf.rules))
        with zipfile.ZipFile(xlsx) as z:
            rels = {}
            for name in z.namelist():
                m = re.match(r"xl/worksheets/_rels/sheet(\d+)\.xml\.rels$", name)
                if m:
                    for target in re.findall(r'Target="\.\./drawings/(drawing\d+\.xml)"', z.read(name).decode()):
                        rels["xl/drawings/" + target] = int(m.group(1)) - 1
            for part, s in sorted(rels.items()):
                text = z.read(part).decode()
                for kind, body in re.findall(r"<xdr:(twoCellAnchor|oneCellAnchor|absoluteAnchor)\b[^>]*>(.*?)</xdr:\1>",
                                             text, re.S):
                    def corner(tag):
                        m = re.search(r"<xdr:%s>\s*<xdr:col>(\d+)</xdr:col>.*?<xdr:row>(\d+)</xdr:row>" % tag, body,
                                      re.S)
                        return (m.group(1), m.group(2)) if m else ("-", "-")
                    f, t = corner("from"), corner("to")
                    print("lo-anchor", s, kind, f[0], f[1], t[0], t[1])
            for name in sorted(n for n in z.namelist() if re.match(r"xl/charts/chart\d+\.xml$", n)):
                for formula in re.findall(r"<c:f>([^<]*)</c:f>", z.read(name).decode()):
                    print("lo-series", name.rsplit("/", 1)[1], formula)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


def gnumeric(path):
    work = tempfile.mkdtemp(prefix="xls_objects_gn_")
    try:
        out = os.path.join(work, "out.gnumeric")
        convert(["ssconvert", path, out], work)
        with open(out, "rb") as f:
            raw = f.read()
        try:
            raw = gzip.decompress(raw)
        except OSError:
            pass
        text = raw.decode("utf-8")
        sheets = re.findall(r"<gnm:Sheet\b.*?</gnm:Sheet>", text, re.S)
        for s, sheet in enumerate(sheets):
            for kind, attrs in re.findall(r"<gnm:(SheetObject\w*|SheetWidget\w*|GnmGraph)\b([^>]*?)/?>", sheet):
                mode = re.search(r'AnchorMode="([^"]*)"', attrs)
                offset = re.search(r'ObjectOffset="([^"]*)"', attrs)
                label = re.search(r'Label="([^"]*)"', attrs)
                link = re.search(r'(?:Expr|Input|Output)="([^"]*)"', attrs)
                content = re.search(r'Content="([^"]*)"', attrs)
                print("gn-object", s, kind, mode.group(1) if mode else "-",
                      (offset.group(1).split()[0] if offset else "-"),
                      hexs(label.group(1)) if label and label.group(1) else "-", link.group(1) if link else "-",
                      content.group(1) if content else "-")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    path = os.path.abspath(sys.argv[1])
    xlrd_notes(path)
    record_walk(path)
    if "lo" in sys.argv[2:]:
        libreoffice(path)
    if "gnumeric" in sys.argv[2:]:
        gnumeric(path)


main()
