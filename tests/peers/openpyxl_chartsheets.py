# Reads the chart sheet parts of an xlsx package with openpyxl's chart sheet
# reader, one part at a time, and prints for each a tab-separated line: the
# part's name, then "ok" with what openpyxl read of its properties and first
# view (code name, tab selected, zoom, zoom to fit, workbook view; "-" for a
# value the part leaves out), or "refused" with the error openpyxl raised.
# Each part is read on its own so that what the part says is checked apart
# from the rest of the package (its drawing and chart).
import sys
import zipfile
import xml.etree.ElementTree as ET

from openpyxl.chartsheet import Chartsheet

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

CHARTSHEET = "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"

with zipfile.ZipFile(sys.argv[1]) as package:
    types = ET.fromstring(package.read("[Content_Types].xml"))
    parts = sorted(o.get("PartName") for o in types.iter(TYPES + "Override") if o.get("ContentType") == CHARTSHEET)
    for part in parts:
        try:
            sheet = Chartsheet.from_tree(ET.fromstring(package.read(part.lstrip("/"))))
        except Exception as error:  # openpyxl refuses what the schema does not allow
            print("\t".join([part, "refused", type(error).__name__]))
            continue
        view = sheet.sheetViews.sheetView[0]
        print("\t".join([part, "ok", v(sheet.sheetPr.codeName if sheet.sheetPr is not None else None),
                         v(view.tabSelected), v(view.zoomScale), v(view.zoomToFit), v(view.workbookViewId)]))
