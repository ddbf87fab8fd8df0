#!/usr/bin/env python3
"""Mutants of whole workbooks for the workbook_open target, replayed in
batches through a replay driver (build/asan/fuzz/fuzz_replay, ASan and
UBSan) where a libFuzzer build is not at hand or beside one. Not guided by
coverage: each mutant is a seed changed by one family of mutations, chosen
at random, so that a round aims at the areas its change touched.

Families (--families picks some; all by default):
  xml-number    a number attribute of a part set to a limit (2147483647, -1,
                65536, INF, NaN, ...)
  xml-ref       a reference attribute widened to a whole sheet, row or column
  xml-escape    _x0000_, a character reference or a DTD put into an
                attribute or the prolog
  xml-repeat    an element of a part repeated
  xml-drop      a few bytes of a part dropped
  formula-text  the text of a cell formula changed: tokens inserted, dropped
                or swapped, numbers and references at their limits, nesting
                made deep, a random formula from a small grammar of
                functions, operators, array constants, errors, names,
                3-D and external references
  array-ref     the "ref" of an array formula or data table moved off its
                cell (around it, ending at it, elsewhere), reversed, widened
                to a row, a column or past the sheet, given a sheet or
                nonsense; a plain formula made an array or data table, or
                a dynamic array ("cm"), with such a range
  formula-parts the formulas a workbook holds outside its cells changed as
                formula-text changes a cell's: a defined name's, a
                conditional format's, a validation's, a table column's
                calculated or totals formula; or a shared formula's group
                id (si) moved to another group or past the last
  ref-3d        a reference of a cell formula, defined name, conditional
                format or validation made 3-D over the workbook's sheets (in
                order, reversed, one sheet twice, a sheet it lacks, quoted as
                one name), or a 3-D reference given to a function; in a
                compound file an EXTERNSHEET entry's sheets (reversed, past
                the last, another book) or the entry a 3-D token names, its
                class or cell
  table-part    a table part's range, header and totals rows, id and name,
                columns (dropped, repeated, renamed, a totals function, a
                calculated formula of structured references) or column
                count; or a cell formula given a structured reference to one
                of the workbook's tables (or one it lacks)
  styles        the styles part: number format codes, indexes of fonts,
                fills, borders, formats and parents past their lists, list
                counts, entries dropped or repeated, values at limits; a
                cell's, row's or column's style or a conditional format's
                dxfId past its list; in a compound file the XF, FONT,
                FORMAT, STYLE, XFEXT and DXF records, or a cell's XF index
  xls-records   one record of the Workbook stream of a compound file
                changed in place (its length kept): FORMULA (first token
                made a pointer, data-table or other-class token, a pointer's
                cell moved, the token length, a function's argument count),
                ARRAY, TABLE and SHRFMLA (range reversed, moved or past the
                sheet's edge, token bytes), NAME (name and formula lengths,
                sheet, flags), CF and CFEX (formula lengths, ranges, ids)
                and DV (ranges with high bytes set, string and formula
                lengths)
  xls-tokens    in a compound file, what makes a formula's tokens no single
                value or its block overlap another: a function's argument
                count one more or one less, an operator, parenthesis or
                missing-argument token made another of them (of another
                arity), in a FORMULA, ARRAY, SHRFMLA or NAME record; an
                ARRAY or TABLE record's last row or column grown by a few;
                a character of a NAME record's text made a control one
  lambda-accumulators
                a cell formula made an accumulator of REDUCE, SCAN, MAP,
                MAKEARRAY or BYROW (in LEN, ROWS, SUM or alone) whose LAMBDA
                grows an array at every step: by VSTACK, HSTACK, EXPAND,
                TOCOL, TOROW, WRAPROWS, SORT, UNIQUE or MAP, inside LET or
                another REDUCE, from an empty, array or error start, over 1
                to 2^20 steps
  text-accumulators
                the same accumulators growing a text: by &, CONCAT,
                CONCATENATE, TEXTJOIN, REPT, SUBSTITUTE or REPLACE, or
                rewritten whole by UPPER, LOWER, PROPER, TRIM, CLEAN, MID,
                LEFT, RIGHT, SUBSTITUTE, REPLACE, TEXTBEFORE, TEXTAFTER,
                TEXT, CONCAT, TEXTJOIN or VALUETOTEXT, from an empty, long
                or error start; or a defined name calling itself with a
                growing text
  runtime-chains
                a sheet made a chain whose links are found as it is
                evaluated (INDIRECT, OFFSET, INDEX(INDIRECT()) or
                INDIRECT(ADDRESS()) of the next cell, in column A, B or C,
                100 to 60,000 cells, most of them a few thousand), straight
                or a ring, each with or without iterative calculation
  xml-names     an element's name made longer, shorter or one letter off
                (at its start tag, its end tag or both), given a prefix
                bound to the part's namespace or to one a letter off or cut
                short, the default namespace a letter off, or an attribute
                repeated or its name a letter off
  calc-args     a sheet made rows of data of every kind (numbers, dates,
                texts, booleans, errors, empty cells, formulas) under
                per-row NETWORKDAYS, WORKDAY and their .INTL forms, DATEDIF,
                OFFSET and INDIRECT sums at a moving start, IF, IFS and
                SWITCH comparisons, over holiday ranges with duplicates,
                errors and texts, 10 to 5,000 rows
  cfb-directory in a compound file, the directory's entries: a name made
                another entry's ("Workbook", "Book", another case), a
                left, right or child link moved to another entry or cut,
                an entry's colour or type changed, the root's child link
                moved, an entry's size or first sector at a limit
  validations   a sheet's validations repeated many times (one cell each,
                over each other, whole columns), their ranges widened,
                reversed or cut to nothing; in a compound file a DV
                record's rectangle moved over another rule's
  comments      a comments part's comments repeated (hundreds to
                thousands), with or without a note shape of the legacy
                drawing repeated at their cells (drawn alike, some with a
                fill of their own, one with a style item of 70,000
                characters, one with its shadow off), moved to the last row
                or column, given a ref of nonsense; its legacy drawing
                dropped from the sheet's relationships (a comments part
                without one)
  chart-series  a chart part's series references made whole columns or
                rows, ranges past the sheet's edge, another sheet's or
                nonsense; series repeated up to 255; categories likewise
  number-formats a number format code made 255 to 5000 characters long,
                given quotes, brackets and sections past their count; in a
                compound file a FORMAT record's length at a limit
  byte-flip     up to eight bytes of the file flipped or set to limits
                (compound files and packages alike)

formula-text, array-ref and the formula families are drawn two to six times
as often as the others (WEIGHTS); styles, which fit every seed, twice.

Packages (.xlsx, .xlsm) take the xml-*, formula-text and array-ref families
in their sheet parts (xml-* in any XML part); compound files take xls-records;
other files take byte-flip, which packages and compound files take too.
Three mutants in five are the file behind selector
byte 0x1F (every copy: .xls, .xlsx, Pocket Excel, text, .xlsm), one in ten
behind 0x3F (recalculated first, then every copy), one in ten behind 0x60
(recalculated on threads again and again, unchanged and after rows are
inserted and deleted, no copy), one in five behind a random selector.

  python3 fuzz/support/mutate.py make --out DIR --count 100 --seed 7 SEEDS...
  (--selector 0x60 gives every workbook mutant that selector byte)
  python3 fuzz/support/mutate.py run --driver build/asan/fuzz/fuzz_replay \\
      --out build/mutants --minutes 30 --seed 7 SEEDS...

With --target formula_parser or formula_tokens the seeds are those targets'
inputs (an option byte, then the text) and every mutant is a formula-text
one behind its seed's option byte or a random one.

"run" writes batches of --batch mutants and replays each batch in one
process (with --batch-timeout); a batch that fails is replayed one input at
a time (with --input-timeout) to find the input, which is kept under
<out>/findings/ with the driver's output. <out>/mutants.log gets a line a
batch: mutants, families, seconds, findings. SEEDS are files or folders;
for workbook_open a file named .in or .bin is taken as behind a selector
byte, which is dropped.
"""
import argparse
import io
import os
import random
import resource
import re
import shutil
import struct
import subprocess
import sys
import threading
import time
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
FAMILIES = ["xml-number", "xml-ref", "xml-escape", "xml-repeat", "xml-drop", "formula-text", "array-ref",
            "formula-parts", "ref-3d", "table-part", "styles", "xls-records", "xls-tokens", "lambda-accumulators",
            "text-accumulators", "runtime-chains", "cfb-directory", "validations", "comments", "chart-series", "number-formats", "byte-flip",
            "xml-names", "calc-args"]
PACKAGE_FAMILIES = set(FAMILIES) - {"xls-records", "xls-tokens", "cfb-directory"}
COMPOUND_FAMILIES = {"xls-records", "xls-tokens", "ref-3d", "styles", "cfb-directory", "validations",
                     "number-formats", "byte-flip"}
OTHER_FAMILIES = {"byte-flip"}
# How often a family is drawn against the others (1 unless named): this
# round's own families first.
WEIGHTS = {"formula-text": 4, "array-ref": 4, "formula-parts": 6, "xls-records": 6, "xls-tokens": 6, "ref-3d": 3,
           "table-part": 4, "styles": 2, "lambda-accumulators": 6, "cfb-directory": 6, "validations": 6, "comments": 6,
           "chart-series": 6, "number-formats": 6, "text-accumulators": 1, "runtime-chains": 1}

NUMBER_LIMITS = ["2147483647", "2147483648", "-1", "-2147483648", "0", "65535", "65536", "4294967295",
                 "1048576", "1048577", "16384", "16385", "1E+308", "-1E+308", "INF", "-INF", "NaN", "1e-400",
                 "99999999999999999999", "0.5", ""]
WHOLE_REFS = ["A1:XFD1048576", "A:A", "1:1", "XFD1048576", "A1:XFD1", "A1:A1048576", "$A$1:$XFD$1048576"]
ESCAPES = ["_x0000_", "_x001F_", "&#1;", "&#xFFFF;", "&#xD800;", "_xD83D__xDE00_", "&amp;amp;", "\u0085",
           "\u2028"]
DTD = '<!DOCTYPE x [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>'

# --- references -----------------------------------------------------------


def col_name(col):  # 1-based
    name = ""
    while col > 0:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def col_number(letters):
    n = 0
    for ch in letters.upper():
        n = n * 26 + ord(ch) - 64
    return n


def cell_name(row, col):
    return col_name(col) + str(row)


def parse_cell(text):
    m = re.fullmatch(r"\$?([A-Za-z]{1,3})\$?([0-9]{1,7})", text)
    return (int(m.group(2)), col_number(m.group(1))) if m else None


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


def ref_around(rnd, row, col):
    """A range that holds (row, col) but does not start there, or ends at it, or misses it."""
    kind = rnd.randrange(6)
    if kind == 0:  # around the cell
        return "%s:%s" % (cell_name(max(1, row - 1), max(1, col - 1)), cell_name(row + 1, col + 1))
    if kind == 1:  # ending at the cell
        return "%s:%s" % (cell_name(max(1, row - rnd.randrange(0, 3)), max(1, col - rnd.randrange(1, 4))),
                          cell_name(row, col))
    if kind == 2:  # elsewhere on the sheet
        r, c = rnd.randrange(1, 40), rnd.randrange(1, 20)
        return "%s:%s" % (cell_name(r, c), cell_name(r + rnd.randrange(0, 4), c + rnd.randrange(0, 4)))
    if kind == 3:  # starting at the cell, running past the last row or column
        return "%s:%s" % (cell_name(row, col), rnd.choice(["XFD%d" % row, "%s1048576" % col_name(col),
                                                            "XFD1048576"]))
    if kind == 4:  # a whole row or column
        return rnd.choice(["A%d:XFD%d" % (row, row), "%s1:%s1048576" % (col_name(col), col_name(col))])
    return "%s:%s" % (cell_name(row, col), cell_name(row, col))  # its own cell, the sound case


def mutate_ref(rnd, ref, row, col):
    kind = rnd.randrange(9)
    if kind < 4:
        return ref_around(rnd, row, col)
    if kind == 4 and ":" in ref:  # reversed
        a, b = ref.split(":", 1)
        return b + ":" + a
    if kind == 5:
        return rnd.choice(["Sheet2!" + ref, "'S p'!" + ref, ref + "#", "$" + ref, ref.lower(), " " + ref,
                           ref + ",A1", ref + " A1"])
    if kind == 6:
        return rnd.choice(["", "nonsense", "A0:B1", "A1:", ":B2", "A1:B2:C3", "XFE1", "A1048577", "#REF!",
                           "R1C1:R2C2", "A1:XFD1048576"])
    if kind == 7:
        return rnd.choice(WHOLE_REFS)
    return "%s:%s" % (cell_name(row, col), cell_name(clamp(row + rnd.randrange(0, 3000), 1, 1048576),
                                                       clamp(col + rnd.randrange(0, 3000), 1, 16384)))


# --- formula text ------------------------------------------------------------

