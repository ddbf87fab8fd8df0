# Compares the colours LibreOffice shows for .xls workbooks with those it shows for the library's copies.
#
#   /usr/bin/python3 sweep_colours.py --driver build/asan/tests/xlsx_resave --out /tmp/colours \
#       [--jobs 4] [--details diffs.txt] [--corpus ROOT] [--make] FILE_OR_FOLDER...
#
# Each .xls is saved by the workbook object (xlsx_resave --workbook) as .xlsx and as .xls; LibreOffice
# headless converts the original and both copies to flat ODS, and each copy's sheets are compared with the
# original's over the .xls grid (256 columns by 65,536 rows), cell by cell:
#   fill    the background LibreOffice draws (no fill reads as the white it shows);
#   font    the font colour of a cell that shows something (automatic reads as black);
#   border  each side's line and the diagonals (none, or the line's kind and colour; not its width);
# a merged cell's covered cells count as the merge. Beside the cells:
#   runs    the colour of each run of a cell whose text has runs of its own (counted by cell);
#   rules   the fill, font and border colours of each conditional-format rule of a range (a colour
#           scale's and a data bar's colours too), not what it tests; a range whose rules are the same
#           but in another order counts under order.
# --corpus ROOT adds the .xls files of ROOT/tests/corpus that hold a PALETTE record and those of
# ROOT/tests/corpus and ROOT/tests/fixtures that LibreOffice wrote (WRITEACCESS "Calc"). --make first
# writes teacher-like books with xlsxwriter (fills and font colours outside the default palette, coloured
# borders, rules with fills, rich text with coloured runs), has LibreOffice save them as .xls into
# OUT/made, and sweeps those too.
# The table goes to standard output: per file and road the cells whose fill, font or border colour
# differs, the rules and the rich-text cells that differ, or why the copy could not be compared;
# --details writes up to --limit differences per file and road, one a line (--details - to standard
# output). Exit status 0 (the sweep is a measure), 2 on bad arguments.
import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records, column_name, xls_workbook_stream  # noqa: E402

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "calcext": "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0",
}
XLS_ROWS, XLS_COLS = 65536, 256
SIDES = ("left", "right", "top", "bottom")
DIAGONALS = ("diagonal-bl-tr", "diagonal-tl-br")
KINDS = ("fill", "font", "border")


def q(name):
    prefix, local = name.split(":")
    return "{%s}%s" % (NS[prefix], local)


GROUPS = ("table:table-row-group", "table:table-header-rows", "table:table-rows", "table:table-column-group",
          "table:table-header-columns", "table:table-columns")


def table_children(table, tag):
    """The rows (columns) of a table in order, through their groups, not those of tables inside its cells
    (a chart's own data)."""
    for el in table:
        if el.tag == q(tag):
            yield el
        elif el.tag in map(q, GROUPS):
            yield from table_children(el, tag)


# ------------------------------------------------------------------------------------------- styles

def line_of(value):
    """A border's value as LibreOffice shows it: None, or (kind, colour) of "0.74pt solid #000000"."""
    if value is None:
        return None
    words = value.split()
    if not words or words[0] in ("none", "hidden") or (len(words) > 1 and words[1] in ("none", "hidden")):
        return None
    colour = next((w.lower() for w in words if w.startswith("#")), "#000000")
    kind = next((w for w in words if not w.startswith("#") and not w[0].isdigit()), "solid")
    return kind, colour


