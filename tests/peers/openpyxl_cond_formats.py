# Reads an xlsx package with openpyxl and prints, sheet by sheet, its conditional formats and data validations
# as openpyxl reads them, each sheet's lines sorted:
#   "cf=<cells>|<rule type>|<formulas joined by ;>|<fill colour of the rule's format or ->|<bold or ->"
#   "dv=<cells>|<type>|<formula1>"
#   "cfvo=<cells>|<rule type>|<values of type formula joined by ;>" for a rule that has such values
# and, since openpyxl drops the 2010 extension of a sheet, the cells of each of its conditional formats read
# straight from the sheet part:
#   "x14=<part>|<cells>"
# and after each, its formulas ("xm:f") as "x14f=<part>|<cells>|<formulas joined by ;>" where it has any.
import io
import re
import sys
import warnings
import zipfile

import openpyxl

warnings.simplefilter("ignore")

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = openpyxl.load_workbook(io.BytesIO(data))


def fill_of(dxf):
    if dxf is None or dxf.fill is None:
        return "-"
    color = dxf.fill.bgColor if dxf.fill.bgColor is not None and dxf.fill.bgColor.rgb != "00000000" \
        else dxf.fill.fgColor
    return color.rgb if color is not None and isinstance(color.rgb, str) else "-"


def bold_of(dxf):
    if dxf is None or dxf.font is None or dxf.font.b is None:
        return "-"
    return str(bool(dxf.font.b))


for sheet in book.worksheets:
    print("sheet=%s" % sheet.title)
    lines = []
    for cf in sheet.conditional_formatting:
        for rule in cf.rules:
            lines.append("cf=%s|%s|%s|%s|%s" % (cf.sqref, rule.type, ";".join(rule.formula or []), fill_of(rule.dxf),
                                                bold_of(rule.dxf)))
            scale = rule.dataBar or rule.colorScale or rule.iconSet
            values = [v.val for v in (scale.cfvo if scale is not None else []) if v.type == "formula"]
            if values:
                lines.append("cfvo=%s|%s|%s" % (cf.sqref, rule.type, ";".join(str(v) for v in values)))
    for dv in sheet.data_validations.dataValidation:
        lines.append("dv=%s|%s|%s" % (dv.sqref, dv.type, dv.formula1))
    for line in sorted(lines):
        print(line)

with zipfile.ZipFile(io.BytesIO(data)) as package:
    for name in sorted(n for n in package.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n)):
        text = package.read(name).decode("utf-8")
        block = re.search(r"<x14:conditionalFormattings>(.*?)</x14:conditionalFormattings>", text, re.S)
        if block:
            for element in re.findall(r"<x14:conditionalFormatting\b.*?</x14:conditionalFormatting>", block.group(1),
                                      re.S):
                cells = re.search(r"<xm:sqref>(.*?)</xm:sqref>", element)
                if cells:
                    print("x14=%s|%s" % (name, cells.group(1)))
                formulas = re.findall(r"<xm:f>(.*?)</xm:f>", element)
                if formulas:
                    print("x14f=%s|%s|%s" % (name, cells.group(1) if cells else "", ";".join(formulas)))