FUNCTIONS = ["SUM", "IF", "INDEX", "OFFSET", "INDIRECT", "TEXT", "CHOOSE", "SUMPRODUCT", "ROW", "COLUMN",
             "TRANSPOSE", "MMULT", "VLOOKUP", "MATCH", "LEN", "MID", "CONCATENATE", "AND", "NOT", "ISERROR",
             "IFERROR", "_xlfn.SEQUENCE", "_xlfn.FILTER", "_xlfn.SORT", "_xlfn.UNIQUE", "_xlfn.XLOOKUP",
             "_xlfn.LET", "_xlfn.LAMBDA", "_xlfn.TEXTJOIN", "_xlfn.IFS", "_xlfn._xlws.SORT", "_xlfn.MAP",
             "_xlfn.ANCHORARRAY", "_xlfn.SINGLE", "SUBTOTAL", "AGGREGATE", "ROWS", "COLUMNS", "N", "T",
             "NOSUCHFUNCTION", "MyUdf", "DATE", "ROUND", "ABS", "MAX", "COUNTIF", "SUMIFS", "HYPERLINK",
             "GETPIVOTDATA", "CELL", "INFO"]
OPERATORS = ["+", "-", "*", "/", "^", "&", "=", "<>", "<", ">", "<=", ">=", ":", " ", ","]
OPERANDS = ["1", "0", "-0", "1E+308", "1E-307", "2147483648", "0.1", "\"\"", "\"a\"\"b\"", "\"" + "x" * 300 + "\"",
            "TRUE", "FALSE", "#N/A", "#REF!", "#DIV/0!", "#NULL!", "#VALUE!", "#NUM!", "#NAME?", "#SPILL!",
            "#CALC!", "#GETTING_DATA", "{1,2;3,4}", "{1,2;3}", "{\"a\",TRUE,#N/A}", "{}", "{1;{2}}", "A1",
            "$XFD$1048576", "XFD1048576", "A1:B3", "A:A", "1:1", "A1:XFD1048576", "Sheet1!A1",
            "Sheet2!A1:B2", "'S p'!A1", "Sheet1:Sheet3!A1", "[1]Sheet1!A1", "[0]!Name", "Name1", "_xlnm.Print_Area",
            "Table1[#All]", "Table1[[#This Row],[a]]", "Table1[]", "R1C1", "RC[-1]", "A1#", "@A1", "A1%",
            "-A1", "--A1", "+A1", "(A1)", "A1:A1:A1", "A1 B1", "(A1,B1)", "_xlpm.x", "INDIRECT(\"A1\")",
            "B2:C3 C3:D4", "ROW(1:1048576)", "COLUMN(A:XFD)"]


def random_formula(rnd, depth=0):
    kind = rnd.randrange(5 if depth < 6 else 2)
    if kind <= 1:
        return rnd.choice(OPERANDS)
    if kind == 2:
        return random_formula(rnd, depth + 1) + rnd.choice(OPERATORS) + random_formula(rnd, depth + 1)
    if kind == 3:
        n = rnd.choice([0, 1, 1, 2, 3, 4, 256])
        args = [random_formula(rnd, depth + 1) if rnd.random() < 0.8 else "" for _ in range(min(n, 6))]
        if n > 6:
            args += ["1"] * (n - 6)
        return rnd.choice(FUNCTIONS) + "(" + ",".join(args) + ")"
    return "(" + random_formula(rnd, depth + 1) + ")"


def mutate_formula(rnd, text):
    kind = rnd.randrange(10)
    if kind == 0 or not text:
        return random_formula(rnd)
    if kind == 1:  # a token inserted
        i = rnd.randrange(len(text) + 1)
        return text[:i] + rnd.choice(OPERATORS + OPERANDS + ["(", ")", "\"", "'", "[", "]", "{", "}", "!", ";",
                                                             "#", "@", "$", "%"]) + text[i:]
    if kind == 2:  # a span dropped
        i = rnd.randrange(len(text))
        return text[:i] + text[i + rnd.randrange(1, 4):]
    if kind == 3:  # a span repeated
        i = rnd.randrange(len(text))
        j = min(len(text), i + rnd.randrange(1, 12))
        return text[:j] + text[i:j] * rnd.randrange(1, 40) + text[j:]
    if kind == 4:  # numbers and references at their limits
        return re.sub(r"[0-9]+(\.[0-9]+)?", lambda m: rnd.choice(["1048576", "1048577", "16384", "0",
                                                                   "2147483648", "1E+308", m.group(0)]), text)
    if kind == 5:
        return re.sub(r"\$?[A-Z]{1,3}\$?[0-9]+", lambda m: rnd.choice(["XFD1048576", "A1:XFD1048576", "XFE1",
                                                                        "A0", m.group(0) + ":A:A"]), text)
    if kind == 6:  # deep nesting
        n = rnd.choice([64, 65, 255, 256, 1000])
        return rnd.choice(["(" * n + text + ")" * n, "SUM(" * n + text + ")" * n, "-" * n + text])
    if kind == 7:  # long
        return text + ("&" + text) * rnd.choice([100, 1000])
    if kind == 8:  # a second formula joined by an operator
        return text + rnd.choice(OPERATORS) + random_formula(rnd)
    return rnd.choice(["=", "==", " "]) + text


# --- packages ----------------------------------------------------------------

F_RE = re.compile(r"<(?:\w+:)?f\b([^>]*?)(/>|>(.*?)</(?:\w+:)?f>)", re.S)
C_RE = re.compile(r"<(?:\w+:)?c\b[^>]*?\br=\"([A-Za-z]+[0-9]+)\"[^>]*?>", re.S)
ATTR_NUM_RE = re.compile(r"(\b[\w:]+=\")(-?[0-9]+(?:\.[0-9]+)?)(\")")
ATTR_REF_RE = re.compile(r"(\b(?:ref|sqref|r)=\")([A-Z]{1,3}[0-9]+(?::[A-Z]{1,3}[0-9]+)?)(\")")


def cell_of(xml, pos):
    """The (row, col) of the cell element before pos, or (1, 1)."""
    last = None
    for m in C_RE.finditer(xml, max(0, pos - 600), pos):
        last = m
    cell = parse_cell(last.group(1)) if last else None
    return cell or (1, 1)


def mutate_formula_element(rnd, xml, family):
    found = list(F_RE.finditer(xml))
    if family == "array-ref" and (not found or rnd.random() < 0.25):
        # A value cell given an array formula of its own.
        cells = list(C_RE.finditer(xml))
        if not cells:
            return None
        m = rnd.choice(cells)
        cell = parse_cell(m.group(1)) or (1, 1)
        tag = m.group(0)
        if tag.endswith("/>"):
            return None
        kind = rnd.choice(["array", "array", "dataTable"])
        extra = ' r1="%s"' % cell_name(1, 1) if kind == "dataTable" else ""
        f = '<f t="%s" ref="%s"%s>%s</f>' % (kind, ref_around(rnd, *cell), extra, random_formula(rnd))
        return xml[:m.end()] + f + xml[m.end():]
    if not found:
        return None
    m = rnd.choice(found)
    attrs, body = m.group(1), m.group(3) or ""
    row, col = cell_of(xml, m.start())
    if family == "formula-text":
        text = mutate_formula(rnd, body.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
                              .replace("&quot;", "\""))
        text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        return xml[:m.start()] + "<f%s>%s</f>" % (attrs, text) + xml[m.end():]
    # array-ref
    ref = re.search(r"\bref=\"([^\"]*)\"", attrs)
    if ref:
        attrs = attrs[:ref.start(1)] + mutate_ref(rnd, ref.group(1), row, col) + attrs[ref.end(1):]
    else:
        attrs = re.sub(r"\bt=\"[^\"]*\"", "", attrs) + ' t="array" ref="%s"' % ref_around(rnd, row, col)
    if rnd.random() < 0.2:
        attrs = re.sub(r"\bt=\"[^\"]*\"", 't="%s"' % rnd.choice(["array", "dataTable", "shared", "normal", "x"]),
                       attrs)
    if rnd.random() < 0.1:
        attrs += rnd.choice([' aca="1"', ' ca="1"', ' si="0"', ' dt2D="1" r1="A1" r2="B1"', ' del1="1"'])
    out = xml[:m.start()] + "<f%s>%s</f>" % (attrs, body or "1") + xml[m.end():]
    if rnd.random() < 0.15:  # a dynamic array: cell metadata on the cell
        c = list(C_RE.finditer(out, max(0, m.start() - 600), m.start()))
        if c:
            tag = c[-1]
            out = out[:tag.start()] + tag.group(0).replace("<c ", '<c cm="1" ', 1) + out[tag.end():]
    return out


# Formulas held outside cells: defined names, conditional formats,
# validations, a table column's calculated and totals formulas.
PART_FORMULA_RE = re.compile(r"<((?:\w+:)?(?:definedName|formula|formula1|formula2|calculatedColumnFormula|"
                             r"totalsRowFormula))\b([^>]*)>([^<]*)</\1>")
SHARED_SI_RE = re.compile(r"(<(?:\w+:)?f\b[^>]*?\bsi=\")([0-9]+)(\")")


def unescape(text):
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&")


def escape_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def mutate_part_formula(rnd, xml):
    found = list(PART_FORMULA_RE.finditer(xml))
    shared = list(SHARED_SI_RE.finditer(xml))
    if shared and (not found or rnd.random() < 0.25):
        m = rnd.choice(shared)
        si = rnd.choice(["0", "1", "2", "65535", "65536", "2147483647", str(int(m.group(2)) + 1)])
        return xml[:m.start(2)] + si + xml[m.end(2):]
    if not found:
        return None
    m = rnd.choice(found)
    text = escape_text(mutate_formula(rnd, unescape(m.group(3))))
    return xml[:m.start(3)] + text + xml[m.end(3):]


def mutate_xml(rnd, xml, family):
    if family == "validations":
        return mutate_validations_xml(rnd, xml)
    if family in ("formula-text", "array-ref"):
        return mutate_formula_element(rnd, xml, family)
    if family == "formula-parts":
        return mutate_part_formula(rnd, xml)
    if family == "xml-number":
        found = list(ATTR_NUM_RE.finditer(xml))
        if not found:
            return None
        m = rnd.choice(found)
        return xml[:m.start(2)] + rnd.choice(NUMBER_LIMITS) + xml[m.end(2):]
    if family == "xml-ref":
        found = list(ATTR_REF_RE.finditer(xml))
        if not found:
            return None
        m = rnd.choice(found)
        return xml[:m.start(2)] + rnd.choice(WHOLE_REFS) + xml[m.end(2):]
    if family == "xml-escape":
        if rnd.random() < 0.2:
            head = xml.find("?>")
            return xml[:head + 2] + DTD + xml[head + 2:] if head >= 0 else DTD + xml
        found = list(re.finditer(r"=\"([^\"]*)\"", xml))
        if not found:
            return None
        m = rnd.choice(found)
        return xml[:m.start(1)] + rnd.choice(ESCAPES) + m.group(1) + xml[m.start(1):]
    if family == "xml-repeat":
        found = list(re.finditer(r"<(\w+:)?(\w+)\b[^>]*?(/>|>.*?</\1?\2>)", xml, re.S))
        found = [m for m in found if len(m.group(0)) < 4000]
        if not found:
            return None
        m = rnd.choice(found)
        return xml[:m.end()] + m.group(0) * rnd.randrange(1, 3) + xml[m.end():]
    if family == "xml-drop":
        if len(xml) < 10:
            return None
        i = rnd.randrange(len(xml))
        return xml[:i] + xml[i + rnd.randrange(1, 6):]
    if family == "xml-names":
        return mutate_xml_names(rnd, xml)
    return None


def name_off(rnd, name):
    """A name longer, shorter or one letter off."""
    way = rnd.randrange(4)
    if way == 0 or len(name) < 2:
        return name + rnd.choice(["x", "Data", "_", "0", name])
    if way == 1:
        return name[:rnd.randrange(1, len(name))]
    i = rnd.randrange(len(name))
    return name[:i] + rnd.choice("aZqV") + name[i + 1:]


