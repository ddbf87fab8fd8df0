#!/usr/bin/python3
"""Writes the inputs of drawing_writeback_bench into the folder given, each
one sheet "Answers" whose drawing objects lie in column D and to the right
of it, so that the main job's inserted column moves every one of them:

  shapes.xlsx        20,000 rows of answers, every row a height and every
                     column a width of its own, and 5,000 shapes down to the
                     last row: text boxes, arrows (connectors with an arrow
                     head, block arrows), connectors joining two text boxes,
                     rectangles and ellipses with text, and 50 groups of
                     four; two-cell anchors, one-cell anchors every tenth,
                     absolute anchors every fiftieth,
  shapes_plain.xlsx  the same without row heights or column widths of their
                     own, so that the difference is what measuring the
                     anchors over the sheet's sizes costs,
  pictures.xlsx      5,000 rows and 500 PNG pictures of 1 to 5 MB (random
                     pixels, which deflate cannot shrink), half of them
                     duplicates: 250 different ones, each placed twice (the
                     package holds each once, as a spreadsheet program
                     writes it),
  charts.xlsx        10,000 rows of 20 number columns (E to X, categories
                     in D) and 50 line charts of 10 series each, every
                     series 10,000 points with its cache,
  scatter.xlsx       1,000,000 rows and one scatter chart of one series of
                     1,000,000 points over D and E, with its caches.

The workbooks are made by python3-xlsxwriter; the drawing part of the
shapes is written here (xlsxwriter makes text boxes only) in place of the
one-text-box part xlsxwriter wrote, and so are the caches of the scatter
series (a workbook written row by row gets none).

Usage: make_drawing_books.py OUT_FOLDER [shapes shapes_plain pictures charts scatter]
(all of them when none is named; a workbook already there is kept).
"""
import io
import os
import random
import sys
import zipfile

import xlsxwriter
from PIL import Image

XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
EMU_PER_PIXEL = 9525


def answers(ws, rows, rnd):
    for r in range(rows):
        ws.write_row(r, 0, [r + 1, "Student %d" % (r % 997), "Answer %d" % rnd.randint(0, 5000)])


# --- shapes -----------------------------------------------------------------

SHAPE_ROWS = 20000
SHAPES = 5000


def row_height_pt(r, sized):
    return 12 + (r * 37) % 19 if sized else 15


def col_width_px(c, sized):
    return 40 + (c * 211) % 120 if sized else 64


class Grid:
    """Cumulative sizes in EMU, for the transforms (the anchors rule)."""

    def __init__(self, sized):
        self.rows = [0]
        for r in range(SHAPE_ROWS + 50):
            self.rows.append(self.rows[-1] + row_height_pt(r, sized) * 12700)
        self.cols = [0]
        for c in range(60):
            self.cols.append(self.cols[-1] + col_width_px(c, sized) * EMU_PER_PIXEL)


def marker(tag, col, row):
    return ("<xdr:%s><xdr:col>%d</xdr:col><xdr:colOff>19050</xdr:colOff><xdr:row>%d</xdr:row>"
            "<xdr:rowOff>12700</xdr:rowOff></xdr:%s>" % (tag, col, row, tag))


def xfrm(x, y, cx, cy, child=None):
    inner = '<a:off x="%d" y="%d"/><a:ext cx="%d" cy="%d"/>' % (x, y, cx, cy)
    if child:
        inner += '<a:chOff x="%d" y="%d"/><a:chExt cx="%d" cy="%d"/>' % child
    return "<a:xfrm>%s</a:xfrm>" % inner


def text_body(text, bold=False):
    return ('<xdr:txBody><a:bodyPr vertOverflow="clip" horzOverflow="clip" wrap="square" rtlCol="0" anchor="t"/>'
            '<a:lstStyle/><a:p><a:r><a:rPr lang="en-US" sz="1100"%s><a:solidFill><a:srgbClr val="1F3864"/>'
            '</a:solidFill></a:rPr><a:t>%s</a:t></a:r></a:p><a:p><a:r><a:rPr lang="en-US" sz="900" i="1"/>'
            '<a:t>see the answer column</a:t></a:r></a:p></xdr:txBody>' % (' b="1"' if bold else "", text))


