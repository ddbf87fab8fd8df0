# What openpyxl reads of the kinds of the chart groups and of the trendlines and error bars of the series
# in an xlsx package, then the same of the package LibreOffice headless writes when it converts the file
# to xlsx (each of those lines after "lo\t"). One tab-separated line per fact, each starting with the
# sheet's name and the chart's place in its sheet's drawing (from 1):
#   <sheet> <n> group <kind> <radarStyle> <holeSize>
#   <sheet> <n> ser <i> <val or y ref>
#   <sheet> <n> trend <i> <trendlineType> <order> <period> <forward> <backward> <dispEq> <dispRSqr>
#   <sheet> <n> errbars <i> <errDir> <errBarType> <errValType> <val>
# ("-" where the part says nothing; a trendline that names no forward or backward run runs 0), or "<sheet> <n> unreadable" for a part openpyxl refuses.
# Series are counted from 0 over the chart's groups in order.
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

from openpyxl.chart.chartspace import ChartSpace

sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

# The package walk and the cell of a fact are the chart-parts script's.
from openpyxl_chart_parts import NS, R_ID, ref, rels, val  # noqa: E402,F401


def describe(sheet, n, space, out):
    i = 0
    for group in space.chart.plotArea._charts:
        out.append([sheet, n, "group", group.tagname, val(group, "radarStyle"), val(group, "holeSize")])
        for s in group.series:
            out.append([sheet, n, "ser", i, ref(s.val if s.val is not None else s.yVal)])
            t = s.trendline
            if t is not None:
                out.append([sheet, n, "trend", i, val(t, "trendlineType"), val(t, "order"), val(t, "period"),
                            v(t.forward or 0.0), v(t.backward or 0.0), val(t, "dispEq"), val(t, "dispRSqr")])
            bars = getattr(s, "errBars", None)
            for b in (bars if isinstance(bars, (list, tuple)) else [bars] if bars is not None else []):
                out.append([sheet, n, "errbars", i, val(b, "errDir"), val(b, "errBarType"), val(b, "errValType"),
                            val(b, "val")])
            i += 1


def charts(path):
    out = []
    with zipfile.ZipFile(path) as package:
        book = ET.fromstring(package.read("xl/workbook.xml"))
        book_rels = rels(package, "xl/workbook.xml")
        for entry in book.find("m:sheets", NS):
            part = book_rels.get(entry.get(R_ID))
            if part is None:
                continue
            drawing = ET.fromstring(package.read(part)).find("m:drawing", NS)
            if drawing is None:
                continue
            drawing_part = rels(package, part)[drawing.get(R_ID)]
            targets = rels(package, drawing_part)
            n = 0
            for frame_chart in ET.fromstring(package.read(drawing_part)).iter("{%s}chart" % NS["c"]):
                n += 1
                try:
                    space = ChartSpace.from_tree(ET.fromstring(package.read(targets[frame_chart.get(R_ID)])))
                except (TypeError, ValueError):
                    out.append([entry.get("name"), n, "unreadable"])
                    continue
                describe(entry.get("name"), n, space, out)
    return ["\t".join(str(x) for x in line) for line in out]


def main(path):
    for line in charts(path):
        print(line)
    work = tempfile.mkdtemp(prefix="chart_extras_")
    profile = tempfile.mkdtemp(prefix="lo_profile_")
    try:
        os.mkdir(os.path.join(work, "out"))
        src = os.path.join(work, "in.xlsx")
        shutil.copy(path, src)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xlsx",
                        "--outdir", os.path.join(work, "out"), src], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, cwd=work)
        for line in charts(os.path.join(work, "out", "in.xlsx")):
            print("lo\t" + line)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


main(sys.argv[1])
