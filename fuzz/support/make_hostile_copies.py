#!/usr/bin/env python3
"""Writes the packages of the fifth round's copy faults at other sizes and
shapes, for timing them (bench/save_copies_bench, bench/open_recalc_bench)
and for the inputs kept in fuzz/crashes/workbook_open:

  validations_<n>_<kind>.xlsx   n validations on one sheet: "cells" one cell
        each (F1, G1, ... a row of 200 at a time), "ranges" each over two
        rectangles of 1x3 cells, "over" each over the cell of the one before
        it and one more, "columns" each over a whole column
  comments_<n>_no_vml.xlsx      n comments in a comments part, no legacy
        drawing, a value at A1048576 (an .xls save is refused for it)
  chart_<n>_<kind>.xlsx         a line chart of n series over a sheet of 2000
        rows: "columns" each a whole column (Data!$A:$A ...), "rows" each a
        whole row of 30 values, "huge" each over A1:A1000000 (not a whole
        column), "categories" whole-column categories and values
  format_<n>_<use>.xlsx         a number format of n characters used by a
        cell ("cell"), by a cell style ("style") or by a conditional
        format's differential format ("dxf")

  python3 fuzz/support/make_hostile_copies.py OUT
"""
import os
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument."
STYLES = ('<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
          '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/>'
          '</fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>'
          '<cellXfs count="1"><xf xfId="0"/></cellXfs></styleSheet>' % MAIN)


def col(n):  # 1-based
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def package(path, sheet_xml, sheet_name="Sheet1", parts=None, sheet_rels=None, styles=STYLES):
    """A package of one sheet; parts: name -> (content type, xml)."""
    parts = dict(parts or {})
    over = [("/xl/workbook.xml", CT + "spreadsheetml.sheet.main+xml"),
            ("/xl/worksheets/sheet1.xml", CT + "spreadsheetml.worksheet+xml"),
            ("/xl/styles.xml", CT + "spreadsheetml.styles+xml")]
    over += [("/" + name, kind) for name, (kind, _) in parts.items()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/'
                   'xml"/>' + "".join('<Override PartName="%s" ContentType="%s"/>' % o for o in over) + "</Types>")
        z.writestr("_rels/.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL))
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="%s" sheetId="1" '
                   'r:id="rId1"/></sheets></workbook>' % (MAIN, REL, sheet_name))
        z.writestr("xl/_rels/workbook.xml.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/'
                   'worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%s/styles" '
                   'Target="styles.xml"/></Relationships>' % (PKG, REL, REL))
        z.writestr("xl/styles.xml", styles)
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s" xmlns:r="%s">%s</worksheet>'
                   % (MAIN, REL, sheet_xml))
        if sheet_rels:
            z.writestr("xl/worksheets/_rels/sheet1.xml.rels", '<Relationships xmlns="%s">%s</Relationships>'
                       % (PKG, sheet_rels))
        for name, (_, xml) in parts.items():
            z.writestr(name, xml)


def rows_xml(rows, cols=1, last_row=False):
    out = "".join('<row r="%d">%s</row>' % (r, "".join('<c r="%s%d"><v>%d</v></c>' % (col(c), r, r * c)
                                                      for c in range(1, cols + 1))) for r in range(1, rows + 1))
    if last_row:
        out += '<row r="1048576"><c r="A1048576"><v>1</v></c></row>'
    return "<sheetData>" + out + "</sheetData>"


def validations(out, n, kind):
    rules = []
    for k in range(n):
        r, c = k // 200 + 1, k % 200 + 6
        if kind == "cells":
            sq = "%s%d" % (col(c), r)
        elif kind == "ranges":
            sq = "%s%d:%s%d %s%d:%s%d" % (col(c), 3 * r, col(c), 3 * r + 2, col(c), 3 * r + 60000, col(c),
                                          3 * r + 60002)
        elif kind == "over":
            sq = "A%d:A%d" % (k + 1, k + 2)
        else:
            sq = "%s:%s" % (col(k % 16384 + 1), col(k % 16384 + 1))
        rules.append('<dataValidation type="whole" operator="between" allowBlank="1" sqref="%s"><formula1>0'
                     '</formula1><formula2>%d</formula2></dataValidation>' % (sq, k + 1))
    package(os.path.join(out, "validations_%d_%s.xlsx" % (n, kind)),
            rows_xml(200) + '<dataValidations count="%d">%s</dataValidations>' % (n, "".join(rules)))


def comments(out, n):
    cells = ['<comment ref="%s%d" authorId="0"><text><t>note %d</t></text></comment>' % (col(k % 50 + 2), k // 50 + 1,
                                                                                          k) for k in range(n)]
    xml = ('<comments xmlns="%s"><authors><author>a</author></authors><commentList>%s</commentList></comments>'
           % (MAIN, "".join(cells)))
    package(os.path.join(out, "comments_%d_no_vml.xlsx" % n), rows_xml(10, last_row=True),
            parts={"xl/comments1.xml": (CT + "spreadsheetml.comments+xml", xml)},
            sheet_rels='<Relationship Id="rId1" Type="%s/comments" Target="../comments1.xml"/>' % REL)


