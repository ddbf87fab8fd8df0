# Writes, into the folder given, workbooks holding every object kind for tests/peers/sweep_copies.py:
#   kinds_xlsxwriter.xlsx   by xlsxwriter: typed cells, formulas, an array formula, rich text, merged
#                           ranges, notes, hyperlinks, validation, conditional formats of every kind,
#                           defined names, a table, an autofilter, frozen panes, protection, page setup,
#                           pictures, text boxes, charts of several kinds, a chart sheet, sparklines;
#   kinds_openpyxl.xlsx     by openpyxl: the kinds it writes (cells, styles, merged ranges, notes,
#                           hyperlinks, validation, conditional formats, names, a table, a chart, print
#                           settings, outline levels);
#   kinds_libreoffice.ods   by LibreOffice through its UNO bridge: form controls of every kind (button,
#                           check box, option buttons, label, frame, list and combo boxes over cells, spin
#                           button, scroll bar, with linked cells), drawing shapes, a custom shape, notes,
#                           a chart, validation, a conditional format, a named and a database range;
#   and each of them converted to .xls and .xlsx by LibreOffice (kinds_*_libreoffice.*) and by gnumeric
#   (kinds_*_gnumeric.*; kinds_uno_xls_gnumeric.* from LibreOffice's .xls, whose controls gnumeric reads).
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time


def png(width, height, colour):
    from PIL import Image
    buf = io.BytesIO()
    Image.new("RGB", (width, height), colour).save(buf, "PNG")
    buf.seek(0)
    return buf


