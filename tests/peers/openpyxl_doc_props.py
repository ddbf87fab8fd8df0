# Reads the document properties of a package: the core set as openpyxl
# reads it, the custom and the extended properties from the unzipped custom
# and app parts; one tab-separated line each.
import io
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

with open(sys.argv[1], "rb") as f:
    data = f.read()
book = openpyxl.load_workbook(io.BytesIO(data), keep_vba=True)
p = book.properties
for name in ("title", "subject", "creator", "keywords", "description", "lastModifiedBy", "category",
             "contentStatus", "version", "created"):
    value = getattr(p, name)
    print("core\t%s\t%s" % (name, "-" if value is None else value))
package = zipfile.ZipFile(io.BytesIO(data))
VT = "{http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes}"
if "docProps/custom.xml" in package.namelist():
    for prop in ET.fromstring(package.read("docProps/custom.xml")):
        for value in prop:
            print("custom\t%s\t%s\t%s\t%s" % (prop.get("name"), prop.get("pid"), value.tag.replace(VT, ""),
                                              value.text))
app = ET.fromstring(package.read("docProps/app.xml"))
ns = {"p": "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
      "vt": "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"}
for name in ("Company", "Manager", "HyperlinkBase", "DocSecurity"):
    e = app.find("p:" + name, ns)
    print("app\t%s\t%s" % (name, "-" if e is None else e.text))
print("app\tTitlesOfParts\t%s" % "|".join(e.text for e in app.findall("p:TitlesOfParts/vt:vector/vt:lpstr", ns)))
print("app\tWorksheets\t%s" % app.find("p:HeadingPairs/vt:vector/vt:variant/vt:i4", ns).text)