class Styles:
    """The cell and text styles of a flat ODS document, resolved through their parents."""

    def __init__(self, root):
        self.styles = {}
        self.by_display = {}
        self.default = None
        for holder in ("office:styles", "office:automatic-styles"):
            for part in root.iter(q(holder)):
                for el in part:
                    if el.tag == q("style:default-style") and el.get(q("style:family")) == "table-cell":
                        self.default = el
                    elif el.tag == q("style:style"):
                        name = el.get(q("style:name"))
                        self.styles[name] = el
                        shown = el.get(q("style:display-name"))
                        if shown:
                            self.by_display.setdefault(shown, name)
        self.cell_cache = {}

    def find(self, name):
        if name in self.styles:
            return self.styles[name]
        return self.styles.get(self.by_display.get(name))

    def chain(self, name, with_default=True):
        seen = []
        el = self.find(name) if name else None
        while el is not None and el not in seen and len(seen) < 20:
            if not with_default and el.get(q("style:name")) == "Default":
                break
            seen.append(el)
            parent = el.get(q("style:parent-style-name"))
            el = self.find(parent) if parent else None
        if with_default and self.default is not None:
            seen.append(self.default)
        return seen

    @staticmethod
    def first(chain, child, attribute):
        for el in chain:
            props = el.find(q(child))
            if props is not None and props.get(q(attribute)) is not None:
                return props.get(q(attribute))
        return None

    @staticmethod
    def font_colour(chain):
        for el in chain:
            props = el.find(q("style:text-properties"))
            if props is None:
                continue
            if props.get(q("style:use-window-font-color")) == "true":
                return "auto"
            if props.get(q("fo:color")) is not None:
                return props.get(q("fo:color")).lower()
        return None

    @staticmethod
    def side(chain, side):
        for el in chain:
            props = el.find(q("style:table-cell-properties"))
            if props is None:
                continue
            for attribute in ("fo:border-" + side, "fo:border"):
                if props.get(q(attribute)) is not None:
                    return line_of(props.get(q(attribute)))
        return None

    def cell(self, name):
        """(fill, font colour, lines of the four sides and the two diagonals) as shown."""
        if name not in self.cell_cache:
            chain = self.chain(name)
            fill = (self.first(chain, "style:table-cell-properties", "fo:background-color") or "transparent").lower()
            font = self.font_colour(chain) or "auto"
            self.cell_cache[name] = (
                "#ffffff" if fill == "transparent" else fill,
                "#000000" if font == "auto" else font,
                tuple(self.side(chain, s) for s in SIDES) +
                tuple(line_of(self.first(chain, "style:table-cell-properties", "style:" + d)) for d in DIAGONALS))
        return self.cell_cache[name]

    def rule(self, name):
        """What a rule's style sets: its fill, font colour and lines (None where it sets nothing)."""
        chain = self.chain(name, with_default=False)
        if not chain:
            return ("no style " + name,)
        fill = self.first(chain, "style:table-cell-properties", "fo:background-color")
        return (fill.lower() if fill else None, self.font_colour(chain),
                tuple(self.side(chain, s) for s in SIDES))

    def text_colour(self, name):
        return self.font_colour(self.chain(name, with_default=False)) if name else None


# ------------------------------------------------------------------------------------------- sheets

COVERED = ("covered",)


def cell_index(ref):
    m = re.fullmatch(r"([A-Z]+)(\d+)", ref)
    if not m:
        return None
    col = 0
    for ch in m.group(1):
        col = col * 26 + ord(ch) - 64
    return int(m.group(2)) - 1, col - 1


def clipped(sheet, part):
    """A range of a rule's target ("Sheet1.A1:Sheet1.B5") clipped to the .xls grid, without its sheet and
    dollars: a copy may run a range at the format's last row on to the package's last row."""
    ends = [e.rsplit(".", 1)[-1].replace("$", "") for e in part.split(":")]
    cells = [cell_index(e) for e in ends]
    if any(c is None for c in cells):
        return ":".join(ends)
    (r1, c1), (r2, c2) = cells[0], cells[-1]
    if r1 >= XLS_ROWS or c1 >= XLS_COLS:
        return None
    r2, c2 = min(r2, XLS_ROWS - 1), min(c2, XLS_COLS - 1)
    first = column_name(c1) + str(r1 + 1)
    last = column_name(c2) + str(r2 + 1)
    return first if first == last else first + ":" + last