def xlsxwriter_book(path):
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    bold = book.add_format({"bold": True, "font_color": "#1F4E79", "bg_color": "#DDEBF7", "border": 1})
    money = book.add_format({"num_format": "#,##0.00 [$EUR]", "italic": True})
    date = book.add_format({"num_format": "yyyy-mm-dd"})
    wrap = book.add_format({"text_wrap": True, "align": "center", "valign": "top", "rotation": 45})
    red = book.add_format({"font_color": "#9C0006", "bg_color": "#FFC7CE"})
    ws = book.add_worksheet("Data")
    ws.write_row(0, 0, ["Name", "Score", "Price", "When", "Pass"], bold)
    for r in range(1, 21):
        ws.write_string(r, 0, "student %d" % r)
        ws.write_number(r, 1, (r * 37) % 100)
        ws.write_number(r, 2, r * 1.25, money)
        ws.write_datetime(r, 3, __import__("datetime").datetime(2024, 1, r), date)
        ws.write_boolean(r, 4, r % 3 != 0)
    ws.write_formula("G2", "=SUM(B2:B21)", None, 1000)
    ws.write_formula("G3", '=IF(B2>50,"high","low")', None, "low")
    ws.write_array_formula("G4:G6", "{=B2:B4*2}")
    ws.write_rich_string("G8", "plain ", bold, "bold", " and ", red, "red")
    ws.write("G9", "wrapped text that turns", wrap)
    ws.merge_range("I1:K2", "merged heading", bold)
    ws.write_comment("A1", "a note on the heading", {"author": "marker"})
    ws.write_comment("B5", "second note", {"visible": True})
    ws.write_url("I4", "https://example.com/page", string="a link", tip="tool tip")
    ws.write_url("I5", "internal:'Other'!A1", string="inside")
    ws.data_validation("B2:B21", {"validate": "integer", "criteria": "between", "minimum": 0, "maximum": 100,
                                  "input_title": "Score", "input_message": "0 to 100",
                                  "error_title": "Bad", "error_message": "out of range"})
    ws.data_validation("E2:E21", {"validate": "list", "source": ["TRUE", "FALSE"]})
    ws.data_validation("D2:D21", {"validate": "date", "criteria": ">",
                                  "value": __import__("datetime").date(2020, 1, 1)})
    ws.conditional_format("B2:B21", {"type": "cell", "criteria": ">", "value": 80, "format": red})
    ws.conditional_format("B2:B21", {"type": "3_color_scale"})
    ws.conditional_format("C2:C21", {"type": "data_bar", "bar_color": "#63BE7B"})
    ws.conditional_format("C2:C21", {"type": "icon_set", "icon_style": "3_traffic_lights"})
    ws.conditional_format("A2:A21", {"type": "text", "criteria": "containing", "value": "1", "format": bold})
    ws.conditional_format("B2:B21", {"type": "top", "value": 3, "format": bold})
    ws.conditional_format("B2:B21", {"type": "average", "criteria": "above", "format": bold})
    ws.conditional_format("A2:A21", {"type": "duplicate", "format": red})
    ws.conditional_format("D2:D21", {"type": "time_period", "criteria": "yesterday", "format": red})
    ws.conditional_format("A2:E21", {"type": "formula", "criteria": "=$B2<10", "format": red})
    book.define_name("Scores", "=Data!$B$2:$B$21")
    book.define_name("Data!Local", "=Data!$C$2")
    ws.autofilter("A1:E21")
    ws.freeze_panes(1, 1)
    ws.set_column("A:A", 18)
    ws.set_column("F:F", 4, None, {"hidden": True})
    ws.set_row(22, 30)
    ws.set_row(23, None, None, {"level": 1, "hidden": True})
    ws.set_landscape()
    ws.set_paper(9)
    ws.set_margins(0.5, 0.5, 0.7, 0.7)
    ws.set_header("&LLeft&CPage &P of &N&RRight")
    ws.set_footer("&C&F")
    ws.repeat_rows(0)
    ws.print_area("A1:K30")
    ws.set_h_pagebreaks([25])
    ws.insert_image("M2", "pic.png", {"image_data": png(40, 30, "red"), "x_scale": 2})
    ws.insert_textbox("M10", "a text box", {"width": 200, "height": 60, "fill": {"color": "yellow"}})
    ws.insert_button("M16", {"macro": "press", "caption": "Press", "width": 80, "height": 30})
    ws.add_sparkline("H2", {"range": "Data!B2:F2"})

    other = book.add_worksheet("Other")
    other.add_table("B2:E8", {"name": "Marks", "total_row": True,
                              "columns": [{"header": "Who", "total_string": "Total"},
                                          {"header": "A", "total_function": "sum"},
                                          {"header": "B", "total_function": "average"},
                                          {"header": "Sum", "formula": "=[@A]+[@B]", "total_function": "max"}]})
    for r in range(3, 8):
        other.write_row(r - 1, 1, ["p%d" % r, r, r * 2])
    other.protect("", {"format_cells": True})
    other.insert_image("H2", "pic2.png", {"image_data": png(20, 20, "blue")})
    other.set_tab_color("green")
    other.hide_gridlines(2)

    charts = book.add_worksheet("Charts")
    for i, (kind, sub) in enumerate([("column", None), ("bar", "stacked"), ("line", None), ("pie", None),
                                     ("scatter", "straight_with_markers"), ("area", None), ("doughnut", None),
                                     ("radar", None)]):
        chart = book.add_chart({"type": kind, "subtype": sub} if sub else {"type": kind})
        chart.add_series({"name": "=Data!$B$1", "categories": "=Data!$A$2:$A$8", "values": "=Data!$B$2:$B$8",
                          "data_labels": {"value": True}})
        if kind not in ("pie", "doughnut"):
            chart.add_series({"name": "Price", "categories": "=Data!$A$2:$A$8", "values": "=Data!$C$2:$C$8",
                              "trendline": {"type": "linear"} if kind == "line" else None})
            chart.set_x_axis({"name": "who"})
            chart.set_y_axis({"name": "value", "min": 0, "max": 120, "major_unit": 20})
        chart.set_title({"name": "%s chart" % kind})
        chart.set_legend({"position": "bottom"})
        charts.insert_chart(1 + 16 * (i // 2), 1 + 8 * (i % 2), chart)
    sheet_chart = book.add_chartsheet("Chart sheet")
    c = book.add_chart({"type": "column"})
    c.add_series({"values": "=Data!$B$2:$B$21"})
    sheet_chart.set_chart(c)
    book.close()


def openpyxl_book(path):
    import openpyxl
    from openpyxl.chart import BarChart, Reference
    from openpyxl.comments import Comment
    from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, IconSetRule
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
    from openpyxl.workbook.defined_name import DefinedName
    from openpyxl.worksheet.datavalidation import DataValidation
    from openpyxl.worksheet.table import Table, TableStyleInfo
    book = openpyxl.Workbook()
    ws = book.active
    ws.title = "Marks"
    ws.append(["Name", "Mark", "Weight", "Note"])
    for r in range(2, 16):
        ws.append(["pupil %d" % r, r * 6 % 100, 0.5 + r / 10, "ok" if r % 2 else None])
    ws["F1"] = "=AVERAGE(B2:B15)"
    ws["F2"] = 3.25
    ws["F3"] = True
    ws["F4"] = "=Marks!B2*2"
    ws["A1"].font = Font(bold=True, color="FF0000", name="Arial", size=12)
    ws["A1"].fill = PatternFill("solid", fgColor="FFFF00")
    ws["B1"].border = Border(bottom=Side(style="thick", color="0000FF"))
    ws["C1"].alignment = Alignment(horizontal="right", wrap_text=True, indent=1)
    ws["C2"].number_format = "0.000%"
    ws.merge_cells("H1:J3")
    ws["H1"] = "merged"
    ws["A2"].comment = Comment("a note", "marker")
    ws["A3"].hyperlink = "https://example.com/"
    dv = DataValidation(type="whole", operator="between", formula1="0", formula2="100", showErrorMessage=True)
    dv.add("B2:B15")
    ws.add_data_validation(dv)
    red = PatternFill("solid", bgColor="FFC7CE")
    ws.conditional_formatting.add("B2:B15", CellIsRule(operator="lessThan", formula=["20"], fill=red))
    ws.conditional_formatting.add("B2:B15", ColorScaleRule(start_type="min", start_color="F8696B",
                                                           end_type="max", end_color="63BE7B"))
    ws.conditional_formatting.add("C2:C15", DataBarRule(start_type="min", end_type="max", color="638EC6"))
    ws.conditional_formatting.add("C2:C15", IconSetRule("5Arrows", "percent", [0, 20, 40, 60, 80]))
    ws.conditional_formatting.add("A2:D15", FormulaRule(formula=["$B2>90"], fill=red))
    book.defined_names.append(DefinedName("Marks_all", attr_text="Marks!$B$2:$B$15"))
    ws.column_dimensions["A"].width = 20
    ws.row_dimensions[5].height = 24.75
    ws.row_dimensions[6].outlineLevel = 1
    ws.freeze_panes = "B2"
    ws.print_options.gridLines = True
    ws.page_setup.orientation = "landscape"
    ws.oddHeader.center.text = "Marks"
    t = book.create_sheet("Table")
    t.append(["Who", "Points"])
    for r in range(5):
        t.append(["x%d" % r, r])
    table = Table(displayName="Points", ref="A1:B6")
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
    t.add_table(table)
    chart = BarChart()
    chart.title = "marks"
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=15), titles_from_data=True)
    chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=15))
    t.add_chart(chart, "D2")
    hidden = book.create_sheet("Hidden")
    hidden["A1"] = "hidden sheet"
    hidden.sheet_state = "hidden"
    book.save(path)