def mutate_xml_names(rnd, xml):
    way = rnd.randrange(5)
    if way == 0:
        # An element renamed at its start tag, its end tag or both.
        found = [m for m in re.finditer(r"<((?:\w+:)?)(\w+)\b[^>]*?(/>|>.*?</\1\2>)", xml, re.S)
                 if len(m.group(0)) < 4000]
        if not found:
            return None
        m = rnd.choice(found)
        new = name_off(rnd, m.group(2))
        whole = m.group(0)
        at = rnd.randrange(3)
        if at in (0, 2):
            whole = "<" + m.group(1) + new + whole[1 + len(m.group(1)) + len(m.group(2)):]
        if at in (1, 2) and not whole.endswith("/>"):
            whole = whole[:len(whole) - len(m.group(1)) - len(m.group(2)) - 1] + m.group(1) + new + ">"
        return xml[:m.start()] + whole + xml[m.end():]
    spaces = list(re.finditer(r'\bxmlns(:\w+)?="([^"]*)"', xml))
    if way in (1, 2) and spaces:
        # A prefix bound to the namespace of the part, or to one off by a
        # letter or cut short, put on an element and its end tag.
        uri = rnd.choice(spaces).group(2)
        if way == 2 and uri:
            uri = uri[:-1] if rnd.random() < 0.5 else uri[:-1] + chr(ord(uri[-1]) ^ 1)
        found = [e for e in re.finditer(r"<(\w+)\b([^>]*?)(/>|>)", xml) if not e.group(1).startswith("xml")]
        if not found:
            return None
        e = rnd.choice(found)
        start = '<q:%s xmlns:q="%s"%s%s' % (e.group(1), uri, e.group(2), e.group(3))
        rest = xml[e.end():]
        if e.group(3) == ">":
            end = rest.find("</%s>" % e.group(1))
            if end >= 0:
                rest = rest[:end] + "</q:%s>" % e.group(1) + rest[end + len(e.group(1)) + 3:]
        return xml[:e.start()] + start + rest
    if way == 3 and spaces:
        m = rnd.choice(spaces)
        uri = m.group(2)
        if not uri:
            return None
        uri = rnd.choice([uri[:-1], uri + "x", uri[:-1] + chr(ord(uri[-1]) ^ 1), uri.upper()])
        return xml[:m.start(2)] + uri + xml[m.end(2):]
    # An attribute repeated, or its name one letter off.
    found = list(re.finditer(r'\s(\w+)="([^"]*)"', xml))
    if not found:
        return None
    m = rnd.choice(found)
    if rnd.random() < 0.5:
        return xml[:m.end()] + ' %s="%s"' % (m.group(1), rnd.choice([m.group(2), "1", ""])) + xml[m.end():]
    return xml[:m.start(1)] + name_off(rnd, m.group(1)) + xml[m.end(1):]


# --- lambda accumulators and chains found at run time ----------------------

def P(name):
    return "_xlpm." + name


LAMBDA_STEPS = [1, 2, 100, 4096, 16383, 16384, 16385, 32768, 65536, 1048576]
TEXT_STARTS = ['""', '"x"', '_xlfn.REPT("a",32760)', '#N/A', "", "1"]
ARRAY_STARTS = ["0", "_xlfn.SEQUENCE(3)", "{1,2;3,4}", '"x"', "#N/A", ""]


# Functions that make a text as long as the one they are given, so that a
# long start is rewritten whole at every step.
TEXT_REWRITES = ["UPPER(%s)", "LOWER(%s)", "PROPER(%s)", "TRIM(%s)", "CLEAN(%s)", "MID(%s,1,32767)", "LEFT(%s,32767)",
                 "RIGHT(%s,32767)", 'SUBSTITUTE(%s,"x","y")', 'REPLACE(%s,1,1,"y")', '_xlfn.TEXTBEFORE(%s,"y",1,0,1)',
                 '_xlfn.TEXTAFTER(%s,"y",-1,0,1)', 'TEXT(%s,"@")', "_xlfn.CONCAT(%s)", '_xlfn.TEXTJOIN("",TRUE,%s)',
                 "_xlfn.VALUETOTEXT(%s)"]


def text_growth(rnd, a, x):
    return rnd.choice([a + '&"xy"', '"xy"&' + a, a + "&" + x, "_xlfn.CONCAT(%s,%s)" % (a, x),
                       'CONCATENATE(%s,"xy")' % a, '_xlfn.TEXTJOIN(",",TRUE,%s,%s)' % (a, x), "REPT(%s,2)" % a,
                       'SUBSTITUTE(%s,"x","xx")' % a, 'REPLACE(%s,1,0,"xy")' % a,
                       '_xlfn.LET(%s,%s&"xy",%s)' % (P("t"), a, P("t")), "IFERROR(%s&%s,%s)" % (a, x, a),
                       "%s&%s" % (a, a)] + [f % a for f in TEXT_REWRITES])


def array_growth(rnd, a, x):
    return rnd.choice(["_xlfn.VSTACK(%s,%s)" % (a, x), "_xlfn.HSTACK(%s,%s)" % (a, x), "_xlfn.VSTACK(%s,%s)" % (a, a),
                       "_xlfn.EXPAND(%s,ROWS(%s)+1,,%s)" % (a, a, x), "_xlfn.TOCOL(_xlfn.VSTACK(%s,%s))" % (a, x),
                       "_xlfn.TOROW(_xlfn.HSTACK(%s,%s))" % (a, x), "_xlfn.WRAPROWS(_xlfn.VSTACK(%s,%s),2)" % (a, x),
                       "_xlfn._xlws.SORT(_xlfn.VSTACK(%s,%s))" % (a, x), "_xlfn.UNIQUE(_xlfn.VSTACK(%s,%s))" % (a, x),
                       "_xlfn.LET(%s,_xlfn.VSTACK(%s,%s),%s)" % (P("b"), a, x, P("b")),
                       "_xlfn.MAP(_xlfn.VSTACK(%s,%s),_xlfn.LAMBDA(%s,%s*2))" % (a, x, P("v"), P("v")),
                       "%s+%s" % (a, x)])


def accumulator_formula(rnd, texts, depth=0):
    """A formula whose LAMBDA grows its accumulator (a text or an array) at every step."""
    a, x = P("a"), P("x")
    steps = "_xlfn.SEQUENCE(%d)" % rnd.choice(LAMBDA_STEPS)
    if rnd.random() < 0.15:
        steps = rnd.choice(["A1:A200", "A:A", "{1,2,3}", "5"])
    body = text_growth(rnd, a, x) if texts else array_growth(rnd, a, x)
    if depth == 0 and rnd.random() < 0.2:
        # The growth inside another accumulator of the first's value.
        inner = accumulator_formula(rnd, texts, depth + 1).replace(P("a"), P("c")).replace(P("x"), P("y"))
        body = rnd.choice([body, "_xlfn.REDUCE(%s,_xlfn.SEQUENCE(%d),_xlfn.LAMBDA(%s,%s,%s))" % (
            a, rnd.choice([2, 16, 256]), P("c"), P("y"), (text_growth if texts else array_growth)(rnd, P("c"), P("y")))
            , inner])
    start = rnd.choice(TEXT_STARTS if texts else ARRAY_STARTS)
    kind = rnd.choice(["REDUCE", "REDUCE", "SCAN", "MAP", "MAKEARRAY", "BYROW"])
    if kind in ("REDUCE", "SCAN"):
        f = "_xlfn.%s(%s,%s,_xlfn.LAMBDA(%s,%s,%s))" % (kind, start, steps, a, x, body)
    elif kind == "MAP":
        f = "_xlfn.MAP(%s,_xlfn.LAMBDA(%s,%s))" % (steps, x, body.replace(a, "REPT(\"ab\",%s)" % x))
    elif kind == "MAKEARRAY":
        f = "_xlfn.MAKEARRAY(%d,%d,_xlfn.LAMBDA(%s,%s,%s))" % (rnd.choice([1, 100, 65536, 1048576]),
                                                                rnd.choice([1, 2, 16384]), a, x,
                                                                body.replace(a, "REPT(\"x\",%s)" % a))
    else:
        f = "_xlfn.BYROW(%s,_xlfn.LAMBDA(%s,LEN(_xlfn.TEXTJOIN(\",\",TRUE,%s))))" % (steps, a, a)
    wrap = rnd.choice(["LEN(%s)", "ROWS(%s)", "COLUMNS(%s)", "SUM(IFERROR(LEN(%s),0))", "ISERROR(%s)", "%s",
                       "SUMPRODUCT(--ISNUMBER(%s))"])
    return wrap % f


def chain_rows(rnd, cells, ring, col="A"):
    """A column of a chain whose links INDIRECT, OFFSET or INDEX find as it is evaluated."""
    c = str(col_number(col))
    link = rnd.choice(['INDIRECT("{c}"&(ROW()+1))', "OFFSET({c}{r},1,0)", 'INDEX(INDIRECT("{c}{n}:{c}{n}"),1)',
                       'INDIRECT("R"&(ROW()+1)&"C{k}",FALSE)', 'INDIRECT("{c}{n}")', 'INDIRECT(ADDRESS({n},{k}))',
                       'OFFSET(INDIRECT("{c}{r}"),1,0)', 'INDEX({c}:{c},{n})'])
    rows = []
    for r in range(1, cells + 1):
        n = r % cells + 1 if ring else r + 1
        if r == cells and not ring:
            rows.append('<row r="%d"><c r="%s%d"><v>1</v></c></row>' % (r, col, r))
            continue
        if ring and r == cells and ("OFFSET" in link or "ROW()" in link):
            text = "INDIRECT(\"{c}1\")"  # a link to the next row would not come round
        else:
            text = link
        text = text.replace("{c}", col).replace("{k}", c).replace("{r}", str(r)).replace("{n}", str(n))
        text += "*0.5+1" if ring and r == cells else "" if ring else "+1"
        rows.append('<row r="%d"><c r="%s%d"><f>%s</f></c></row>' % (r, col, r, escape_text(text)))
    return "".join(rows)


CALC_ARG_VALUES = ['<c r="{c}" t="n"><v>{n}</v></c>', '<c r="{c}"><v>{d}</v></c>', '<c r="{c}" t="b"><v>1</v></c>',
                   '<c r="{c}" t="e"><v>#N/A</v></c>', '<c r="{c}" t="e"><v>#DIV/0!</v></c>',
                   '<c r="{c}" t="inlineStr"><is><t>{d}</t></is></c>',
                   '<c r="{c}" t="inlineStr"><is><t>2024-01-0{k}</t></is></c>',
                   '<c r="{c}" t="inlineStr"><is><t></t></is></c>', '', '<c r="{c}"><f>{d}+0.5</f></c>',
                   '<c r="{c}"><v>-1</v></c>', '<c r="{c}"><v>2958466</v></c>', '<c r="{c}"><v>60</v></c>']
CALC_ARG_FORMULAS = ["NETWORKDAYS(A{r},B{r})", "NETWORKDAYS(A{r},B{r},$H$1:$H${h})", "NETWORKDAYS(B{r},A{r},H:H)",
                     "_xlfn.NETWORKDAYS.INTL(A{r},B{r},{w},$H$1:$H${h})", "WORKDAY(A{r},C{r},$H$1:$H${h})",
                     '_xlfn.WORKDAY.INTL(A{r},C{r},"0000011",$H$1:$H${h})', 'DATEDIF(A{r},B{r},"{u}")',
                     "SUM(OFFSET($C$1,MOD(ROW()*7919,{n}),0,{k},1))", "SUM(OFFSET(C{r},0,0,-{k},1))",
                     "SUM(OFFSET($A$1:$C$3,{r},1))",
                     'SUM(INDIRECT("C"&MOD(ROW()*31,{n})+1&":C"&MOD(ROW()*31,{n})+{k}))',
                     'SUM(INDIRECT("{s}C"&{r}&":C"&({r}+{k})))', 'INDIRECT("R"&{r}&"C3",FALSE)',
                     'IF(A{r}>B{r},"a",IF(A{r}=B{r},"b",IF(C{r}>{k},"c","d")))',
                     '_xlfn.IFS(A{r}>B{r},1,C{r}="x",2,C{r},3,TRUE,4)',
                     '_xlfn.SWITCH(C{r},1,"one",TRUE,"t","x","x",A{r},"a","other")',
                     "MOD(A{r},C{r})+POWER(C{r},2)"]


def calc_args_rows(rnd, rows):
    """Rows of data of every kind in A:C, holidays in H, per-row formulas in D:F."""
    out = []
    holidays = rnd.choice([1, 5, 20, 300])
    for r in range(1, rows + 1):
        cells = []
        for c in "ABC":
            cells.append(rnd.choice(CALC_ARG_VALUES).format(c="%s%d" % (c, r), n=rnd.randrange(-5, 40),
                                                             d=45000 + rnd.randrange(-400, 400),
                                                             k=rnd.randrange(1, 10)))
        for c in "DEF":
            text = rnd.choice(CALC_ARG_FORMULAS).format(
                r=r, h=holidays, w=rnd.choice([1, 7, 11, 17, 0, 99, '"1111111"', '"abc"']),
                u=rnd.choice(["m", "d", "y", "ym", "yd", "md", "M", "x", ""]), n=rnd.choice([rows, rows * 2, 1]),
                k=rnd.choice([1, 10, 100, 0]), s=rnd.choice(["", "Sheet1!", "'No such'!", "[1]Sheet1!"]))
            cells.append('<c r="%s%d"><f>%s</f></c>' % (c, r, escape_text(text)))
        if r <= holidays:
            cells.append(rnd.choice(CALC_ARG_VALUES[:7] + ['<c r="{c}"><v>45000</v></c>']).format(
                c="H%d" % r, n=rnd.randrange(0, 40), d=45000 + rnd.randrange(-30, 30), k=1))
        out.append('<row r="%d">%s</row>' % (r, "".join(cells)))
    return "".join(out)