class Sheet:
    """One table of the document as runs: rows [(count, [(count, key, shows)])], the rules and the
    rich-text cells."""

    def __init__(self, table, styles):
        self.name = table.get(q("table:name"))
        self.rows = []
        self.rules = {}
        self.runs = {}
        columns = []
        for col in table_children(table, "table:table-column"):
            n = int(col.get(q("table:number-columns-repeated"), "1"))
            columns.append((min(n, XLS_COLS), col.get(q("table:default-cell-style-name"), "Default")))
        self.column_styles = []
        for n, name in columns:
            self.column_styles.extend([name] * n)
            if len(self.column_styles) >= XLS_COLS:
                break
        del self.column_styles[XLS_COLS:]
        self.column_styles += ["Default"] * (XLS_COLS - len(self.column_styles))
        self.styles = styles
        self.empty_row = self.cells_of([], None)
        row_index = 0
        for row in table_children(table, "table:table-row"):
            if row_index >= XLS_ROWS:
                break
            n = min(int(row.get(q("table:number-rows-repeated"), "1")), XLS_ROWS - row_index)
            self.rows.append((n, self.cells_of(row, row.get(q("table:default-cell-style-name")), row_index, n)))
            row_index += n
        for holder in table.iter(q("calcext:conditional-format")):  # only a sheet has rules
            target = " ".join(sorted(filter(None, (clipped(self.name, part) for part in
                                                   holder.get(q("calcext:target-range-address"), "").split()))))
            if not target:
                continue
            rules = self.rules.setdefault(target, [])
            for rule in holder:
                local = rule.tag.split("}")[1]
                # What the rule tests, without the blanks a writer may put in its formula.
                test = re.sub(r"\s+", "", rule.get(q("calcext:value"), "") + rule.get(q("calcext:date"), ""))
                if local in ("condition", "date-is"):
                    rules.append((local, test) + styles.rule(rule.get(q("calcext:apply-style-name"), "")))
                elif local in ("color-scale", "data-bar"):
                    colours = [e.get(q("calcext:color"), "").lower() for e in rule]
                    colours += [(rule.get(q("calcext:" + a)) or "").lower() for a in ("positive-color", "negative-color")]
                    rules.append((local, test) + tuple(c for c in colours if c))
                else:
                    rules.append((local, test))

    def cells_of(self, row, row_style, row_index=0, repeat=1):
        runs = []
        col = 0
        for cell in row:
            if col >= XLS_COLS:
                break
            if cell.tag not in (q("table:table-cell"), q("table:covered-table-cell")):
                continue
            n = min(int(cell.get(q("table:number-columns-repeated"), "1")), XLS_COLS - col)
            shows = cell.get(q("office:value-type")) is not None or cell.find(q("text:p")) is not None
            if cell.tag == q("table:covered-table-cell"):
                runs.append((n, COVERED, False))
            else:
                name = cell.get(q("table:style-name"))
                if name is None and row_style is None:
                    # The column's default style, one run per change of it.
                    for k in range(n):
                        runs.append((1, self.styles.cell(self.column_styles[col + k]), shows))
                else:
                    runs.append((n, self.styles.cell(name or row_style), shows))
                if shows and row_index < XLS_ROWS:
                    colour = self.styles.cell(name or row_style or self.column_styles[col])[1]
                    text_runs = self.text_runs(cell, colour)
                    if text_runs:
                        for r in range(min(repeat, 16)):
                            for k in range(min(n, 16)):
                                self.runs[(row_index + r, col + k)] = text_runs
            col += n
        while col < XLS_COLS:
            name = row_style or self.column_styles[col]
            width = 1
            while col + width < XLS_COLS and (row_style or self.column_styles[col + width]) == name:
                width += 1
            runs.append((width, self.styles.cell(name), False))
            col += width
        return runs

    def text_runs(self, cell, colour):
        """The text of a cell as (text, colour) runs, adjacent runs of one colour joined."""
        runs = []

        def walk(el, current):
            if el.text:
                runs.append([el.text, current])
            for child in el:
                here = current
                if child.tag == q("text:span"):
                    here = self.styles.text_colour(child.get(q("text:style-name"))) or current
                    if here == "auto":
                        here = "#000000"
                walk(child, here)
                if child.tail:
                    runs.append([child.tail, current])

        for i, p in enumerate(cell.findall(q("text:p"))):
            if i:
                runs.append(["\n", colour])
            walk(p, colour)
        joined = []
        for text, c in runs:
            if joined and (joined[-1][1] == c or not text.strip()):
                joined[-1][0] += text
            elif joined and not joined[-1][0].strip():
                joined[-1] = [joined[-1][0] + text, c]
            else:
                joined.append([text, c])
        return tuple(map(tuple, joined)) if len(joined) > 1 else None


def read_document(path):
    root = ET.parse(path).getroot()
    styles = Styles(root)
    sheets = root.find(q("office:body")).find(q("office:spreadsheet"))
    return [Sheet(t, styles) for t in sheets.findall(q("table:table"))]


# -------------------------------------------------------------------------------------- comparison