def named(name, value):
    import uno
    p = uno.createUnoStruct("com.sun.star.beans.NamedValue")
    p.Name, p.Value = name, value
    return p


def prop(name, value):
    import uno
    p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    p.Name, p.Value = name, value
    return p


def libreoffice_book(path):
    import uno
    with tempfile.TemporaryDirectory() as work:
        pipe = "sweep_make_%d" % os.getpid()
        office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"),
                                   "--headless", "--invisible", "--norestore",
                                   "--accept=pipe,name=%s;urp;" % pipe],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            local = uno.getComponentContext()
            resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
            for _ in range(120):
                try:
                    ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                    break
                except Exception:
                    time.sleep(0.5)
            else:
                raise RuntimeError("LibreOffice did not answer")
            desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
            doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
            fill_book(doc)
            doc.storeToURL(uno.systemPathToFileUrl(path), ())
            doc.close(True)
        finally:
            try:
                desktop.terminate()
            except Exception:
                pass
            try:
                office.wait(timeout=60)
            except subprocess.TimeoutExpired:
                office.kill()


def fill_book(doc):
    import uno
    from com.sun.star.awt import Point, Size
    from com.sun.star.table import CellAddress, CellRangeAddress
    sheets = doc.Sheets
    ws = sheets.getByIndex(0)
    ws.Name = "Controls"
    for r in range(12):
        ws.getCellByPosition(0, r).setString("item %d" % r)
        ws.getCellByPosition(1, r).setValue(r * 7 % 10)
    ws.getCellByPosition(2, 0).setFormula("=SUM(B1:B12)")
    page = ws.DrawPage
    form = doc.createInstance("com.sun.star.form.component.Form")
    form.Name = "Standard"
    page.Forms.insertByName("Standard", form)

    def control(kind, y, **props):
        model = doc.createInstance("com.sun.star.form.component." + kind)
        for k, v in props.items():
            setattr(model, k, v)
        shape = doc.createInstance("com.sun.star.drawing.ControlShape")
        shape.Position = Point(8000, y)
        shape.Size = Size(4000, 800)
        shape.Control = model
        page.add(shape)
        return model, shape

    def link_cell(model, col, row):
        binding = doc.createInstanceWithArguments(
            "com.sun.star.table.CellValueBinding", (named("BoundCell", CellAddress(0, col, row)),))
        model.setValueBinding(binding)

    def list_source(model):
        source = doc.createInstanceWithArguments(
            "com.sun.star.table.CellRangeListSource", (named("CellRange", CellRangeAddress(0, 0, 0, 0, 11)),))
        model.setListEntrySource(source)

    m, _ = control("CommandButton", 500, Label="Push me", Name="Button1")
    m, _ = control("CheckBox", 1500, Label="Tick", Name="Check1", State=1)
    link_cell(m, 3, 0)
    m, _ = control("RadioButton", 2500, Label="Option A", Name="Radio1", State=1)
    m, _ = control("RadioButton", 3500, Label="Option B", Name="Radio2")
    m, _ = control("FixedText", 4500, Label="A label", Name="Label1")
    m, _ = control("GroupBox", 5500, Label="A frame", Name="Frame1")
    m, _ = control("ListBox", 6500, Name="List1")
    list_source(m)
    link_cell(m, 3, 1)
    m, _ = control("ComboBox", 7500, Name="Combo1", Dropdown=True)
    list_source(m)
    m, _ = control("SpinButton", 8500, Name="Spin1", SpinValueMin=0, SpinValueMax=20, SpinValue=4)
    link_cell(m, 3, 2)
    m, _ = control("ScrollBar", 9500, Name="Scroll1", ScrollValueMin=0, ScrollValueMax=100, ScrollValue=30)
    link_cell(m, 3, 3)

    sheets.insertNewByName("Shapes", 1)
    sh = sheets.getByName("Shapes")
    sh.getCellByPosition(0, 0).setString("shapes and a note")
    dp = sh.DrawPage
    for i, kind in enumerate(("RectangleShape", "EllipseShape", "LineShape", "TextShape")):
        s = doc.createInstance("com.sun.star.drawing." + kind)
        s.Position = Point(1000 + 4500 * i, 2000)
        s.Size = Size(4000, 2000)
        dp.add(s)
        if kind != "LineShape":
            s.setString("%s text" % kind)
            s.FillColor = 0x99CCFF
    custom = doc.createInstance("com.sun.star.drawing.CustomShape")
    custom.Position = Point(1000, 6000)
    custom.Size = Size(3000, 3000)
    dp.add(custom)
    geometry = list(custom.CustomShapeGeometry)
    for p in geometry:
        if p.Name == "Type":
            p.Value = "smiley"
    custom.CustomShapeGeometry = tuple(geometry) if any(p.Name == "Type" for p in geometry) else \
        tuple(geometry) + (prop("Type", "smiley"),)
    sh.Annotations.insertNew(CellAddress(1, 0, 2), "a note from the office suite")
    sh.Annotations.insertNew(CellAddress(1, 3, 5), "a second note")
    # A chart over the first sheet's numbers.
    charts = sh.Charts
    rect = uno.createUnoStruct("com.sun.star.awt.Rectangle")
    rect.X, rect.Y, rect.Width, rect.Height = 1000, 10000, 10000, 6000
    charts.addNewByName("Marks", rect, (CellRangeAddress(0, 0, 0, 1, 11),), False, False)
    # Validation, a conditional format, a named range and a database range.
    cells = ws.getCellRangeByName("B1:B12")
    v = cells.Validation
    v.Type = uno.Enum("com.sun.star.sheet.ValidationType", "WHOLE")
    v.setOperator(uno.Enum("com.sun.star.sheet.ConditionOperator", "BETWEEN"))
    v.setFormula1("0")
    v.setFormula2("10")
    v.ShowErrorMessage = True
    v.ErrorMessage = "0 to 10"
    cells.Validation = v
    cf = cells.ConditionalFormat
    cf.addNew((prop("Operator", uno.Enum("com.sun.star.sheet.ConditionOperator", "GREATER")),
               prop("Formula1", "5"), prop("StyleName", "Accent")))
    cells.ConditionalFormat = cf
    doc.NamedRanges.addNewByName("Numbers", "$Controls.$B$1:$B$12", CellAddress(0, 0, 0), 0)
    doc.DatabaseRanges.addNewByName("Items", CellRangeAddress(0, 0, 0, 1, 11))
    ws.getCellRangeByName("F1:G2").merge(True)