def chart(out, n, kind):
    series = []
    for k in range(n):
        c = col(k % 16384 + 1)
        if kind == "columns":
            val, cat = "Data!$%s:$%s" % (c, c), None
        elif kind == "rows":
            val, cat = "Data!$%d:$%d" % (k + 1, k + 1), None
        elif kind == "huge":
            val, cat = "Data!$%s$1:$%s$1000000" % (c, c), None
        else:
            val, cat = "Data!$%s:$%s" % (c, c), "Data!$A:$A"
        series.append('<c:ser><c:idx val="%d"/><c:order val="%d"/>%s<c:val><c:numRef><c:f>%s</c:f></c:numRef>'
                      '</c:val></c:ser>' % (k, k, '<c:cat><c:numRef><c:f>%s</c:f></c:numRef></c:cat>' % cat
                                            if cat else "", val))
    chart_xml = ('<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://'
                 'schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="%s"><c:chart><c:plotArea><c:layout/>'
                 '<c:lineChart><c:grouping val="standard"/>%s<c:axId val="1"/><c:axId val="2"/></c:lineChart>'
                 '<c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:axPos val="b"/>'
                 '<c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/>'
                 '</c:scaling><c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea></c:chart></c:chartSpace>'
                 % (REL, "".join(series)))
    drawing = ('<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
               'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><xdr:twoCellAnchor><xdr:from>'
               '<xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff>'
               '</xdr:from><xdr:to><xdr:col>12</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>16</xdr:row><xdr:rowOff>0'
               '</xdr:rowOff></xdr:to><xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="C"/>'
               '<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
               '</xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
               '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="%s" r:id="rId1"/>'
               '</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>'
               % REL)
    data_rows, data_cols = (n, 30) if kind == "rows" else (2000, min(n, 255))
    name = os.path.join(out, "chart_%d_%s.xlsx" % (n, kind))
    package(name, rows_xml(data_rows, data_cols) + '<drawing r:id="rId1"/>', sheet_name="Data",
            parts={"xl/drawings/drawing1.xml": (CT + "drawing+xml", drawing),
                   "xl/charts/chart1.xml": (CT + "drawingml.chart+xml", chart_xml)},
            sheet_rels='<Relationship Id="rId1" Type="%s/drawing" Target="../drawings/drawing1.xml"/>' % REL)
    with zipfile.ZipFile(name, "a") as z:
        z.writestr("xl/drawings/_rels/drawing1.xml.rels", '<Relationships xmlns="%s"><Relationship Id="rId1" '
                   'Type="%s/chart" Target="../charts/chart1.xml"/></Relationships>' % (PKG, REL))


def long_format(out, n, use):
    code = ("0.00" + '"' + "x" * max(0, n - 6) + '"')[:n]
    numfmt = '<numFmts count="1"><numFmt numFmtId="164" formatCode="%s"/></numFmts>' % code.replace('"', "&quot;")
    cell_xf = '<xf xfId="0" numFmtId="%d" applyNumberFormat="1"/>' % (164 if use == "cell" else 0)
    style_xf = '<xf numFmtId="%d"/>' % (164 if use == "style" else 0)
    dxfs = ('<dxfs count="1"><dxf><numFmt numFmtId="165" formatCode="%s"/></dxf></dxfs>' % code.replace('"', "&quot;")
            if use == "dxf" else "")
    styles = ('<styleSheet xmlns="%s">%s<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/>'
              '</fill></fills><borders count="1"><border/></borders><cellStyleXfs count="2"><xf/>%s</cellStyleXfs>'
              '<cellXfs count="3"><xf xfId="0"/>%s<xf xfId="1" numFmtId="%d"/></cellXfs>%s</styleSheet>'
              % (MAIN, numfmt if use != "dxf" else "", style_xf, cell_xf, 164 if use == "style" else 0, dxfs))
    cf = ('<conditionalFormatting sqref="A1:A5"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan">'
          '<formula>1</formula></cfRule></conditionalFormatting>' if use == "dxf" else "")
    sheet = ('<sheetData>' + "".join('<row r="%d"><c r="A%d" s="%d"><v>%d.5</v></c></row>' % (r, r, 1 + r % 2, r)
                                    for r in range(1, 6)) + '</sheetData>' + cf)
    package(os.path.join(out, "format_%d_%s.xlsx" % (n, use)), sheet, styles=styles)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in (5000, 20000, 100000):
        validations(out, n, "cells")
    validations(out, 20000, "ranges")
    validations(out, 20000, "over")
    validations(out, 16384, "columns")
    for n in (256, 2048, 262144):
        comments(out, n)
    for n, kind in ((4, "columns"), (255, "columns"), (255, "rows"), (64, "huge"), (64, "categories")):
        chart(out, n, kind)
    for n, use in ((300, "cell"), (300, "style"), (300, "dxf"), (5000, "cell")):
        long_format(out, n, use)


if __name__ == "__main__":
    main()
