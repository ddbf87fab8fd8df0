# Prints every conditional format of an xlsx package, one line a rule, sorted, so that two packages can be
# compared rule by rule:
#   "cf=<sheet>|<cells>|<type>|<priority>|<operator>|<formulas ;>|<stop>|<dxf>|<rank,percent,bottom>|
#       <aboveAverage,equalAverage,stdDev>|<text>|<timePeriod>|<cfvos>|<colours>|<bar or icon settings>"
# as openpyxl reads the base form, and for the 2010 block of each sheet part, read from the part itself:
#   "x14=<sheet part>|<cells>|<rule attributes but id>|<every child element with its attributes and text>"
# With a second argument N, every cell reference at or right of column N (1-based) in cells and formulas is
# first moved one column right, as inserting one column there moves it, so that a workbook's lines can be
# compared with those of its copy that took the column.
# The second mode, "ods <file.ods>", prints the conditional formats LibreOffice stores in an ods package:
#   "ods=<sheet>|<target range>|<element>|<attributes>|<children with attributes>"
import io
import re
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

warnings.simplefilter("ignore")

SHIFT_FROM = 0
REF = re.compile(r'("[^"]*")|(\$?)([A-Z]{1,3})(\$?)(\d+)')


def col_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def col_letters(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def shift(text):
    if not SHIFT_FROM or text is None:
        return text

    def one(m):
        if m.group(1):
            return m.group(1)
        col = col_number(m.group(3))
        if col >= SHIFT_FROM:
            col += 1
        return m.group(2) + col_letters(col) + m.group(4) + m.group(5)
    return REF.sub(one, str(text))


def colour(c):
    if c is None:
        return "-"
    parts = []
    for name in ("rgb", "theme", "indexed", "tint", "auto"):
        v = getattr(c, name, None)
        if v is not None and isinstance(v, (str, int, float, bool)) and not (name == "tint" and v == 0):
            parts.append("%s=%s" % (name, v))
    return ",".join(parts) or "-"


def dxf_of(dxf):
    if dxf is None:
        return "-"
    out = []
    if dxf.fill is not None:
        out.append("fill:%s/%s/%s" % (dxf.fill.patternType, colour(dxf.fill.fgColor), colour(dxf.fill.bgColor)))
    if dxf.font is not None:
        out.append("font:b=%s,i=%s,color=%s" % (dxf.font.b, dxf.font.i, colour(dxf.font.color)))
    if dxf.numFmt is not None:
        out.append("numFmt:%s" % dxf.numFmt.formatCode)
    if dxf.border is not None:
        out.append("border")
    return ";".join(out) or "-"


def cfvos(scale):
    if scale is None:
        return "-"
    # min and max have no value (a writer may still put one there).
    return ";".join("%s:%s:%s" % (v.type, "-" if v.type in ("min", "max") else shift(v.val), v.gte)
                    for v in scale.cfvo)


def openpyxl_lines(data):
    import openpyxl
    book = openpyxl.load_workbook(io.BytesIO(data))
    lines = []
    for sheet in book.worksheets:
        for cf in sheet.conditional_formatting:
            cells = " ".join(sorted(shift(str(r)) for r in str(cf.sqref).split()))
            if cf.pivot:
                cells += " pivot"
            for r in cf.rules:
                extra = "-"
                colours = "-"
                if r.colorScale is not None:
                    colours = ";".join(colour(c) for c in r.colorScale.color)
                if r.dataBar is not None:
                    colours = colour(r.dataBar.color)
                    extra = "min=%s,max=%s,show=%s" % (r.dataBar.minLength, r.dataBar.maxLength, r.dataBar.showValue)
                if r.iconSet is not None:
                    extra = "set=%s,show=%s,reverse=%s" % (r.iconSet.iconSet, r.iconSet.showValue, r.iconSet.reverse)
                lines.append("cf=%s|%s|%s|%s|%s|%s|%s|%s|%s,%s,%s|%s,%s,%s|%s|%s|%s|%s|%s" % (
                    sheet.title, cells, r.type, r.priority, r.operator,
                    ";".join(shift(f) for f in (r.formula or [])), r.stopIfTrue, dxf_of(r.dxf),
                    r.rank, r.percent, r.bottom, r.aboveAverage, r.equalAverage, r.stdDev, r.text, r.timePeriod,
                    cfvos(r.colorScale or r.dataBar or r.iconSet), colours, extra))
    return lines


def local(tag):
    return tag.split("}", 1)[-1]


def element_text(e):
    attrs = ",".join("%s=%s" % (local(k), shift(v) if local(k) == "value" else v)
                     for k, v in sorted(e.attrib.items()) if local(k) != "id")
    text = shift((e.text or "").strip())
    inner = ";".join(element_text(c) for c in e)
    return "%s[%s]%s%s" % (local(e.tag), attrs, text, ("{" + inner + "}") if inner else "")


def x14_lines(data):
    lines = []
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        for name in sorted(n for n in package.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n)):
            root = ET.fromstring(package.read(name))
            for block in root.iter("{http://schemas.microsoft.com/office/spreadsheetml/2009/9/main}"
                                   "conditionalFormatting"):
                cells = "pivot " if block.get("pivot") in ("1", "true") else ""
                rules = []
                for child in block:
                    if local(child.tag) == "sqref":
                        cells += " ".join(sorted(shift(child.text or "").split()))
                    elif local(child.tag) == "cfRule":
                        rules.append(child)
                for rule in rules:
                    attrs = ",".join("%s=%s" % (k, v) for k, v in sorted(rule.attrib.items())
                                     if k not in ("id", "priority"))
                    inner = ";".join(element_text(c) for c in rule)
                    lines.append("x14=%s|%s|%s|%s" % (name, cells, attrs, inner))
    return lines


def ods_lines(path):
    with zipfile.ZipFile(path) as package:
        root = ET.fromstring(package.read("content.xml"))
    lines = []
    for table in root.iter("{urn:oasis:names:tc:opendocument:xmlns:table:1.0}table"):
        name = table.get("{urn:oasis:names:tc:opendocument:xmlns:table:1.0}name")
        for fmt in table.iter():
            if local(fmt.tag) != "conditional-format":
                continue
            target = [v for k, v in fmt.attrib.items() if local(k) == "target-range-address"]
            target = " ".join(sorted(shift(target[0]).split())) if target else ""
            for entry in fmt:
                if local(entry.tag) in ("data-bar", "icon-set", "color-scale"):
                    attrs = ",".join("%s=%s" % (local(k), v) for k, v in sorted(entry.attrib.items()))
                    inner = ";".join(element_text(c) for c in entry)
                    lines.append("ods=%s|%s|%s|%s|%s" % (name, target, local(entry.tag), attrs, inner))
    return sorted(lines)


if __name__ == "__main__":
    if sys.argv[1] == "ods":
        if len(sys.argv) > 3:
            SHIFT_FROM = int(sys.argv[3])
        for line in ods_lines(sys.argv[2]):
            print(line)
        sys.exit(0)
    if len(sys.argv) > 2:
        SHIFT_FROM = int(sys.argv[2])
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    for line in sorted(openpyxl_lines(data)) + sorted(x14_lines(data)):
        print(line)