def convert(source, out_dir, ext, name):
    target = os.path.join(out_dir, name)
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, "profile")
        try:
            subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                            ext if ext != "xls" else "xls:MS Excel 97", "--outdir", work, source],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            made = os.path.join(work, os.path.splitext(os.path.basename(source))[0] + "." + ext)
            if os.path.exists(made):
                shutil.move(made, target + "_libreoffice." + ext)
        except (subprocess.SubprocessError, OSError) as e:
            print("LibreOffice did not convert %s: %s" % (source, e), file=sys.stderr)
    try:
        subprocess.run(["ssconvert", source, target + "_gnumeric." + ext], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
    except (subprocess.SubprocessError, OSError) as e:
        print("gnumeric did not convert %s: %s" % (source, e), file=sys.stderr)


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, ext, make in (("kinds_xlsxwriter", "xlsx", xlsxwriter_book), ("kinds_openpyxl", "xlsx", openpyxl_book),
                                ("kinds_uno", "ods", libreoffice_book)):
            source = os.path.join(work, name + "." + ext)
            try:
                make(source)
            except Exception as e:  # LibreOffice's bridge may be missing: the other books still come
                print("%s was not made: %s" % (name, e), file=sys.stderr)
                continue
            shutil.copy(source, os.path.join(out_dir, name + "." + ext))
            for ext in ("xls", "xlsx"):
                convert(source, out_dir, ext, name)
        # gnumeric reads the controls of LibreOffice's .xls, not of its .ods: it converts that copy too.
        office_copy = os.path.join(out_dir, "kinds_uno_libreoffice.xls")
        for ext in ("xls", "xlsx") if os.path.exists(office_copy) else ():
            try:
                subprocess.run(["ssconvert", office_copy, os.path.join(out_dir, "kinds_uno_xls_gnumeric." + ext)],
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            except (subprocess.SubprocessError, OSError) as e:
                print("gnumeric did not convert %s: %s" % (office_copy, e), file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
