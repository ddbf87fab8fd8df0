#!/usr/bin/env python3
"""Writes workbooks whose recalculation asks for unbounded work: recursion, data tables of heavy formulas, a
value per element of 2^20 element arrays, texts growing element by element, criteria from whole columns.

  make_bombs.py OUT   every workbook into the folder OUT (the "1m" ones hold 1,048,576 numbers in A, about
                      6 MB each), for timing a plain build on them (fuzz/campaigns.md);
  make_bombs.py       the ones kept into fuzz/crashes/workbook_open/, behind the selector byte 0x20 (recalculate
                      after the open), which CTest replays: only the recursion ends in seconds in the sanitizer
                      build; the others take 24 to 145 s there each (fuzz/campaigns.md).

The small sheet: A1:A200 numbers, B1:B200 texts, C1:C200 dates, a number and a text at row 1048576. The
formula stands in E1 (as an array formula where the shape asks for one). The chains are column A alone, A1
their head. Deterministic."""
import io
import os
import sys
import zipfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
CRASHES = os.path.join(HERE, "..", "crashes", "workbook_open")
MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
SHEET_CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."
RECALCULATE = b"\x20"
BIG = 1048576


def package(sheet_xml, names="", calc=""):
    def rels(items):
        return ('<Relationships xmlns="%s">' % PKG_REL_NS +
                "".join('<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (i, REL_NS, kind, target)
                        for i, kind, target in items) + "</Relationships>")
    types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%sworksheet+xml"/>'
             '<Override PartName="/xl/styles.xml" ContentType="%sstyles+xml"/></Types>'
             % (SHEET_CT, SHEET_CT, SHEET_CT))
    book = ('<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>%s%s'
            '</workbook>' % (MAIN_NS, REL_NS, "<definedNames>%s</definedNames>" % names if names else "", calc))
    # Style 1 shows a date.
    styles = ('<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill '
              'patternType="gray125"/></fill></fills><borders count="1"><border/></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
              '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
              '</styleSheet>' % MAIN_NS)
    parts = [("[Content_Types].xml", types),
             ("_rels/.rels", rels([("rId1", "officeDocument", "xl/workbook.xml")])),
             ("xl/workbook.xml", book),
             ("xl/_rels/workbook.xml.rels", rels([("rId1", "worksheet", "worksheets/sheet1.xml"),
                                                   ("rId2", "styles", "styles.xml")])),
             ("xl/worksheets/sheet1.xml", sheet_xml), ("xl/styles.xml", styles)]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zf:
        for name, text in parts:
            zf.writestr(zipfile.ZipInfo(name, date_time=(2026, 12, 17, 0, 0, 0)), text,
                        compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


def formula(ref, text, array=False):
    kind = ' t="array" ref="%s"' % ref if array else ""
    return '<c r="%s"><f%s>%s</f></c>' % (ref, kind, escape(text))


def sheet(rows):
    """rows: {row: [cell xml in column order]}; a sheet of those rows in order."""
    body = "".join('<row r="%d">%s</row>' % (r, "".join(rows[r])) for r in sorted(rows))
    return '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN_NS, body)


def small_rows():
    rows = {}
    for r in range(1, 201):
        rows[r] = ['<c r="A%d"><v>%d</v></c>' % (r, (r * 37) % 101),
                   '<c r="B%d" t="inlineStr"><is><t>t%d</t></is></c>' % (r, r % 50),
                   '<c r="C%d" s="1"><v>%d</v></c>' % (r, 45000 + r)]
    rows[BIG] = ['<c r="A%d"><v>7</v></c>' % BIG, '<c r="B%d" t="inlineStr"><is><t>last</t></is></c>' % BIG]
    return rows


def million_rows():
    return {r: ['<c r="A%d"><v>%d</v></c>' % (r, (r * 7919) % 1048573)] for r in range(1, BIG + 1)}


def with_cells(rows, cells):
    """The rows with cells added (cells: (row, column number, xml)), each row's cells kept in column order."""
    out = {r: [(i, c) for i, c in enumerate(cs)] for r, cs in rows.items()}
    for r, col, xml in cells:
        out.setdefault(r, []).append((100 + col, xml))
    return {r: [c for _, c in sorted(cs)] for r, cs in out.items()}


def col_name(n):
    s = ""
    while n:
        n, k = divmod(n - 1, 26)
        s = chr(65 + k) + s
    return s


def in_e1(text, array=False, big=False):
    rows = million_rows() if big else small_rows()
    return package(sheet(with_cells(rows, [(1, 5, formula("E1", text, array))])))


def rewritten_per_element(elements, body):
    # Element a of the array starts from a text of a characters and rewrites it 16 times.
    return ('ROWS(_xlfn.MAKEARRAY(%d,1,_xlfn.LAMBDA(_xlpm.a,_xlpm.x,_xlfn.REDUCE(REPT("x",_xlpm.a),'
            '_xlfn.SEQUENCE(16),_xlfn.LAMBDA(_xlpm.c,_xlpm.y,%s)))))' % (elements, body))


def one_variable_table():
    # G1 the formula, F2:F1001 the values put into H1, G2:G1001 the table.
    cells = [(1, 7, formula("G1", "SUMPRODUCT((ROW(1:1048576)>H1)*1)")), (1, 8, '<c r="H1"><v>0</v></c>')]
    for r in range(2, 1002):
        cells.append((r, 6, '<c r="F%d"><v>%d</v></c>' % (r, r * 1000)))
        cells.append((r, 7, '<c r="G%d">%s</c>' % (
            r, '<f t="dataTable" ref="G2:G1001" dt2D="0" dtr="0" r1="H1"/>' if r == 2 else "")))
    return package(sheet(with_cells(small_rows(), cells)))


def two_variable_table():
    # AT1 the formula; AU1:CB1 the values put into AQ1, AT2:AT1001 those put into AR1; AU2:CB1001 the table.
    first, last = 47, 47 + 33
    cells = [(1, 43, '<c r="AQ1"><v>0</v></c>'), (1, 44, '<c r="AR1"><v>0</v></c>'),
             (1, 46, formula("AT1", "SUMPRODUCT((ROW(1:1048576)>AQ1)*(ROW(1:1048576)<AR1))"))]
    for c in range(first, last + 1):
        cells.append((1, c, '<c r="%s1"><v>%d</v></c>' % (col_name(c), (c - first) * 30000)))
    table = '<f t="dataTable" ref="%s2:%s1001" dt2D="1" dtr="0" r1="AQ1" r2="AR1"/>' % (col_name(first),
                                                                                         col_name(last))
    for r in range(2, 1002):
        cells.append((r, 46, '<c r="AT%d"><v>%d</v></c>' % (r, r * 1000)))
        for c in range(first, last + 1):
            cells.append((r, c, '<c r="%s%d">%s</c>' % (col_name(c), r, table if (r, c) == (2, first) else "")))
    return package(sheet(with_cells(small_rows(), cells)))


def fib():
    name = ('<definedName name="FIB">_xlfn.LAMBDA(_xlpm.n,IF(_xlpm.n&lt;2,_xlpm.n,'
            'FIB(_xlpm.n-1)+FIB(_xlpm.n-2)))</definedName>')
    return package(sheet(with_cells(small_rows(), [(1, 5, formula("E1", "FIB(40)"))])), name)


def chain(cells, link, ring=False):
    """Column A of `cells` formulas, each reading the next cell through `link` (row r, {r} and {n} the next row
    put in) plus 1, the last the number 1; as a ring, the last cell reads the first and halves it, under
    iterative calculation (100 steps), so that the ring converges."""
    rows = {}
    for r in range(1, cells + 1):
        n = r % cells + 1
        if r == cells and not ring:
            rows[r] = ['<c r="A%d"><v>1</v></c>' % r]
            continue
        text = link.replace("{r}", str(r)).replace("{n}", str(n))
        text = text + ("*0.5+1" if ring and r == cells else "+1" if not ring else "")
        rows[r] = [formula("A%d" % r, text)]
    calc = '<calcPr iterate="1" iterateCount="100" iterateDelta="0.000001"/>' if ring else ""
    return package(sheet(rows), calc=calc)


SEQ = "_xlfn.SEQUENCE(1048576)"
BOMBS = [
    ("countifs_two_criterion_arrays", lambda: in_e1(
        'SUMPRODUCT(COUNTIFS(A:A,ROW(1:1048576),C:C,">"&(MOD(ROW(1:1048576)*7919,1048573)+40000)))'), False),
    ("countifs_dense_column_1m", lambda: in_e1('SUMPRODUCT(COUNTIFS(A:A,">"&A:A,A:A,"<"&(A:A+1000)))', big=True),
     False),
    ("percentrank_of_2p20_x", lambda: in_e1(
        "SUM(IFERROR(PERCENTRANK(MOD(ROW(1:1048576)*7919,1048573),MOD(ROW(1:1048576)*104729,1048573)),0))",
        array=True), False),
    ("rank_in_dense_column_1m", lambda: in_e1(
        "SUM(IFERROR(RANK(MOD(ROW(1:1048576)*7919,1048573),A:A),0))", array=True, big=True), False),
    ("match_in_dense_column_1m", lambda: in_e1(
        "SUM(IFERROR(MATCH(MOD(ROW(1:1048576)*104729,1048573),A:A,0),0))", array=True, big=True), False),
    ("wildcard_match_of_2p20_texts", lambda: in_e1(
        'SUMPRODUCT(--ISNUMBER(MATCH(ROW(1:1048576)&"*",MOD(ROW(1:1048576)*7919,1048573)&"",0)))'), False),
    ("recursive_lambda_fib_40", fib, True),
    ("data_table_1000_rows_heavy_formula", one_variable_table, False),
    ("data_table_1000_by_34_heavy_formula", two_variable_table, False),
    ("sort_unique_filter_of_sequence", lambda: in_e1(
        "SUM(_xlfn._xlws.SORT(MOD(%s*7919,1000003)))+ROWS(_xlfn.UNIQUE(MOD(%s*7919,1000003)))"
        "+SUM(_xlfn._xlws.FILTER(%s,MOD(%s,2)))" % (SEQ, SEQ, SEQ, SEQ)), False),
    ("rept_growing_per_element", lambda: in_e1('SUMPRODUCT(LEN(REPT("ab",ROW(1:1048576))))'), False),
    ("textjoin_of_rept_growing", lambda: in_e1('LEN(_xlfn.TEXTJOIN(",",TRUE,REPT("x",ROW(1:1048576))))',
                                               array=True), False),
    ("map_of_rept_growing", lambda: in_e1(
        'SUM(LEN(_xlfn.MAP(%s,_xlfn.LAMBDA(_xlpm.x,REPT("a",_xlpm.x)))))' % SEQ), False),
    ("text_with_a_250_character_format", lambda: in_e1(
        'SUMPRODUCT(--(TEXT(ROW(1:1048576),REPT("0",250))<>""))'), False),
    # Chains whose links are found as they are evaluated, deeper than a stack.
    ("chain_indirect_next_cell_10000", lambda: chain(10000, 'INDIRECT("A"&(ROW()+1))'), True),
    ("chain_offset_next_cell_10000", lambda: chain(10000, "OFFSET(A{r},1,0)"), True),
    ("ring_indirect_iterated_5000", lambda: chain(5000, 'INDIRECT("A{n}")', ring=True), True),
    ("ring_index_indirect_iterated_3000", lambda: chain(3000, 'INDEX(INDIRECT("A{n}:A{n}"),1)', ring=True), True),
    ("ring_offset_iterated_5000", lambda: chain(5000, "OFFSET(A1,{n}-1,0)", ring=True), True),
    ("ring_index_indirect_iterated_60000", lambda: chain(60000, 'INDEX(INDIRECT("A{n}:A{n}"),1)', ring=True),
     False),
    ("ring_indirect_iterated_60000", lambda: chain(60000, 'INDIRECT("A{n}")', ring=True), False),
    ("ring_offset_iterated_60000", lambda: chain(60000, "OFFSET(A1,{n}-1,0)", ring=True), False),
    ("chain_indirect_next_cell_100000", lambda: chain(100000, 'INDIRECT("A"&(ROW()+1))'), False),
    ("chain_offset_next_cell_100000", lambda: chain(100000, "OFFSET(A{r},1,0)"), False),
    ("chain_indirect_next_cell_50000", lambda: chain(50000, 'INDIRECT("A"&(ROW()+1))'), False),
    ("chain_offset_next_cell_50000", lambda: chain(50000, "OFFSET(A{r},1,0)"), False),
    # INDEX over one fixed range: every link's range holds the whole chain.
    ("chain_index_whole_column_3000", lambda: chain(3000, "INDEX(A:A,{n})"), True),
    ("chain_index_whole_column_100000", lambda: chain(100000, "INDEX(A:A,{n})"), False),
    ("chain_index_fixed_range_100000", lambda: chain(100000, "INDEX(A1:A100000,{n})"), False),
    ("ring_index_whole_column_iterated_100000", lambda: chain(100000, "INDEX(A:A,{n})", ring=True), False),
    ("ring_index_fixed_range_iterated_100000", lambda: chain(100000, "INDEX(A1:A100000,{n})", ring=True), False),
    # Accumulators that grow at every step of a REDUCE or SCAN.
    ("reduce_vstack_65536", lambda: in_e1(
        "ROWS(_xlfn.REDUCE(0,_xlfn.SEQUENCE(65536),_xlfn.LAMBDA(_xlpm.a,_xlpm.x,_xlfn.VSTACK(_xlpm.a,_xlpm.x))))"),
     False),
    ("reduce_expand_65536", lambda: in_e1(
        "ROWS(_xlfn.REDUCE(0,_xlfn.SEQUENCE(65536),_xlfn.LAMBDA(_xlpm.a,_xlpm.x,"
        "_xlfn.EXPAND(_xlpm.a,ROWS(_xlpm.a)+1,,_xlpm.x))))"), True),
    ("reduce_let_vstack_65536", lambda: in_e1(
        "ROWS(_xlfn.REDUCE(0,_xlfn.SEQUENCE(65536),_xlfn.LAMBDA(_xlpm.a,_xlpm.x,"
        "_xlfn.LET(_xlpm.b,_xlfn.VSTACK(_xlpm.a,_xlpm.x),_xlpm.b))))"), True),
    ("scan_text_growing_2p20", lambda: in_e1(
        'SUM(IFERROR(LEN(_xlfn.SCAN("",%s,_xlfn.LAMBDA(_xlpm.a,_xlpm.x,_xlpm.a&"xy"))),0))' % SEQ, array=True), False),
    ("reduce_sum_of_a_whole_column", lambda: in_e1(
        "_xlfn.REDUCE(0,%s,_xlfn.LAMBDA(_xlpm.a,_xlpm.x,_xlpm.a+_xlpm.x))" % SEQ), False),
    # Texts of up to a cell's limit rewritten at every step, element by element.
    ("makearray_text_doubling_65536", lambda: in_e1(rewritten_per_element(65536, 'SUBSTITUTE(_xlpm.c,"x","xx")')),
     False),
    ("makearray_text_upper_1m", lambda: in_e1(rewritten_per_element(BIG, "UPPER(_xlpm.c)")), False),
    ("makearray_text_trim_65536", lambda: in_e1(rewritten_per_element(65536, "TRIM(_xlpm.c)")), False),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else None
    if out:
        os.makedirs(out, exist_ok=True)
    for name, make, kept in BOMBS:
        if out:
            with open(os.path.join(out, name + ".xlsx"), "wb") as f:
                f.write(make())
        elif kept:
            with open(os.path.join(CRASHES, "bomb_" + name + ".bin"), "wb") as f:
                f.write(RECALCULATE + make())


if __name__ == "__main__":
    main()