STYLE = ('<xdr:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>'
         '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0"><a:schemeClr val="accent1"/>'
         '</a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></xdr:style>')


def text_box(sid, name, box, text):
    return ('<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="%d" name="%s"/><xdr:cNvSpPr txBox="1"/>'
            '</xdr:nvSpPr><xdr:spPr>%s<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill>'
            '<a:schemeClr val="lt1"/></a:solidFill><a:ln w="9525" cmpd="sng"><a:solidFill><a:schemeClr val="lt1">'
            '<a:shade val="50000"/></a:schemeClr></a:solidFill></a:ln></xdr:spPr>%s</xdr:sp>'
            % (sid, name, xfrm(*box), text_body(text)))


def preset_shape(sid, name, box, prst, text, adjust=None):
    av = '<a:gd name="adj" fmla="val %d"/>' % adjust if adjust is not None else ""
    return ('<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="%d" name="%s" descr="mark %d"/><xdr:cNvSpPr/>'
            '</xdr:nvSpPr><xdr:spPr>%s<a:prstGeom prst="%s"><a:avLst>%s</a:avLst></a:prstGeom></xdr:spPr>%s%s'
            '</xdr:sp>' % (sid, name, sid, xfrm(*box), prst, av, STYLE, text_body(text, True)))


def connector(sid, name, box, prst, arrow, joins=None):
    cxn = '<a:stCxn id="%d" idx="3"/><a:endCxn id="%d" idx="1"/>' % joins if joins else ""
    head = '<a:tailEnd type="triangle" w="med" len="med"/>' if arrow else ""
    return ('<xdr:cxnSp macro=""><xdr:nvCxnSpPr><xdr:cNvPr id="%d" name="%s"/><xdr:cNvCxnSpPr>%s</xdr:cNvCxnSpPr>'
            '</xdr:nvCxnSpPr><xdr:spPr>%s<a:prstGeom prst="%s"><a:avLst/></a:prstGeom><a:ln w="19050">'
            '<a:solidFill><a:srgbClr val="C00000"/></a:solidFill>%s</a:ln></xdr:spPr></xdr:cxnSp>'
            % (sid, name, cxn, xfrm(*box), prst, head))


def group(sid, name, box, members):
    x, y, cx, cy = box
    return ('<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="%d" name="%s"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>'
            '<xdr:grpSpPr>%s</xdr:grpSpPr>%s</xdr:grpSp>' % (sid, name, xfrm(x, y, cx, cy, (x, y, cx, cy)),
                                                             "".join(members)))


def anchored(kind, grid, col, row, cols, rows, body):
    """One anchor of the kind around body; the box in EMU for its transform."""
    x, y = grid.cols[col] + 19050, grid.rows[row] + 12700
    cx, cy = grid.cols[col + cols] - grid.cols[col], grid.rows[row + rows] - grid.rows[row]
    box = (x, y, cx, cy)
    if kind == "two":
        head = '<xdr:twoCellAnchor>' + marker("from", col, row) + marker("to", col + cols, row + rows)
        tail = '<xdr:clientData/></xdr:twoCellAnchor>'
    elif kind == "one":
        head = '<xdr:oneCellAnchor>' + marker("from", col, row) + '<xdr:ext cx="%d" cy="%d"/>' % (cx, cy)
        tail = '<xdr:clientData/></xdr:oneCellAnchor>'
    else:
        head = '<xdr:absoluteAnchor><xdr:pos x="%d" y="%d"/><xdr:ext cx="%d" cy="%d"/>' % box
        tail = '<xdr:clientData/></xdr:absoluteAnchor>'
    return head + body(box) + tail