def replace_sheet_data(rnd, parts, names, rows):
    """A sheet's cells, of one drawn at random, made the rows given (a
    function giving their markup); false where there is no sheet to change."""
    sheets = [n for n in names if re.match(r"xl/worksheets/sheet[^/]*\.xml$", n)]
    if not sheets:
        return False
    name = rnd.choice(sheets)
    xml = parts[name].decode("utf-8")
    new, count = re.subn(r"<((?:\w+:)?sheetData)\b[^>]*?(/>|>.*?</\1>)",
                         lambda m: "<sheetData>%s</sheetData>" % rows(), xml, count=1, flags=re.S)
    if count == 0:
        return False
    parts[name] = new.encode("utf-8")
    return True


def mutate_calc_args_package(rnd, parts, names):
    return replace_sheet_data(rnd, parts, names, lambda: calc_args_rows(rnd, rnd.choice([10, 100, 500, 2000, 5000])))


def set_iteration(parts, iterate, rnd):
    """The workbook's calculation properties made iterative (or not)."""
    if "xl/workbook.xml" not in parts:
        return
    book = re.sub(r"<calcPr\b[^>]*/>", "", parts["xl/workbook.xml"].decode("utf-8"))
    calc = ('<calcPr iterate="1" iterateCount="%d" iterateDelta="%s"/>' % (rnd.choice([1, 5, 100, 32767]),
                                                                           rnd.choice(["0.000001", "0.001", "0"]))
            if iterate else '<calcPr calcId="191029"/>')
    parts["xl/workbook.xml"] = book.replace("</workbook>", calc + "</workbook>").encode("utf-8")


def mutate_chain_package(rnd, parts, names):
    drawn = {}

    def rows():
        drawn["ring"] = ring = rnd.random() < 0.5
        cells = rnd.choice([100, 2000, 2500, 3000, 4000, 5000, 5000, 8000, 20000, 60000])
        return chain_rows(rnd, cells, ring, rnd.choice(["A", "A", "B", "C"]))

    if not replace_sheet_data(rnd, parts, names, rows):
        return False
    # A ring mostly under iteration, a straight chain mostly without.
    set_iteration(parts, rnd.random() < (0.7 if drawn["ring"] else 0.3), rnd)
    return True


def mutate_accumulator_package(rnd, parts, names, texts=False):
    sheets = [n for n in names if re.match(r"xl/worksheets/sheet[^/]*\.xml$", n)]
    if not sheets:
        return False
    name = rnd.choice(sheets)
    xml = parts[name].decode("utf-8")
    if texts and rnd.random() < 0.15 and "xl/workbook.xml" in parts:
        # A defined name calling itself with a text that grows.
        book = parts["xl/workbook.xml"].decode("utf-8")
        grow = ('<definedName name="GROW">_xlfn.LAMBDA(%s,%s,IF(%s=0,%s,GROW(%s,%s-1)))</definedName>'
                % (P("s"), P("n"), P("n"), P("s"), escape_text(text_growth(rnd, P("s"), P("n"))), P("n")))
        if "<definedNames>" in book:
            book = book.replace("<definedNames>", "<definedNames>" + grow, 1)
        else:
            book = re.sub(r"(</(?:\w+:)?sheets>)", lambda m: m.group(1) + "<definedNames>%s</definedNames>" % grow,
                          book, count=1)
        parts["xl/workbook.xml"] = book.encode("utf-8")
        text = 'LEN(GROW("",%d))' % rnd.choice([10, 500, 16384, 100000])
    else:
        text = accumulator_formula(rnd, texts)
    cells = list(C_RE.finditer(xml))
    if not cells:
        return False
    m = rnd.choice(cells)
    tag = m.group(0)
    if tag.endswith("/>"):
        tag = tag[:-2] + ">"
        rest = "</c>" + xml[m.end():]
    else:
        end = xml.find("</c>", m.end())
        if end < 0:
            return False
        rest = xml[end:]
    # The cell keeps its reference and style; its type goes with its value.
    tag = re.sub(r"\s+t=\"[^\"]*\"", "", tag)
    array = ' t="array" ref="%s"' % m.group(1) if rnd.random() < 0.3 else ""
    xml = xml[:m.start()] + tag + "<f%s>%s</f>" % (array, escape_text(text)) + rest
    parts[name] = xml.encode("utf-8")
    return True


def mutate_package(rnd, data, family):
    try:
        zin = zipfile.ZipFile(io.BytesIO(data))
        names = zin.namelist()
        parts = {n: zin.read(n) for n in names}
    except Exception:
        return None
    sheets = [n for n in names if re.match(r"xl/worksheets/sheet[^/]*\.xml$", n)]
    xml_parts = [n for n in names if n.endswith(".xml") or n.endswith(".rels")]
    whole = {"ref-3d": mutate_ref_3d_package, "table-part": mutate_table_package, "styles": mutate_styles_package,
             "lambda-accumulators": mutate_accumulator_package, "comments": mutate_comments_package,
             "text-accumulators": lambda rnd, parts, names: mutate_accumulator_package(rnd, parts, names, True),
             "runtime-chains": mutate_chain_package, "calc-args": mutate_calc_args_package,
             "chart-series": mutate_chart_package, "number-formats": mutate_number_formats_package}
    if family in whole:
        try:
            if not whole[family](rnd, parts, names):
                return None
        except UnicodeDecodeError:
            return None
        return write_package(names, parts)
    pool = sheets if family in ("formula-text", "array-ref", "validations") else xml_parts
    if family == "formula-parts":
        pool = [n for n in xml_parts if n in sheets or n == "xl/workbook.xml" or re.match(r"xl/tables/[^/]*\.xml$", n)]
    if not pool:
        return None
    changed = False
    for name in rnd.sample(pool, min(len(pool), rnd.choice([1, 1, 2]))):
        try:
            text = parts[name].decode("utf-8")
        except UnicodeDecodeError:
            continue
        new = mutate_xml(rnd, text, family)
        if new is not None and new != text:
            parts[name] = new.encode("utf-8")
            changed = True
    if not changed:
        return None
    return write_package(names, parts)