def compare_cells(a, b, row0, repeat, found, details, where):
    ia = ib = 0
    na = a[0][0] if a else 0
    nb = b[0][0] if b else 0
    col = 0
    while ia < len(a) and ib < len(b):
        width = min(na, nb)
        _, ka, sa = a[ia]
        _, kb, sb = b[ib]
        if ka != kb and not (ka == COVERED and kb == COVERED):
            differs = []
            if ka == COVERED or kb == COVERED:
                differs = ["merge"]
            else:
                if ka[0] != kb[0]:
                    differs.append("fill")
                if ka[1] != kb[1] and (sa or sb):
                    differs.append("font")
                if ka[2] != kb[2]:
                    differs.append("border")
            if differs:
                cells = width * repeat
                found["cells"] += cells
                for kind in differs:
                    found[kind] = found.get(kind, 0) + cells
                if len(details) < where["limit"]:
                    details.append("%s!%s%d (%d cells) %s: %s -> %s" % (
                        where["sheet"], column_name(col), row0 + 1, cells, "+".join(differs),
                        describe(ka), describe(kb)))
        col += width
        na -= width
        nb -= width
        if na == 0:
            ia += 1
            na = a[ia][0] if ia < len(a) else 0
        if nb == 0:
            ib += 1
            nb = b[ib][0] if ib < len(b) else 0


def describe(key):
    if key == COVERED:
        return "covered"
    lines = ",".join("-" if s is None else "%s %s" % s for s in key[2])
    return "fill %s font %s lines %s" % (key[0], key[1], lines)


def compare_sheets(a, b, found, details, limit):
    where = {"sheet": a.name, "limit": limit}
    rows_a = list(a.rows) + [(XLS_ROWS - sum(n for n, _ in a.rows), a.empty_row)]
    rows_b = list(b.rows) + [(XLS_ROWS - sum(n for n, _ in b.rows), b.empty_row)]
    ia = ib = 0
    na, nb = rows_a[0][0], rows_b[0][0]
    row = 0
    while ia < len(rows_a) and ib < len(rows_b) and row < XLS_ROWS:
        if na <= 0:
            ia += 1
            na = rows_a[ia][0] if ia < len(rows_a) else 0
            continue
        if nb <= 0:
            ib += 1
            nb = rows_b[ib][0] if ib < len(rows_b) else 0
            continue
        repeat = min(na, nb)
        compare_cells(rows_a[ia][1], rows_b[ib][1], row, repeat, found, details, where)
        row += repeat
        na -= repeat
        nb -= repeat
    for target, rules in a.rules.items():
        other = list(b.rules.get(target, []))
        if other == rules:
            continue
        # Rules are matched by their colours: a copy may write what a rule tests in other words (a
        # reference to a cell deleted), and a range's rules in another order (which counts only where
        # two rules take one cell).
        mine, theirs = [r[:1] + r[2:] for r in rules], [r[:1] + r[2:] for r in other]
        if mine == theirs:
            continue
        missing = []
        for rule in mine:
            if rule in theirs:
                theirs.remove(rule)
            else:
                missing.append(rule)
        if not missing and not theirs:
            found["order"] += 1
            if len(details) < limit:
                details.append("%s!%s rules in another order: %s -> %s" % (
                    a.name, target, [r[1] for r in rules], [r[1] for r in other]))
            continue
        found["rules"] += max(len(missing), len(theirs))
        if len(details) < limit:
            details.append("%s!%s rules %s -> %s" % (a.name, target, missing, theirs))
    for target in b.rules.keys() - a.rules.keys():
        found["rules"] += len(b.rules[target])
        if len(details) < limit:
            details.append("%s!%s: rules only in the copy: %s" % (a.name, target, b.rules[target]))
    for cell, runs in a.runs.items():
        theirs = b.runs.get(cell)
        if theirs != runs:
            found["runs"] += 1
            if len(details) < limit:
                details.append("%s!%s%d runs: %s -> %s" % (a.name, column_name(cell[1]), cell[0] + 1, runs, theirs))
    for cell in b.runs.keys() - a.runs.keys():
        found["runs"] += 1
        if len(details) < limit:
            details.append("%s!%s%d runs only in the copy: %s" % (a.name, column_name(cell[1]), cell[0] + 1,
                                                                  b.runs[cell]))


def compare_documents(original, copy, limit):
    found = {"cells": 0, "fill": 0, "font": 0, "border": 0, "rules": 0, "order": 0, "runs": 0}
    details = []
    names = {s.name: s for s in copy}
    for i, sheet in enumerate(original):
        other = names.get(sheet.name) or (copy[i] if i < len(copy) else None)
        if other is None:
            details.append("sheet %s missing from the copy" % sheet.name)
            continue
        compare_sheets(sheet, other, found, details, limit)
    return found, details


