# Reads an xlsx package with openpyxl and prints, for every chart part sorted by part name, how the chart
# plots empty cells and whether it plots only visible cells, tab-separated:
#   <part> <dispBlanksAs or "-"> <plotVisOnly or "-">
import io
import sys
import zipfile
import xml.etree.ElementTree as ET

from openpyxl.chart.chartspace import ChartSpace


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    with zipfile.ZipFile(io.BytesIO(data)) as package:
        for part in sorted(n for n in package.namelist() if n.startswith("xl/charts/chart") and n.endswith(".xml")):
            chart = ChartSpace.from_tree(ET.fromstring(package.read(part))).chart
            blanks = chart.dispBlanksAs if chart.dispBlanksAs is not None else "-"
            visible = "-" if chart.plotVisOnly is None else str(int(bool(chart.plotVisOnly)))
            print("%s\t%s\t%s" % (part, blanks, visible))


if __name__ == "__main__":
    main(sys.argv[1])