def write_package(names, parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zout:
        for n in names:
            zout.writestr(n, parts[n])
    return out.getvalue()


def flip_bytes(rnd, data):
    b = bytearray(data)
    if not b:
        return None
    for _ in range(rnd.randrange(1, 9)):
        i = rnd.randrange(len(b))
        kind = rnd.randrange(4)
        if kind == 0:
            b[i] ^= 1 << rnd.randrange(8)
        elif kind == 1:
            b[i] = rnd.choice([0, 0xFF, 0x7F, 0x80])
        elif kind == 2 and i + 4 <= len(b):
            b[i:i + 4] = struct.pack("<I", rnd.choice([0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x10000]))
        elif i + 8 <= len(b):
            b[i:i + 8] = struct.pack("<d", rnd.choice([float("inf"), float("nan"), -0.0, 1e308]))
    return bytes(b)


# --- records of a compound file's Workbook stream ------------------------

CFB_MAGIC = bytes.fromhex("d0cf11e0a1b11ae1")
FREE, END_OF_CHAIN = 0xFFFFFFFF, 0xFFFFFFFE


def cfb_stream_offsets(data, name="Workbook"):
    """The file offset of every byte of the named stream (a list), or None
    when the compound file cannot be walked."""
    if data[:8] != CFB_MAGIC or len(data) < 512:
        return None
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    mini = 1 << struct.unpack_from("<H", data, 32)[0]
    dir_start, = struct.unpack_from("<I", data, 48)
    cutoff, = struct.unpack_from("<I", data, 56)
    minifat_start, = struct.unpack_from("<I", data, 60)
    difat_start, difat_count = struct.unpack_from("<II", data, 68)
    if sector not in (512, 4096) or mini != 64:
        return None
    count = len(data) // sector

    def at(s):
        return (s + 1) * sector

    fat_sectors = [v for v in struct.unpack_from("<109I", data, 76) if v < count]
    d = difat_start
    for _ in range(difat_count):
        if d >= count:
            break
        vals = struct.unpack_from("<%dI" % (sector // 4), data, at(d))
        fat_sectors += [v for v in vals[:-1] if v < count]
        d = vals[-1]
    fat = []
    for f in fat_sectors:
        fat += struct.unpack_from("<%dI" % (sector // 4), data, at(f))

    def chain(start):
        out, s = [], start
        while s < len(fat) and s < count and len(out) <= count:
            out.append(s)
            s = fat[s]
        return out

    entries = b"".join(data[at(s):at(s) + sector] for s in chain(dir_start))
    root = None
    target = None
    for i in range(len(entries) // 128):
        e = entries[128 * i:128 * (i + 1)]
        n, = struct.unpack_from("<H", e, 64)
        ename = e[:max(0, n - 2)].decode("utf-16-le", "replace")
        kind = e[66]
        start, size = struct.unpack_from("<IQ", e, 116)
        if kind == 5:
            root = (start, size)
        elif kind == 2 and ename == name:
            target = (start, size)
    if target is None or root is None:
        return None
    start, size = target
    if size >= cutoff:
        offsets = []
        for s in chain(start):
            offsets += range(at(s), at(s) + sector)
        return offsets[:size] if len(offsets) >= size else None
    minifat = []
    for s in chain(minifat_start):
        minifat += struct.unpack_from("<%dI" % (sector // 4), data, at(s))
    container = []
    for s in chain(root[0]):
        container += range(at(s), at(s) + sector)
    offsets, s = [], start
    while s < len(minifat) and len(offsets) < size:
        offsets += container[s * mini:(s + 1) * mini]
        s = minifat[s]
    return offsets[:size] if len(offsets) >= size else None


FORMULA, ARRAY, TABLE, SHRFMLA, NAME, CF, CFEX, DV = 0x0006, 0x0221, 0x0236, 0x04BC, 0x0018, 0x01B1, 0x087B, 0x01BE
XLS_RECORDS = (FORMULA, ARRAY, TABLE, SHRFMLA, NAME, CF, CFEX, DV)
WORD_LIMITS = [0, 1, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 0x3FFF, 0x4000]
BYTE_LIMITS = [0, 1, 0x7F, 0x80, 0xFE, 0xFF]


def token_area(rid, body):
    """Where the tokens of a record's (first) formula start, and how many
    bytes they take, or None."""
    at = {FORMULA: 20, ARRAY: 12, SHRFMLA: 8}.get(rid)
    if at is not None and len(body) >= at + 2:
        cce, = struct.unpack_from("<H", body, at)
        return at + 2, min(cce, len(body) - at - 2)
    if rid == NAME and len(body) >= 14:
        cch, cce = body[3], struct.unpack_from("<H", body, 4)[0]
        start = 14 + 1 + cch  # behind the name and its option byte
        return start, max(0, min(cce, len(body) - start))
    return None


def mutate_tokens(rnd, body, start, length):
    if length <= 0:
        return False
    i = start + rnd.randrange(length)
    kind = rnd.randrange(5)
    if kind == 0 or i == start:  # the first token made a pointer, data-table or other-class token
        body[start] = rnd.choice([0x01, 0x02, body[start] ^ 0x20, body[start] ^ 0x40, body[start] ^ 0x60, 0x26])
    elif kind == 1:  # a function's argument count or index
        for j in range(start, start + length - 3):
            if body[j] in (0x22, 0x42, 0x62) and rnd.random() < 0.5:
                if rnd.random() < 0.5:
                    body[j + 1] = rnd.choice([0x80, 0xFF, 0, 0x7F, body[j + 1] + 1 & 0xFF])
                else:
                    struct.pack_into("<H", body, j + 2, rnd.choice([0xFF, 0x7FFF, 0xFFFF, 480, 482, 0x17C]))
                return True
        body[i] = rnd.choice(BYTE_LIMITS)
    elif kind == 2 and body[start] in (0x01, 0x02) and start + 5 <= len(body):  # a pointer's cell moved
        struct.pack_into("<H", body, start + 1 + 2 * rnd.randrange(2), rnd.choice(WORD_LIMITS + [5, 2]))
    else:
        body[i] = rnd.choice(BYTE_LIMITS) if kind == 3 else body[i] ^ (1 << rnd.randrange(8))
    return True


def set_word(rnd, body, at):
    if at + 2 <= len(body):
        struct.pack_into("<H", body, at, rnd.choice(WORD_LIMITS))
        return True
    return False


def mutate_record(rnd, rid, body):
    tokens = token_area(rid, body)
    kind = rnd.randrange(3)
    if rid in (ARRAY, TABLE, SHRFMLA) and kind < 2 and len(body) >= 6:
        r1, r2, c1, c2 = struct.unpack_from("<HHBB", body, 0)
        choice = rnd.randrange(4)
        if choice == 0:  # reversed
            body[4], body[5] = max(c1, c2), min(c1, c2) if c1 != c2 else max(0, c1 - 1)
            if c1 == c2:
                struct.pack_into("<HH", body, 0, max(r1, r2) + 1, min(r1, r2))
        elif choice == 1:  # past the edge, or moved off its cell
            body[rnd.choice([4, 5])] = rnd.choice(BYTE_LIMITS)
        else:
            set_word(rnd, body, rnd.choice([0, 2] + ([8, 10, 12, 14] if rid == TABLE else [])))
        return True
    if rid == NAME and kind == 0 and len(body) >= 14:
        at = rnd.choice([0, 3, 4, 8])
        if at == 3:
            body[3] = rnd.choice(BYTE_LIMITS + [body[3] + 1 & 0xFF])
        else:
            set_word(rnd, body, at)
        return True
    if rid == CF and len(body) >= 12:
        if kind == 0:  # the bounding range, or the first range
            return set_word(rnd, body, rnd.choice([4, 6, 8, 10, 14, 16, 18, 20]))
        if kind == 1 and len(body) >= 24:  # the formula lengths of the first rule
            return set_word(rnd, body, rnd.choice([24, 26]) if len(body) > 27 else 24)
    if rid == CFEX and len(body) >= 16:
        return set_word(rnd, body, rnd.choice([12, 14, 16, 18, 20, 22, 24, 26, 28]))
    if rid == DV and len(body) >= 20:
        if kind < 2:  # the last rectangle: a column's high byte set, or a field at a limit
            field = rnd.choice([0, 2, 4, 6])
            at = len(body) - 8 + field
            if field >= 4 and rnd.random() < 0.5:
                body[at + 1] = rnd.choice([0x01, 0x3F, 0x40, 0xFF])
            else:
                set_word(rnd, body, at)
            return True
        at = rnd.randrange(4, len(body) - 1)
        body[at] = rnd.choice(BYTE_LIMITS)
        return True
    if tokens is not None:
        return mutate_tokens(rnd, body, *tokens)
    i = rnd.randrange(len(body)) if body else None
    if i is None:
        return False
    body[i] = rnd.choice(BYTE_LIMITS)
    return True


def change_records(rnd, data, offsets, stream, found, mutator):
    """One to three of the found records (start, id, size) changed in place by
    mutator(rnd, id, body), the stream's bytes put back where the compound
    file holds them; None when nothing changed."""
    out = bytearray(data)
    changed = False
    for start, rid, size in rnd.sample(found, min(len(found), rnd.choice([1, 1, 1, 2, 3]))):
        body = bytearray(stream[start:start + size])
        if mutator(rnd, rid, body) and len(body) == size:
            for k, b in enumerate(body):
                out[offsets[start + k]] = b
            changed = True
    return bytes(out) if changed and out != data else None


def mutate_xls_records(rnd, data):
    return mutate_xls_with(rnd, data, XLS_RECORDS, mutate_record)


# Tokens of one byte: the binary operators, the unary ones, the parenthesis
# and the missing argument.
ONE_BYTE_TOKENS = list(range(0x03, 0x12)) + [0x12, 0x13, 0x14, 0x15, 0x16]


def mutate_token_record(rnd, rid, body):
    """Tokens that make no single value, a block grown over its neighbours,
    or a name's text given a control character."""
    if rid in (ARRAY, TABLE) and len(body) >= 6 and rnd.random() < 0.5:
        if rnd.random() < 0.5:
            r2, = struct.unpack_from("<H", body, 2)
            struct.pack_into("<H", body, 2, min(0xFFFF, r2 + rnd.choice([1, 2, 5, 20, 300])))
        else:
            body[5] = min(0xFF, body[5] + rnd.choice([1, 2, 5]))
        return True
    if rid == NAME and len(body) >= 16 and body[3] > 0 and rnd.random() < 0.3:
        wide = body[14] & 1
        at = 15 + (2 * rnd.randrange(body[3]) if wide else rnd.randrange(body[3]))
        if at < len(body):
            body[at] = rnd.choice([0, 1, 0x09, 0x0A, 0x15, 0x1F])
            if wide and at + 1 < len(body):
                body[at + 1] = 0
            return True
    tokens = token_area(rid, body)
    if tokens is None or tokens[1] <= 0:
        return False
    start, length = tokens
    calls = [j for j in range(start, start + length - 3) if body[j] in (0x22, 0x42, 0x62)]
    singles = [j for j in range(start, start + length) if body[j] in ONE_BYTE_TOKENS]
    if calls and (not singles or rnd.random() < 0.5):
        j = rnd.choice(calls)
        count = body[j + 1] & 0x7F
        body[j + 1] = (body[j + 1] & 0x80) | (max(0, count + rnd.choice([-1, 1, 2])) & 0x7F)
        return True
    if singles:
        j = rnd.choice(singles)
        body[j] = rnd.choice([t for t in ONE_BYTE_TOKENS if t != body[j]])
        return True
    return False


def mutate_xls_tokens(rnd, data):
    return mutate_xls_with(rnd, data, {FORMULA, ARRAY, TABLE, SHRFMLA, NAME}, mutate_token_record)


# --- 3-D references, tables and styles ---------------------------------------

SHEET_NAME_RE = re.compile(r"<(?:\w+:)?sheet\b[^>]*?\bname=\"([^\"]*)\"")
CELL_REF_RE = re.compile(r"(?<![A-Za-z0-9_!:'\]$.])\$?[A-Z]{1,3}\$?[0-9]{1,7}(?::\$?[A-Z]{1,3}\$?[0-9]{1,7})?(?![0-9A-Za-z_(!\[])")


def quoted_sheet(name):
    return name if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.]*", name) and not parse_cell(name) else \
        "'" + name.replace("'", "''") + "'"


def sheet_span(rnd, sheets):
    """A 3-D sheet span over the workbook's sheets: in order, reversed, one sheet twice, past the
    last, a sheet the workbook lacks, or quoted as one name."""
    sheets = sheets or ["Sheet1"]
    first, last = rnd.choice(sheets), rnd.choice(sheets)
    kind = rnd.randrange(6)
    if kind == 0:
        a, b = sheets[0], sheets[-1]
    elif kind == 1:
        a, b = sheets[-1], sheets[0]
    elif kind == 2:
        a, b = first, first
    elif kind == 3:
        a, b = first, rnd.choice(["NoSuchSheet", "Sheet" + str(len(sheets) + 1), "#REF", ""])
    else:
        a, b = first, last
    if kind == 5:
        return "'%s:%s'" % (a.replace("'", "''"), b.replace("'", "''"))
    if not b:
        return quoted_sheet(a) + ":"
    if rnd.random() < 0.3:
        return "'%s:%s'" % (a.replace("'", "''"), b.replace("'", "''"))
    return quoted_sheet(a) + ":" + quoted_sheet(b)


def ref_3d(rnd, sheets, ref=None):
    area = ref or rnd.choice(["A1", "B2:C3", "A:A", "1:2", "$A$1:$B$2", "XFD1048576", "A1:XFD1048576", "A2:A5"])
    return sheet_span(rnd, sheets) + "!" + area


def mutate_formula_3d(rnd, text, sheets):
    """A formula whose references are made 3-D over the workbook's sheets, or given a 3-D
    reference in a function that takes one (SUM, COUNT, AVERAGE...) or one that does not."""
    refs = list(CELL_REF_RE.finditer(text))
    if refs and rnd.random() < 0.6:
        m = rnd.choice(refs)
        return text[:m.start()] + ref_3d(rnd, sheets, m.group(0)) + text[m.end():]
    fn = rnd.choice(["SUM", "COUNT", "AVERAGE", "MAX", "MIN", "PRODUCT", "COUNTA", "STDEV", "RANK", "INDEX",
                     "VLOOKUP", "OFFSET", "SUMPRODUCT", "COUNTIF", "ROWS", "AND", "_xlfn.TEXTJOIN", ""])
    inner = ref_3d(rnd, sheets)
    if fn == "RANK":
        call = "RANK(1," + inner + ")"
    elif fn in ("VLOOKUP", "COUNTIF"):
        call = fn + "(" + (inner + ",1" if fn == "COUNTIF" else "1," + inner + ",1,FALSE") + ")"
    elif fn == "_xlfn.TEXTJOIN":
        call = fn + "(\",\",TRUE," + inner + ")"
    else:
        call = fn + "(" + inner + ")" if fn else inner
    if not text or rnd.random() < 0.3:
        return call
    return text + rnd.choice(["+", "&", "-", ","]) + call


def workbook_sheets(parts):
    try:
        return [unescape(n) for n in SHEET_NAME_RE.findall(parts["xl/workbook.xml"].decode("utf-8"))]
    except (KeyError, UnicodeDecodeError):
        return []


def mutate_ref_3d_package(rnd, parts, names):
    """A cell formula, defined name, conditional format or validation formula made 3-D."""
    sheets = workbook_sheets(parts)
    pool = [n for n in names if re.match(r"xl/worksheets/sheet[^/]*\.xml$", n) or n == "xl/workbook.xml"]
    rnd.shuffle(pool)
    for name in pool:
        try:
            xml = parts[name].decode("utf-8")
        except UnicodeDecodeError:
            continue
        found = [(m.start(3), m.end(3), m.group(3) or "") for m in F_RE.finditer(xml) if m.group(3) is not None]
        found += [(m.start(3), m.end(3), m.group(3)) for m in PART_FORMULA_RE.finditer(xml)]
        if not found:
            continue
        start, end, body = rnd.choice(found)
        text = escape_text(mutate_formula_3d(rnd, unescape(body), sheets))
        parts[name] = (xml[:start] + text + xml[end:]).encode("utf-8")
        return True
    return False


TABLE_REF_RE = re.compile(r"(<(?:\w+:)?(?:table|autoFilter)\b[^>]*?\bref=\")([^\"]*)(\")")
TABLE_COLUMN_RE = re.compile(r"<(?:\w+:)?tableColumn\b[^>]*?(?:/>|>.*?</(?:\w+:)?tableColumn>)", re.S)


def table_names(parts, names):
    out = []
    for n in names:
        if re.match(r"xl/tables/[^/]*\.xml$", n):
            xml = parts[n].decode("utf-8", "replace")
            table = re.search(r"\b(?:displayName|name)=\"([^\"]*)\"", xml)
            columns = [unescape(c) for c in re.findall(r"<(?:\w+:)?tableColumn\b[^>]*?\bname=\"([^\"]*)\"", xml)]
            if table:
                out.append((unescape(table.group(1)), columns))
    return out


def structured_ref(rnd, tables):
    table, columns = rnd.choice(tables) if tables else ("Table1", ["a"])
    col = (rnd.choice(columns) if columns else "a").replace("[", "'[").replace("]", "']").replace("#", "'#")
    other = rnd.choice(["NoSuchColumn", "", col + " ", "#All", "[a]:[b]"])
    return rnd.choice([
        table + "[#All]", table + "[#Data]", table + "[#Headers]", table + "[#Totals]", table + "[]", table,
        table + "[" + col + "]", table + "[[#This Row],[" + col + "]]", table + "[@[" + col + "]]",
        table + "[@]", table + "[[#Headers],[#Data],[" + col + "]]", table + "[[#Totals],[" + col + "]]",
        table + "[[" + col + "]:[" + col + "]]", table + "[" + other + "]", "[@[" + col + "]]", "[" + col + "]",
        table + "[[#All],[" + col + "]:[" + other + "]]", "NoSuchTable[" + col + "]", table + "[#This Row]"])


def mutate_table_part(rnd, xml, tables, sheet_count):
    kind = rnd.randrange(8)
    if kind == 0:  # the table's or its filter's range moved, widened, reversed or past the sheet
        found = list(TABLE_REF_RE.finditer(xml))
        if found:
            m = rnd.choice(found)
            cell = parse_cell(m.group(2).split(":")[0]) or (1, 1)
            return xml[:m.start(2)] + mutate_ref(rnd, m.group(2), *cell) + xml[m.end(2):]
    if kind == 1:  # header and totals rows
        attr = rnd.choice(["headerRowCount", "totalsRowCount", "totalsRowShown", "insertRow", "insertRowShift"])
        value = rnd.choice(["0", "1", "2", "-1", "65536", "x"])
        head = re.search(r"<(?:\w+:)?table\b", xml)
        if head:
            if re.search(r"\b%s=\"[^\"]*\"" % attr, xml[head.start():head.start() + 2000]):
                return re.sub(r"\b%s=\"[^\"]*\"" % attr, '%s="%s"' % (attr, value), xml, count=1)
            return xml[:head.end()] + ' %s="%s"' % (attr, value) + xml[head.end():]
    if kind == 2:  # the table's id or name: taken, empty, a cell's name, spaces, past the limits
        attr = rnd.choice(["id", "name", "displayName"])
        value = rnd.choice(["0", "1", "2", "4294967295", "-1"]) if attr == "id" else \
            rnd.choice([t for t, _ in tables] + ["", "A1", "R1C1", "Table 1", "_xlnm.Print_Area", "Sheet1",
                                                 "T" * 300, "1abc", "a[b]", "TRUE"])
        return re.sub(r"(<(?:\w+:)?table\b[^>]*?\b%s=\")[^\"]*(\")" % attr,
                      lambda m: m.group(1) + escape_text(value).replace('"', "&quot;") + m.group(2), xml, count=1)
    columns = list(TABLE_COLUMN_RE.finditer(xml))
    if kind == 3 and columns:  # a column dropped or repeated, the count left
        m = rnd.choice(columns)
        if rnd.random() < 0.5:
            return xml[:m.start()] + xml[m.end():]
        return xml[:m.end()] + m.group(0) + xml[m.end():]
    if kind == 4 and columns:  # a column's name or id: taken, empty, with brackets, very long
        m = rnd.choice(columns)
        attr = rnd.choice(["name", "name", "id"])
        value = rnd.choice(["1", "0", "65536", "4294967295"]) if attr == "id" else \
            rnd.choice([c for _, cs in tables for c in cs] + ["", " ", "a]b", "[x]", "#All", "'", "c" * 300,
                                                              "_x0000_", "a\nb"])
        col = re.sub(r"\b%s=\"[^\"]*\"" % attr, '%s="%s"' % (attr, escape_text(value).replace('"', "&quot;")),
                     m.group(0), count=1)
        return xml[:m.start()] + col + xml[m.end():]
    if kind == 5 and columns:  # a totals function without its formula, or one unknown
        m = rnd.choice(columns)
        fn = rnd.choice(["custom", "sum", "countNums", "stdDev", "var", "none", "nonsense", ""])
        col = re.sub(r"\s*\btotalsRowFunction=\"[^\"]*\"", "", m.group(0))
        col = col.replace("<tableColumn ", '<tableColumn totalsRowFunction="%s" ' % fn, 1)
        return xml[:m.start()] + col + xml[m.end():]
    if kind == 6 and columns:  # a calculated column formula of structured references
        m = rnd.choice(columns)
        formula = escape_text(rnd.choice([structured_ref(rnd, tables), "SUM(" + structured_ref(rnd, tables) + ")",
                                          structured_ref(rnd, tables) + "*2", random_formula(rnd)]))
        col = re.sub(r"<(?:\w+:)?calculatedColumnFormula\b.*?</(?:\w+:)?calculatedColumnFormula>", "",
                     m.group(0), flags=re.S)
        element = "<calculatedColumnFormula>%s</calculatedColumnFormula>" % formula
        if col.endswith("/>"):
            col = col[:-2] + ">" + element + "</tableColumn>"
        else:
            col = col.replace(">", ">" + element, 1)
        return xml[:m.start()] + col + xml[m.end():]
    # the count of columns at odds with the columns
    return re.sub(r"(<(?:\w+:)?tableColumns\b[^>]*?\bcount=\")[0-9]*(\")",
                  lambda m: m.group(1) + rnd.choice(["0", "1", "2", "16385", "4294967295"]) + m.group(2), xml, count=1)


def mutate_table_package(rnd, parts, names):
    """A table part changed, or a cell formula given a structured reference to a table."""
    tables = table_names(parts, names)
    table_parts = [n for n in names if re.match(r"xl/tables/[^/]*\.xml$", n)]
    sheets = [n for n in names if re.match(r"xl/worksheets/sheet[^/]*\.xml$", n)]
    if table_parts and (rnd.random() < 0.7 or not sheets):
        name = rnd.choice(table_parts)
        xml = parts[name].decode("utf-8", "replace")
        new = mutate_table_part(rnd, xml, tables, len(sheets))
        if new is not None and new != xml:
            parts[name] = new.encode("utf-8")
            return True
        return False
    if not sheets:
        return False
    name = rnd.choice(sheets)
    xml = parts[name].decode("utf-8", "replace")
    found = [m for m in F_RE.finditer(xml) if m.group(3) is not None]
    if not found:
        return False
    m = rnd.choice(found)
    body = unescape(m.group(3))
    refs = list(CELL_REF_RE.finditer(body))
    if refs and rnd.random() < 0.5:
        r = rnd.choice(refs)
        body = body[:r.start()] + structured_ref(rnd, tables) + body[r.end():]
    else:
        fn = rnd.choice(["SUM(", "COUNTA(", "ROWS(", "INDEX(", "SUBTOTAL(109,", "("])
        body = fn + structured_ref(rnd, tables) + ")"
    parts[name] = (xml[:m.start(3)] + escape_text(body) + xml[m.end(3):]).encode("utf-8")
    return True


FORMAT_CODES = ["0" * 300, "#,##0.00;[Red]-#,##0.00;0;@", "[<100]0;[>=100]0.0;@", "@@@", "[$-F800]dddd, mmmm dd, yyyy",
                "0.00E+00E+00", "\"a\"\"b\"", "[h]:mm:ss.000", "yyyy" * 80, ";;;", "[Red][Blue][Green]0", "[$$-409]#",
                "0;0;0;0;0", "\\", "\"", "[", "*", "_", "?/?", "# ??/??????????", "[DBNum1]0", "[$-2000000]0",
                "0%%%%%%%", "[ss]", "[=1]\"one\";[=2]\"two\";0", "General;General", "0.0000000000000000000000000000"]


def mutate_styles_xml(rnd, xml):
    kind = rnd.randrange(6)
    if kind == 0:  # a number format's code
        found = list(re.finditer(r"(<(?:\w+:)?numFmt\b[^>]*?\bformatCode=\")([^\"]*)(\")", xml))
        if found:
            m = rnd.choice(found)
            return xml[:m.start(2)] + escape_text(rnd.choice(FORMAT_CODES)).replace('"', "&quot;") + xml[m.end(2):]
        head = re.search(r"<(?:\w+:)?styleSheet\b[^>]*>", xml)
        if head:
            fmt = '<numFmts count="1"><numFmt numFmtId="164" formatCode="%s"/></numFmts>' % \
                escape_text(rnd.choice(FORMAT_CODES)).replace('"', "&quot;")
            return xml[:head.end()] + fmt + xml[head.end():]
    if kind in (1, 2):  # an index of a format past its list, or one it lacks
        attr = rnd.choice(["numFmtId", "fontId", "fillId", "borderId", "xfId", "builtinId", "iLevel", "dxfId"])
        found = list(re.finditer(r"\b%s=\"([0-9]+)\"" % attr, xml))
        if found:
            m = rnd.choice(found)
            value = rnd.choice(["1", "2", "49", "50", "163", "164", "255", "256", "65535", "65536", "4294967295",
                                "-1", str(int(m.group(1)) + 1)])
            return xml[:m.start(1)] + value + xml[m.end(1):]
    if kind == 3:  # a list's count at odds with it
        found = list(re.finditer(r"(<(?:\w+:)?(?:fonts|fills|borders|cellXfs|cellStyleXfs|cellStyles|dxfs|numFmts)\b"
                                 r"[^>]*?\bcount=\")([0-9]+)(\")", xml))
        if found:
            m = rnd.choice(found)
            return xml[:m.start(2)] + rnd.choice(["0", "1", "65536", "4294967295"]) + xml[m.end(2):]
    if kind == 4:  # an element of a list dropped or repeated
        found = list(re.finditer(r"<(?:\w+:)?(xf|font|fill|border|dxf|cellStyle|numFmt)\b[^>]*?(?:/>|>.*?</(?:\w+:)?\1>)",
                                 xml, re.S))
        if found:
            m = rnd.choice(found)
            if rnd.random() < 0.5:
                return xml[:m.start()] + xml[m.end():]
            return xml[:m.end()] + m.group(0) * rnd.choice([1, 2, 40]) + xml[m.end():]
    # a value of a style at a limit: size, colour, alignment, protection
    found = list(re.finditer(r"\b(val|rgb|indexed|theme|tint|indent|textRotation|horizontal|vertical|"
                             r"patternType|style|hidden|locked)=\"([^\"]*)\"", xml))
    if found:
        m = rnd.choice(found)
        value = rnd.choice(["0", "-1", "255", "409", "410", "65536", "1E+308", "NaN", "FFFFFFFFF", "", "x", "181",
                            "-90", "91", "2147483648", "justify", "centerContinuous", "fill", "distributed"])
        return xml[:m.start(2)] + value + xml[m.end(2):]
    return None


def mutate_sheet_styles(rnd, xml):
    """A cell's, row's or column's style index, or a conditional format's dxfId, past its list."""
    found = list(re.finditer(r"<(?:\w+:)?(?:c|row|col)\b[^>]*?\bs=\"([0-9]+)\"", xml))
    found += list(re.finditer(r"<(?:\w+:)?(?:cfRule)\b[^>]*?\bdxfId=\"([0-9]+)\"", xml))
    found += list(re.finditer(r"<(?:\w+:)?(?:col)\b[^>]*?\bstyle=\"([0-9]+)\"", xml))
    if not found:
        cells = list(re.finditer(r"<(?:\w+:)?c\b(?![^>]*\bs=)", xml))
        if not cells:
            return None
        m = rnd.choice(cells)
        return xml[:m.end()] + ' s="%s"' % rnd.choice(["1", "2", "65535", "65536", "4294967295"]) + xml[m.end():]
    m = rnd.choice(found)
    value = rnd.choice(["0", "1", "2", "3", "255", "4000", "4095", "65535", "65536", "4294967295", "-1",
                        str(int(m.group(1)) + 1)])
    return xml[:m.start(1)] + value + xml[m.end(1):]


def mutate_styles_package(rnd, parts, names):
    sheets = [n for n in names if re.match(r"xl/worksheets/sheet[^/]*\.xml$", n)]
    if "xl/styles.xml" in parts and (rnd.random() < 0.6 or not sheets):
        name = "xl/styles.xml"
        new = mutate_styles_xml(rnd, parts[name].decode("utf-8", "replace"))
    elif sheets:
        name = rnd.choice(sheets)
        new = mutate_sheet_styles(rnd, parts[name].decode("utf-8", "replace"))
    else:
        return False
    if new is None:
        return False
    parts[name] = new.encode("utf-8")
    return True


# --- the same families in a compound file's Workbook stream ----------------

EXTERNSHEET, XF, FONT, FORMAT, STYLE, XFEXT, DXF = 0x0017, 0x00E0, 0x0031, 0x041E, 0x0293, 0x087D, 0x088D
CELL_RECORDS = (0x0203, 0x00FD, 0x0006, 0x0201, 0x027E, 0x0204, 0x0205)  # NUMBER, LABELSST, FORMULA, BLANK, RK...
MULRK, MULBLANK = 0x00BD, 0x00BE
PTG_3D = (0x3A, 0x5A, 0x7A, 0x3B, 0x5B, 0x7B, 0x3C, 0x5C, 0x7C, 0x3D, 0x5D, 0x7D)


def mutate_3d_record(rnd, rid, body):
    """An EXTERNSHEET entry's sheets (reversed, past the last, deleted, another book), or the
    entry a 3-D token names, or a token made 3-D's class of another."""
    if rid == EXTERNSHEET and len(body) >= 8:
        count, = struct.unpack_from("<H", body, 0)
        count = min(count, (len(body) - 2) // 6)
        if count == 0:
            return set_word(rnd, body, 0)
        at = 2 + 6 * rnd.randrange(count)
        book, first, last = struct.unpack_from("<HHH", body, at)
        kind = rnd.randrange(5)
        if kind == 0:
            struct.pack_into("<HH", body, at + 2, last, first) if first != last else \
                struct.pack_into("<HH", body, at + 2, first + 1 & 0xFFFF, first)
        elif kind == 1:
            struct.pack_into("<H", body, at + rnd.choice([2, 4]), rnd.choice([0xFFFE, 0xFFFF, 255, 256, first + 1,
                                                                              last + 1]) & 0xFFFF)
        elif kind == 2:
            struct.pack_into("<H", body, at, rnd.choice([0, 1, 2, 0xFFFF, book + 1]) & 0xFFFF)
        elif kind == 3:
            set_word(rnd, body, 0)
        else:
            struct.pack_into("<HH", body, at + 2, 0, rnd.choice([1, 2, 3, 0xFFFF]))
        return True
    tokens = token_area(rid, body)
    if tokens is None:
        return False
    start, length = tokens
    spots = [j for j in range(start, start + length - 2) if body[j] in PTG_3D]
    if not spots:
        return False
    j = rnd.choice(spots)
    kind = rnd.randrange(3)
    if kind == 0:  # the EXTERNSHEET entry named
        struct.pack_into("<H", body, j + 1, rnd.choice([0, 1, 2, 0xFFFF, 0x7FFF, 255, 256,
                                                        struct.unpack_from("<H", body, j + 1)[0] + 1]) & 0xFFFF)
    elif kind == 1:  # a reference made an error reference of the same size, or its class changed
        body[j] = rnd.choice([body[j] + 2 if body[j] & 0x0F in (0x0A, 0x0B) else body[j] - 2,
                              (body[j] & 0x1F) | rnd.choice([0x20, 0x40, 0x60])])
    elif j + 7 <= len(body):  # its cell's row or column at a limit
        struct.pack_into("<H", body, j + 3 + 2 * rnd.randrange(2), rnd.choice(WORD_LIMITS + [0xC000, 0x80FF]))
    return True


def mutate_style_record(rnd, rid, body):
    """An XF's font, format or parent past its list, a FONT's or FORMAT's fields at a limit, a
    STYLE's XF, or a cell's XF index past the list."""
    if rid in CELL_RECORDS and len(body) >= 6:
        struct.pack_into("<H", body, 4, rnd.choice([15, 16, 62, 63, 4000, 4050, 4095, 0x7FFF, 0xFFFF]))
        return True
    if rid in (MULRK, MULBLANK) and len(body) >= 8:
        step = 6 if rid == MULRK else 2
        count = (len(body) - 6) // step
        if count:
            struct.pack_into("<H", body, 4 + step * rnd.randrange(count), rnd.choice([63, 4000, 0xFFFF]))
            return True
    if rid == XF and len(body) >= 20:
        at = rnd.choice([0, 2, 4, 6, 8, 10, 12, 14, 16, 18])
        if at in (0, 2, 4):
            struct.pack_into("<H", body, at, rnd.choice([4, 5, 163, 164, 255, 256, 4095, 0xFFF0, 0xFFFF]))
        else:
            body[at + rnd.randrange(2)] = rnd.choice(BYTE_LIMITS)
        return True
    if rid == FONT and len(body) >= 15:
        at = rnd.choice([0, 2, 4, 6, 8, 10, 14])
        if at == 14:
            body[14] = rnd.choice([0, 1, 0x7F, 0xFF])
        else:
            set_word(rnd, body, at)
        return True
    if rid == FORMAT and len(body) >= 5:
        at = rnd.choice([0, 2, 4])
        if at == 4:
            body[4] = rnd.choice([0, 1])
        elif at == 2:
            struct.pack_into("<H", body, 2, rnd.choice([0, 1, 0xFF, 0x7FFF, 0xFFFF,
                                                        struct.unpack_from("<H", body, 2)[0] + 1]) & 0xFFFF)
        else:
            struct.pack_into("<H", body, 0, rnd.choice([0, 14, 49, 50, 163, 164, 0x1FF, 0xFFFF]))
        if at != 0 and len(body) > 6 and rnd.random() < 0.5:
            body[5 + rnd.randrange(len(body) - 5)] = rnd.choice([0x22, 0x5B, 0x5D, 0x3B, 0x40, 0x2A, 0x5C, 0x00])
        return True
    if rid == STYLE and len(body) >= 4:
        struct.pack_into("<H", body, 0, (struct.unpack_from("<H", body, 0)[0] & 0x8000) |
                         rnd.choice([0, 15, 16, 0xFFF, 0x7FFF]))
        if rnd.random() < 0.3:
            body[2] = rnd.choice(BYTE_LIMITS)
        return True
    if rid in (XFEXT, DXF) and len(body) >= 16:
        at = rnd.randrange(12, len(body) - 1)
        body[at] = rnd.choice(BYTE_LIMITS) if rnd.random() < 0.5 else body[at] ^ (1 << rnd.randrange(8))
        return True
    return False


def workbook_records(data):
    """The offsets of the Workbook stream's bytes, the stream, and its records as (start of
    the body, id, size), or None."""
    offsets = cfb_stream_offsets(data)
    if offsets is None:
        return None
    stream = bytearray(data[o] for o in offsets)
    found = []
    p = 0
    while p + 4 <= len(stream):
        rid, size = struct.unpack_from("<HH", stream, p)
        if p + 4 + size <= len(stream):
            found.append((p + 4, rid, size))
        p += 4 + size
    return offsets, stream, found


def mutate_xls_with(rnd, data, wanted, mutator, weight=None):
    walked = workbook_records(data)
    if walked is None:
        return None
    offsets, stream, records = walked
    found = [r for r in records if r[1] in wanted]
    if weight:
        found = [r for r in found if weight(r, stream)]
    if not found:
        return None
    return change_records(rnd, data, offsets, stream, found, mutator)


def has_3d_token(record, stream):
    start, rid, size = record
    if rid == EXTERNSHEET:
        return True
    return any(b in PTG_3D for b in stream[start:start + size])


def mutate_xls_3d(rnd, data):
    return mutate_xls_with(rnd, data, {EXTERNSHEET, FORMULA, ARRAY, SHRFMLA, NAME}, mutate_3d_record, has_3d_token)


def mutate_xls_styles(rnd, data):
    wanted = {XF, FONT, FORMAT, STYLE, XFEXT, DXF}
    if rnd.random() < 0.3:
        wanted = set(CELL_RECORDS) | {MULRK, MULBLANK}
    return mutate_xls_with(rnd, data, wanted, mutate_style_record)


def is_package(data):
    return data[:2] == b"PK"


def is_compound(data):
    return data[:8] == CFB_MAGIC


def make_mutant(rnd, data, families):
    for _ in range(8):
        kinds = PACKAGE_FAMILIES if is_package(data) else COMPOUND_FAMILIES if is_compound(data) else OTHER_FAMILIES
        allowed = [f for f in families if f in kinds]
        if not allowed:
            return None, None
        family = rnd.choices(allowed, weights=[WEIGHTS.get(f, 1) for f in allowed])[0]
        try:
            out = mutant_of_family(rnd, data, family)
        except (struct.error, ValueError, IndexError) as e:
            # A mutation that does not fit this seed's bytes: another draw.
            sys.stderr.write("mutation %s failed: %s\n" % (family, e))
            continue
        if out is not None:
            return out, family
    return None, None


# --- the sixth round's families: directories, validations, comments, chart
# series and number formats ----------------------------------------------

def cfb_directory(data):
    """The file offsets of every directory entry (128 bytes each) of a
    compound file, or None."""
    if data[:8] != CFB_MAGIC or len(data) < 1024:
        return None
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    if sector != 512:
        return None
    count = len(data) // sector - 1
    fat = []
    for f in [v for v in struct.unpack_from("<109I", data, 76) if v < count]:
        fat += struct.unpack_from("<128I", data, (f + 1) * sector)
    out, s = [], struct.unpack_from("<I", data, 48)[0]
    while s < count and s < len(fat) and len(out) < 4 * count:
        out += [(s + 1) * sector + 128 * k for k in range(4)]
        s = fat[s]
    return out or None


def mutate_cfb_directory(rnd, data):
    entries = cfb_directory(data)
    if not entries:
        return None
    b = bytearray(data)
    used = [e for e in entries if b[e + 66] in (1, 2, 5)]
    if len(used) < 2:
        return None
    e = rnd.choice(used[1:])
    kind = rnd.randrange(7)
    if kind == 0:  # a name made another entry's, or one a reader looks for
        if rnd.random() < 0.5:
            other = rnd.choice(used[1:])
            name, n = bytes(b[other:other + 64]), struct.unpack_from("<H", b, other + 64)[0]
        else:
            word = rnd.choice(["Workbook", "Book", "WORKBOOK", "workbook"])
            name, n = (word + "\0").encode("utf-16-le").ljust(64, b"\0"), 2 * len(word) + 2
        b[e:e + 64] = name[:64]
        struct.pack_into("<H", b, e + 64, min(n, 64))
    elif kind in (1, 2):  # a sibling or child link moved or cut
        at = e + rnd.choice([68, 72, 76])
        struct.pack_into("<I", b, at, rnd.choice([0xFFFFFFFF, rnd.randrange(len(entries)), 0, len(entries) + 5]))
    elif kind == 3:  # the colour or the type
        if rnd.random() < 0.5:
            b[e + 67] ^= 1
        else:
            b[e + 66] = rnd.choice([0, 1, 2, 3, 5])
    elif kind == 4:  # the root's child link
        struct.pack_into("<I", b, used[0] + 76, rnd.randrange(len(entries)))
    elif kind == 5:  # a size or first sector at a limit
        struct.pack_into("<I", b, e + rnd.choice([116, 120]), rnd.choice([0, 1, 4095, 4096, 0x7FFFFFFF, 0xFFFFFFFE]))
    else:  # two entries' names swapped
        other = rnd.choice(used[1:])
        a, c = bytes(b[e:e + 66]), bytes(b[other:other + 66])
        b[e:e + 66], b[other:other + 66] = c, a
    return bytes(b) if bytes(b) != data else None


DV_RE = re.compile(r"<dataValidation\b.*?</dataValidation>|<dataValidation\b[^>]*/>", re.S)
SQREF_RE = re.compile(r'sqref="([^"]*)"')


def mutate_validations_xml(rnd, xml):
    found = list(DV_RE.finditer(xml))
    if not found:
        return None
    m = rnd.choice(found)
    rule = m.group(0)
    kind = rnd.randrange(4)
    if kind == 0:  # the rule repeated over cells of its own, over each other, or over whole columns
        n = rnd.choice([100, 1000, 5000])
        shape = rnd.randrange(3)
        copies = []
        for k in range(n):
            ref = ("%s%d" % (col_name(k % 200 + 1), k // 200 + 1) if shape == 0 else
                   "A%d:C%d" % (k + 1, k + 3) if shape == 1 else "%s:%s" % (col_name(k % 16384 + 1),
                                                                           col_name(k % 16384 + 1)))
            copies.append(SQREF_RE.sub('sqref="%s"' % ref, rule, count=1))
        return xml[:m.start()] + "".join(copies) + xml[m.end():]
    ranges = SQREF_RE.search(rule)
    if not ranges:
        return None
    choice = rnd.choice(["A1:XFD1048576", "A:A", "1:1", "B5:A1", "", "A1 A1 A1", "A1:A1048576 B2",
                         ranges.group(1) + " A1:D10"])
    return xml[:m.start()] + SQREF_RE.sub('sqref="%s"' % choice, rule, count=1) + xml[m.end():]


def mutate_dv_record(rnd, rid, body):
    if len(body) < 20:
        return False
    # The last rectangle moved to the first rows and columns, where earlier
    # rules lie, or widened.
    at = len(body) - 8
    r1, r2, c1, c2 = struct.unpack_from("<HHHH", body, at)
    choice = rnd.randrange(3)
    if choice == 0:
        struct.pack_into("<HHHH", body, at, 0, max(r2 - r1, 0), 0, max(c2 - c1, 0))
    elif choice == 1:
        struct.pack_into("<HHHH", body, at, 0, 0xFFFF, c1, c2)
    else:
        struct.pack_into("<HHHH", body, at, r1, r2, 0, 0xFF)
    return True


COMMENT_RE = re.compile(r"<comment\b.*?</comment>", re.S)
NOTE_SHAPE_RE = re.compile(r"<v:shape\b(?:(?!</v:shape>).)*?ObjectType=\"Note\".*?</v:shape>", re.S)


def part_matching(rnd, parts, names, pattern):
    """One part whose name matches, and its text, or (None, None)."""
    found = [n for n in names if re.match(pattern, n)]
    if not found:
        return None, None
    name = rnd.choice(found)
    return name, parts[name].decode("utf-8")


def mutate_comments_package(rnd, parts, names):
    name, xml = part_matching(rnd, parts, names, r"xl/comments[^/]*\.xml$")
    if name is None:
        return False
    found = list(COMMENT_RE.finditer(xml))
    kind = rnd.randrange(3)
    if kind == 0 or not found:
        # The legacy drawing dropped: a comments part without one.
        changed = False
        for n in names:
            if n.startswith("xl/worksheets/_rels/"):
                text = parts[n].decode("utf-8")
                new = re.sub(r"<Relationship\b[^>]*vmlDrawing[^>]*/>", "", text)
                if new != text:
                    parts[n] = new.encode("utf-8")
                    changed = True
        return changed
    m = rnd.choice(found)
    one = m.group(0)
    if kind == 1:
        n = rnd.choice([256, 1000, 4000])
        copies = [re.sub(r'ref="[^"]*"', 'ref="%s%d"' % (col_name(k % 50 + 1), k // 50 + 1), one, count=1)
                  for k in range(n)]
        xml = xml[:m.start()] + "".join(copies) + xml[m.end():]
        # With a note shape of the legacy drawing repeated at the same cells:
        # boxes drawn alike, every seventh with a fill of its own, one with a
        # style item longer than a unit counts and one whose shadow is off.
        vml = [v for v in names if re.search(r"xl/drawings/vmlDrawing[^/]*\.vml$", v)]
        shape = None
        for v in vml:
            text = parts[v].decode("utf-8", "replace")
            note = NOTE_SHAPE_RE.search(text)
            if note:
                shape = (v, text, note)
                break
        if shape and rnd.random() < 0.5:
            v, text, note = shape
            drawn = []
            for k in range(n):
                s = re.sub(r"<x:Row>\s*\d+\s*</x:Row>", "<x:Row>%d</x:Row>" % (k // 50), note.group(0), count=1)
                s = re.sub(r"<x:Column>\s*\d+\s*</x:Column>", "<x:Column>%d</x:Column>" % (k % 50), s, count=1)
                s = re.sub(r"\bid=([\"'])[^\"']*\1", 'id="_x0000_s%d"' % (1025 + k), s, count=1)
                if k % 7 == 3:
                    s = re.sub(r"fillcolor=([\"'])[^\"']*\1", 'fillcolor="#%06x"' % rnd.randrange(1 << 24), s, count=1)
                if k == n // 2:
                    s = re.sub(r"\bstyle=([\"'])", lambda q: "style=%smso-x:%s;" % (q.group(1), "y" * 70000), s,
                               count=1)
                if k == n // 3:
                    s = re.sub(r"<v:shadow on=([\"'])t\1", '<v:shadow on="f"', s, count=1)
                drawn.append(s)
            parts[v] = (text[:note.start()] + "".join(drawn) + text[note.end():]).encode("utf-8")
    else:
        ref = rnd.choice(["XFD1048576", "A1048576", "XFD1", "A0", "ZZZZ1", "A1:B2", ""])
        xml = xml[:m.start()] + re.sub(r'ref="[^"]*"', 'ref="%s"' % ref, one, count=1) + xml[m.end():]
    parts[name] = xml.encode("utf-8")
    return True


SERIES_F_RE = re.compile(r"(<c:(?:val|cat|xVal|yVal)>.*?<c:f>)(.*?)(</c:f>)", re.S)
SER_RE = re.compile(r"<c:ser>.*?</c:ser>", re.S)


def mutate_chart_package(rnd, parts, names):
    name, xml = part_matching(rnd, parts, names, r"xl/charts/chart[^/]*\.xml$")
    if name is None:
        return False
    refs = list(SERIES_F_RE.finditer(xml))
    if not refs:
        return False
    if rnd.random() < 0.3:
        series = list(SER_RE.finditer(xml))
        if series:
            m = rnd.choice(series)
            copies = [re.sub(r'(<c:(?:idx|order) val=")\d+', r"\g<1>%d" % (k + 100), m.group(0)) for k in
                      range(rnd.choice([16, 64, 254]))]
            xml = xml[:m.end()] + "".join(copies) + xml[m.end():]
            parts[name] = xml.encode("utf-8")
            return True
    m = rnd.choice(refs)
    text = m.group(2)
    sheet = text.rsplit("!", 1)[0] + "!" if "!" in text else ""
    new = rnd.choice([sheet + "$A:$A", sheet + "$B:$D", sheet + "$1:$1", sheet + "$A$1:$A$1048576",
                      sheet + "$A$1:$XFD$1", sheet + "$A$2:$A$1000000", "Nowhere!$A:$A", sheet + "$A:$A,$C:$C",
                      sheet + "#REF!", "(" + text + "," + text + ")"])
    xml = xml[:m.start(2)] + new + xml[m.end(2):]
    parts[name] = xml.encode("utf-8")
    return True


NUMFMT_RE = re.compile(r'(<(?:\w+:)?numFmt\b[^>]*formatCode=")([^"]*)(")')


def long_format_code(rnd, code):
    n = rnd.choice([255, 256, 300, 1000, 4096, 4097, 5000])
    piece = rnd.choice(['0.00', '&quot;x&quot;', '[Red]', '#,##0;', '@', 'yyyy-mm-dd ', '[&gt;100]0;'])
    out = code
    while len(out) < n:
        out += piece
    return out[:n]


def mutate_number_formats_package(rnd, parts, names):
    if "xl/styles.xml" not in parts:
        return False
    xml = parts["xl/styles.xml"].decode("utf-8")
    found = list(NUMFMT_RE.finditer(xml))
    if found:
        m = rnd.choice(found)
        xml = xml[:m.start(2)] + long_format_code(rnd, m.group(2)) + xml[m.end(2):]
    else:
        code = long_format_code(rnd, "0.00")
        xml = re.sub(r"(<styleSheet\b[^>]*>)", r'\1<numFmts count="1"><numFmt numFmtId="170" formatCode="%s"/>'
                     r"</numFmts>" % code.replace("\\", "\\\\"), xml, count=1)
        xml = re.sub(r'(<cellXfs\b[^>]*>\s*<xf\b)', r'\1 numFmtId="170" applyNumberFormat="1"', xml, count=1)
    parts["xl/styles.xml"] = xml.encode("utf-8")
    return True


def mutate_format_record(rnd, rid, body):
    if len(body) < 5:
        return False
    struct.pack_into("<H", body, 2, rnd.choice([255, 256, 300, 0x7FFF, 0xFFFF, len(body)]))
    return True


def mutant_of_family(rnd, data, family):
    if family == "byte-flip":
        return flip_bytes(rnd, data)
    if family == "cfb-directory":
        return mutate_cfb_directory(rnd, data)
    if is_compound(data) and family == "validations":
        return mutate_xls_with(rnd, data, {DV}, mutate_dv_record)
    if is_compound(data) and family == "number-formats":
        return mutate_xls_with(rnd, data, {FORMAT}, mutate_format_record)
    if family == "xls-records":
        return mutate_xls_records(rnd, data)
    if family == "xls-tokens":
        return mutate_xls_tokens(rnd, data)
    if is_compound(data) and family == "ref-3d":
        return mutate_xls_3d(rnd, data)
    if is_compound(data) and family == "styles":
        return mutate_xls_styles(rnd, data)
    return mutate_package(rnd, data, family)


# A selector byte every workbook mutant takes (--selector), in place of the draw.
FIXED_SELECTOR = None


def selector(rnd):
    if FIXED_SELECTOR is not None:
        return FIXED_SELECTOR
    x = rnd.random()
    return 0x1F if x < 0.6 else 0x3F if x < 0.7 else 0x60 if x < 0.8 else rnd.randrange(256)


def seed_files(paths):
    files = []
    for p in paths:
        if os.path.isdir(p):
            files += [os.path.join(p, n) for n in sorted(os.listdir(p)) if os.path.isfile(os.path.join(p, n))]
        elif os.path.isfile(p):
            files.append(p)
    seeds = []
    for f in files:
        with open(f, "rb") as fh:
            data = fh.read()
        if f.endswith(".in") or f.endswith(".bin"):
            data = data[1:]  # behind a selector byte already
        seeds.append((os.path.basename(f), data))
    return seeds


FORMULA_TARGETS = {"formula_parser", "formula_tokens"}


def formula_mutant(rnd, data):
    """A formula target's input: its option byte (kept or drawn), then the text changed."""
    text = data[1:].decode("latin-1") if data else ""
    option = data[0] if data and rnd.random() < 0.5 else rnd.randrange(256)
    return bytes([option]) + ("=" + mutate_formula(rnd, text.lstrip("="))).encode("latin-1", "replace"), \
        "formula-text"


def make_batch(rnd, seeds, families, folder, count, target="workbook_open"):
    os.makedirs(folder, exist_ok=True)
    made = {}
    n = 0
    tries = 0
    while n < count and tries < count * 20:
        tries += 1
        name, data = rnd.choice(seeds)
        if target in FORMULA_TARGETS:
            out, family = formula_mutant(rnd, data)
            with open(os.path.join(folder, "m%04d-%s-%s" % (n, family, re.sub(r"[^\w.]", "_", name))), "wb") as fh:
                fh.write(out)
            made[family] = made.get(family, 0) + 1
            n += 1
            continue
        out, family = make_mutant(rnd, data, families)
        if out is None:
            continue
        with open(os.path.join(folder, "m%04d-%s-%s" % (n, family, re.sub(r"[^\w.]", "_", name))), "wb") as fh:
            fh.write(bytes([selector(rnd)]) + out)
        made[family] = made.get(family, 0) + 1
        n += 1
    return made


def sanitizer_stack():
    want = 64 * 1024 * 1024
    _, hard = resource.getrlimit(resource.RLIMIT_STACK)
    resource.setrlimit(resource.RLIMIT_STACK, (want if hard == resource.RLIM_INFINITY else min(want, hard), hard))


def replay(driver, paths, timeout, target="workbook_open", input_timeout=None, times=None):
    """Runs the driver on the paths: (exit code or "timeout", output). With
    input_timeout, one input that runs longer ends the run as a time-out
    however long the batch may take; times, a list, gets (seconds, input)
    for every input the driver started."""
    env = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen", UBSAN_OPTIONS="print_stacktrace=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(ROOT, "tests", "support", "lsan.supp"))
    # The stack test.sh gives the sanitizer build: its unoptimised frames
    # need more than 8 MB for the deepest formulas the parser accepts.
    p = subprocess.Popen([driver, target] + paths, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                         preexec_fn=sanitizer_stack)
    lines, state = [], {"input": None, "since": time.time()}
    started = time.time()

    def read():
        for raw in p.stdout:
            line = raw.decode("utf-8", "replace")
            lines.append(line)
            m = re.match(r"(.*) \([0-9]+ bytes\)$", line.rstrip("\n"))
            if m:
                now = time.time()
                if state["input"] is not None and times is not None:
                    times.append((now - state["since"], state["input"]))
                state["input"], state["since"] = m.group(1), now

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    code = None
    while code is None:
        reader.join(0.2)
        code = p.poll()
        now = time.time()
        if code is None and (now - started > timeout or
                             (input_timeout is not None and now - state["since"] > input_timeout)):
            p.kill()
            p.wait()
            reader.join(5)
            return "timeout", "".join(lines)
    reader.join(5)
    if state["input"] is not None and times is not None:
        times.append((time.time() - state["since"], state["input"]))
    return code, "".join(lines)


def run(args):
    rnd = random.Random(args.seed)
    seeds = seed_files(args.seeds)
    families = args.families.split(",") if args.families else FAMILIES
    os.makedirs(os.path.join(args.out, "findings"), exist_ok=True)
    log = open(os.path.join(args.out, "mutants.log"), "a")
    end = time.time() + args.minutes * 60
    batch_no = 0
    total = 0
    findings = 0
    while time.time() < end:
        folder = os.path.join(args.out, "batch")
        shutil.rmtree(folder, ignore_errors=True)
        made = make_batch(rnd, seeds, families, folder, args.batch, args.target)
        start = time.time()
        times = []
        code, output = replay(args.driver, [folder], args.batch_timeout, args.target, args.input_timeout, times)
        slowest = max(times) if times else (0, "")
        found = []
        if code != 0:
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                c, out = replay(args.driver, [path], args.input_timeout, args.target)
                if c != 0:
                    kept = os.path.join(args.out, "findings", "b%d-%s" % (batch_no, name))
                    shutil.copy(path, kept)
                    with open(kept + ".log", "w") as fh:
                        fh.write("exit %s\n%s" % (c, out[-20000:]))
                    found.append(name)
        total += sum(made.values())
        findings += len(found)
        log.write("%s batch %d: %d mutants %s, %.1f s (slowest %.1f s %s), exit %s, findings %s\n" % (
            time.strftime("%H:%M:%S", time.gmtime()), batch_no, sum(made.values()),
            ",".join("%s=%d" % kv for kv in sorted(made.items())), time.time() - start, slowest[0],
            os.path.basename(slowest[1]), code, " ".join(found)))
        log.flush()
        batch_no += 1
    log.write("done: %d batches, %d mutants, %d findings\n" % (batch_no, total, findings))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    mk = sub.add_parser("make")
    mk.add_argument("--out", required=True)
    mk.add_argument("--count", type=int, default=100)
    mk.add_argument("--target", default="workbook_open")
    rn = sub.add_parser("run")
    rn.add_argument("--out", required=True)
    rn.add_argument("--driver", required=True)
    rn.add_argument("--minutes", type=float, default=30)
    rn.add_argument("--batch", type=int, default=100)
    rn.add_argument("--batch-timeout", type=float, default=600)
    rn.add_argument("--input-timeout", type=float, default=60,
                    help="seconds one input may take, in its batch and replayed alone")
    rn.add_argument("--target", default="workbook_open",
                    help="workbook_open, or formula_parser / formula_tokens (seeds: an option byte, then a text)")
    for p in (mk, rn):
        p.add_argument("--seed", type=int, default=1)
        p.add_argument("--families", help="comma-separated; all when not given: " + ",".join(FAMILIES))
        p.add_argument("--selector", help="the selector byte of every workbook mutant, as 0x60; drawn when not given")
        p.add_argument("--weights", help="family=weight pairs, comma-separated, in place of WEIGHTS' (number-formats=2: "
                       "a family that fits every seed drawn less often)")
        p.add_argument("seeds", nargs="+")
    args = ap.parse_args()
    for pair in (args.weights or "").split(","):
        if pair:
            family, weight = pair.split("=")
            if family not in FAMILIES:
                ap.error("no family %s" % family)
            WEIGHTS[family] = float(weight)
    if args.selector:
        global FIXED_SELECTOR
        FIXED_SELECTOR = int(args.selector, 0) & 0xFF
    if args.cmd == "make":
        families = args.families.split(",") if args.families else FAMILIES
        made = make_batch(random.Random(args.seed), seed_files(args.seeds), families, args.out, args.count,
                          args.target)
        print(made)
    else:
        run(args)


if __name__ == "__main__":
    sys.exit(main())