# ----------------------------------------------------------------------------------------- running

def run_driver(driver, source, target, timeout):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0")
    env.setdefault("TZ", "UTC")
    env.setdefault("LC_ALL", "C.UTF-8")
    try:
        run = subprocess.run([driver, source, target, "--workbook"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, errors="replace", timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return "timed out after %d s" % timeout
    if run.returncode != 0 or not os.path.exists(target):
        text = (run.stderr or run.stdout).strip()
        return "exit %d: %s" % (run.returncode, text.splitlines()[0][:200] if text else "")
    return None


PROFILES = threading.local()


def convert(paths, out, timeout):
    """LibreOffice's flat ODS of each path, into out; one office, in a profile of this thread's own."""
    if not hasattr(PROFILES, "path"):
        PROFILES.path = tempfile.mkdtemp(prefix="lo_colours_")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + PROFILES.path, "--headless", "--convert-to",
                        "fods", "--outdir", out] + paths, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=timeout)
    except subprocess.TimeoutExpired:
        pass


def sweep_one(args, source, index):
    """{road: (found, details) or the reason it could not be compared}."""
    stem = "%04d" % index
    work = os.path.join(args.out, "work", stem)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    original = os.path.join(work, stem + "_original.xls")
    shutil.copyfile(source, original)
    # The copies' names differ before their extensions: each conversion is named by its file's stem.
    roads = {"xls>xlsx": os.path.join(work, stem + "_xlsx_copy.xlsx"),
             "xls>xls": os.path.join(work, stem + "_xls_copy.xls")}
    failures = {}
    for road, target in roads.items():
        failure = run_driver(args.driver, original, target, args.timeout)
        if failure:
            failures[road] = "save failed: " + failure
    convert([original] + [t for r, t in roads.items() if r not in failures], work, args.timeout)
    fods = lambda path: os.path.splitext(path)[0] + ".fods"  # noqa: E731
    result = {}
    if not os.path.exists(fods(original)):
        return {road: "LibreOffice does not read the original" for road in roads}
    base = read_document(fods(original))
    for road, target in roads.items():
        if road in failures:
            result[road] = failures[road]
        elif not os.path.exists(fods(target)):
            result[road] = "LibreOffice does not read the copy"
        else:
            result[road] = compare_documents(base, read_document(fods(target)), args.limit)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return result


def has_palette(path):
    try:
        return any(rid == 0x0092 for rid, _ in biff_records(xls_workbook_stream(path)))
    except Exception:
        return False


def written_by_libreoffice(path):
    try:
        for rid, body in biff_records(xls_workbook_stream(path)):
            if rid == 0x005C:
                return body[3:7] == b"Calc"
    except Exception:
        pass
    return False


def corpus_files(root):
    corpus = glob.glob(os.path.join(root, "tests", "corpus", "**", "*.xls"), recursive=True)
    fixtures = glob.glob(os.path.join(root, "tests", "fixtures", "**", "*.xls"), recursive=True)
    return [p for p in corpus if has_palette(p)] + [p for p in corpus + fixtures if written_by_libreoffice(p)]


def gather(paths):
    files = []
    for p in paths:
        if os.path.isdir(p):
            files += glob.glob(os.path.join(p, "**", "*.xls"), recursive=True)
        elif os.path.isfile(p):
            files.append(p)
    return sorted(set(os.path.abspath(f) for f in files))


# ------------------------------------------------------------------------------------ teacher books