def shapes_drawing(sized):
    """The drawing part: blocks of 100 shapes (97 anchors), 50 blocks."""
    grid = Grid(sized)
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s">'
           % (XDR, A)]
    sid = 2
    count = 0
    anchors = 0
    blocks = SHAPES // 100
    rows_per_anchor = (SHAPE_ROWS - 40) / (blocks * 97)

    def place(i):
        return int(i * rows_per_anchor) + 1, 4 + (i * 5) % 14

    for b in range(blocks):
        last_box_ids = []
        for k in range(97):
            row, col = place(anchors)
            kind = "abs" if anchors % 50 == 49 else "one" if anchors % 10 == 9 else "two"
            anchors += 1
            if k < 40:
                n = sid
                body = lambda box, n=n: text_box(n, "TextBox %d" % n, box, "Row %d: check the wording" % row)
                last_box_ids.append(sid)
                sid += 1
                count += 1
            elif k < 55:
                n = sid
                body = lambda box, n=n: connector(n, "Straight Arrow Connector %d" % n, box, "straightConnector1",
                                                  True)
                sid += 1
                count += 1
            elif k < 65:
                n = sid
                body = lambda box, n=n: preset_shape(n, "Right Arrow %d" % n, box, "rightArrow", "see", 35000)
                sid += 1
                count += 1
            elif k < 90:
                n = sid
                a, z = last_box_ids[(k - 65) % len(last_box_ids)], last_box_ids[(k - 64) % len(last_box_ids)]
                prst = "bentConnector3" if k % 2 else "curvedConnector3"
                body = lambda box, n=n, a=a, z=z, prst=prst: connector(n, "Elbow Connector %d" % n, box, prst,
                                                                       k % 3 == 0, (a, z))
                sid += 1
                count += 1
            elif k < 96:
                n = sid
                prst = "ellipse" if k % 2 else "roundRect"
                body = lambda box, n=n, prst=prst: preset_shape(n, "Shape %d" % n, box, prst, "Mark %d" % n)
                sid += 1
                count += 1
            else:
                g = sid
                ids = [sid + 1, sid + 2, sid + 3, sid + 4]
                sid += 5
                count += 4

                def body(box, g=g, ids=ids):
                    x, y, cx, cy = box
                    half = (x, y, cx // 2, cy)
                    other = (x + cx // 2, y, cx - cx // 2, cy)
                    return group(g, "Group %d" % g, box, [
                        text_box(ids[0], "TextBox %d" % ids[0], half, "Grouped note %d" % g),
                        preset_shape(ids[1], "Oval %d" % ids[1], other, "ellipse", "OK"),
                        connector(ids[2], "Straight Arrow Connector %d" % ids[2], (x, y, cx, cy // 2),
                                  "straightConnector1", True),
                        preset_shape(ids[3], "Star %d" % ids[3], (x, y + cy // 2, cx // 3, cy // 2), "star5", "*"),
                    ])
            out.append(anchored(kind, grid, col, row, 2, 3, body))
    out.append("</xdr:wsDr>")
    assert count == SHAPES, count
    return "".join(out).encode("utf-8")


def shapes_book(path, sized):
    rnd = random.Random(63)
    tmp = path + ".part"
    wb = xlsxwriter.Workbook(tmp)
    ws = wb.add_worksheet("Answers")
    answers(ws, SHAPE_ROWS, rnd)
    if sized:
        for r in range(SHAPE_ROWS + 50):
            ws.set_row(r, row_height_pt(r, True))
        for c in range(60):
            ws.set_column_pixels(c, c, col_width_px(c, True))
    ws.insert_textbox(1, 4, "placeholder")
    wb.close()
    drawing = shapes_drawing(sized)
    with zipfile.ZipFile(tmp) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = drawing if item.filename == "xl/drawings/drawing1.xml" else src.read(item.filename)
            dst.writestr(item.filename, data)
    os.remove(tmp)


# --- pictures ---------------------------------------------------------------

PICTURE_ROWS = 5000
PICTURES = 500


def random_png(index):
    """A PNG of random pixels of 1 to 5 MB, its own for each index."""
    megabytes = 1 + 4 * index / (PICTURES // 2 - 1)
    side = int((megabytes * 1000000 / 3) ** 0.5)
    data = random.Random(index).randbytes(side * side * 3)
    out = io.BytesIO()
    Image.frombytes("RGB", (side, side), data).save(out, "PNG", compress_level=1)
    return out.getvalue()


def pictures_book(path):
    rnd = random.Random(64)
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Answers")
    answers(ws, PICTURE_ROWS, rnd)
    distinct = PICTURES // 2
    images = [random_png(i) for i in range(distinct)]
    for i in range(PICTURES):
        data = images[i % distinct]
        ws.insert_image(2 + i * 9, 4 + (i % 4) * 3, "answer%d.png" % i,
                        {"image_data": io.BytesIO(data), "x_scale": 0.1, "y_scale": 0.1})
    wb.close()


# --- charts -----------------------------------------------------------------

CHART_ROWS = 10000
CHARTS = 50
SERIES = 10
COLUMNS = 20


def charts_book(path):
    rnd = random.Random(68)
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Answers")
    ws.write_row(0, 0, ["Id", "Student", "Answer", "Try"] + ["Score %d" % c for c in range(COLUMNS)])
    for r in range(1, CHART_ROWS + 1):
        ws.write_row(r, 0, [r, "Student %d" % (r % 997), "Answer %d" % rnd.randint(0, 5000), r])
        ws.write_row(r, 4, [round(rnd.random() * 100, 2) for _ in range(COLUMNS)])
    for i in range(CHARTS):
        chart = wb.add_chart({"type": "line"})
        for j in range(SERIES):
            col = 4 + (i + j) % COLUMNS
            chart.add_series({"name": ["Answers", 0, col], "categories": ["Answers", 1, 3, CHART_ROWS, 3],
                              "values": ["Answers", 1, col, CHART_ROWS, col]})
        chart.set_title({"name": "Scores %d" % (i + 1)})
        ws.insert_chart(1 + i * 20, 26, chart)
    wb.close()


SCATTER_ROWS = 1000000


def num_cache(values):
    return "<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"%d\"/>%s</c:numCache>" % (
        len(values), "".join('<c:pt idx="%d"><c:v>%r</c:v></c:pt>' % (i, v) for i, v in enumerate(values)))


def scatter_book(path):
    rnd = random.Random(1968)
    tmp = path + ".part"
    wb = xlsxwriter.Workbook(tmp, {"constant_memory": True})
    ws = wb.add_worksheet("Answers")
    ws.write_row(0, 0, ["Id", "Student", "", "Time", "Score"])
    xs, ys = [], []
    for r in range(1, SCATTER_ROWS + 1):
        xs.append(r * 0.01)
        ys.append(round(rnd.random() * 100, 2))
        ws.write_number(r, 0, r)
        ws.write_string(r, 1, "Student %d" % (r % 997))
        ws.write_number(r, 3, xs[-1])
        ws.write_number(r, 4, ys[-1])
    chart = wb.add_chart({"type": "scatter"})
    chart.add_series({"name": ["Answers", 0, 4], "categories": ["Answers", 1, 3, SCATTER_ROWS, 3],
                      "values": ["Answers", 1, 4, SCATTER_ROWS, 4], "marker": {"type": "circle", "size": 2}})
    ws.insert_chart(1, 6, chart)
    wb.close()
    # Written row by row, the chart got no caches; a spreadsheet program
    # writes them, so they are put in.
    with zipfile.ZipFile(tmp) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename)
            if item.filename == "xl/charts/chart1.xml":
                text = data.decode("utf-8")
                x_ref = "<c:f>Answers!$D$2:$D$%d</c:f>" % (SCATTER_ROWS + 1)
                y_cache = '<c:numCache><c:formatCode>General</c:formatCode><c:ptCount val="0"/></c:numCache>'
                assert x_ref in text and y_cache in text
                text = text.replace(x_ref, x_ref + num_cache(xs)).replace(y_cache, num_cache(ys))
                data = text.encode("utf-8")
            dst.writestr(item.filename, data)
    os.remove(tmp)


MAKERS = {
    "shapes": lambda p: shapes_book(p, True),
    "shapes_plain": lambda p: shapes_book(p, False),
    "pictures": pictures_book,
    "charts": charts_book,
    "scatter": scatter_book,
}


def main():
    out = sys.argv[1]
    kinds = sys.argv[2:] or list(MAKERS)
    os.makedirs(out, exist_ok=True)
    for kind in kinds:
        path = os.path.join(out, kind + ".xlsx")
        if not os.path.exists(path):
            MAKERS[kind](path)
        print(path)


if __name__ == "__main__":
    main()