def make_books(out):
    """Teacher-like books with colours of their own, saved as .xls by LibreOffice; the paths made."""
    import xlsxwriter
    os.makedirs(out, exist_ok=True)
    made = []
    shades = ["#2E75B6", "#C55A11", "#70AD47", "#7030A0", "#BF9000", "#1F3864", "#F4B183", "#A9D18E"]
    for n in range(3):
        source = os.path.join(out, "teacher_book_%d.xlsx" % n)
        book = xlsxwriter.Workbook(source)
        ws = book.add_worksheet("Answers")
        for c, title in enumerate(["No", "Student", "Answer", "Score", "Comment"]):
            ws.write(0, c, title, book.add_format({
                "bold": True, "bg_color": shades[(n + c) % 8], "font_color": shades[(n + c + 3) % 8],
                "border": (1, 2, 3)[c % 3], "border_color": shades[(n + 2 * c) % 8]}))
        for r in range(1, 21):
            band = {"bg_color": "#DDEBF7" if n != 1 else "#FCE4D6"} if r % 2 else {}
            line = {"bottom": 7, "bottom_color": shades[(n + r) % 8]}
            ws.write(r, 0, r, book.add_format(dict(band, **line)))
            ws.write(r, 1, "student %d" % r, book.add_format(dict(band, **line)))
            ws.write(r, 2, "answer %d of book %d" % (r, n), book.add_format(dict(band, font_color=shades[(n + r) % 8],
                                                                                  **line)))
            ws.write(r, 3, (r * 7) % 10, book.add_format(dict(band, **line)))
            ws.write(r, 4, "", book.add_format(dict(band, **line)))
        red = book.add_format({"font_color": "#C00000"})
        shade = book.add_format({"font_color": shades[n], "bold": True})
        green = book.add_format({"font_color": "#00B050"})
        ws.write_rich_string(1, 6, red, "red ", "plain ", shade, "shade")
        ws.write_rich_string(2, 6, "black ", green, "green")
        ws.conditional_format("D2:D21", {"type": "cell", "criteria": ">", "value": 7,
                                         "format": book.add_format({"bg_color": "#C6EFCE", "font_color": "#006100"})})
        ws.conditional_format("D2:D21", {"type": "formula", "criteria": "=$D2<3",
                                         "format": book.add_format({"bg_color": shades[n + 4]})})
        book.close()
        made.append(source)
    profile = tempfile.mkdtemp(prefix="lo_colours_make_")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                        "xls:MS Excel 97", "--outdir", out] + made, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600, check=True)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    return [os.path.splitext(p)[0] + ".xls" for p in made]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("--limit", type=int, default=20, help="differences written per file and road")
    parser.add_argument("--details")
    parser.add_argument("--corpus", help="the repository whose corpus and fixtures to sweep")
    parser.add_argument("--make", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the copies and conversions in OUT/work")
    parser.add_argument("inputs", nargs="*")
    args = parser.parse_args()
    args.driver = os.path.abspath(args.driver)
    if not os.access(args.driver, os.X_OK):
        print("no driver at %s (build the xlsx_resave target)" % args.driver, file=sys.stderr)
        return 2
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    inputs = list(args.inputs)
    if args.corpus:
        inputs += corpus_files(args.corpus)
    if args.make:
        inputs += make_books(os.path.join(args.out, "made"))
    files = gather(inputs)
    if not files:
        print("no workbooks", file=sys.stderr)
        return 2
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(sweep_one, args, f, i): f for i, f in enumerate(files)}
        for fut in concurrent.futures.as_completed(futures):
            try:
                results[futures[fut]] = fut.result()
            except Exception as e:
                results[futures[fut]] = {"sweep": "sweep error %s: %s" % (type(e).__name__, e)}
    totals = {}
    columns = ("cells", "fill", "font", "border", "rules", "order", "runs")
    print("%-44s %-9s" % ("file", "road") + "".join(" %6s" % c for c in columns))
    for f in sorted(results):
        for road, outcome in sorted(results[f].items()):
            name = os.path.basename(f)[-44:]
            if isinstance(outcome, str):
                print("%-44s %-9s %s" % (name, road, outcome))
                continue
            found = outcome[0]
            total = totals.setdefault(road, {"files": 0, "differ": 0})
            total["files"] += 1
            if any(found.values()):
                total["differ"] += 1
                print("%-44s %-9s" % (name, road) + "".join(" %6d" % found[c] for c in columns))
            for k, v in found.items():
                total[k] = total.get(k, 0) + v
    for road, total in sorted(totals.items()):
        print("%-44s %-9s" % ("all", road) + "".join(" %6d" % total.get(c, 0) for c in columns) +
              "  (%d of %d files differ)" % (total["differ"], total["files"]))
    if args.details:
        with (open(args.details, "w") if args.details != "-" else sys.stdout) as out:
            for f in sorted(results):
                for road, outcome in sorted(results[f].items()):
                    lines = [outcome] if isinstance(outcome, str) else outcome[1]
                    for line in lines:
                        out.write("%s\t%s\t%s\n" % (f, road, line))
    return 0


if __name__ == "__main__":
    sys.exit(main())
