# What openpyxl reads of the kinds of the chart groups and of the trendlines and error bars of the series
# in an xlsx package, then the same of the package LibreOffice headless writes when it converts the file
# to xlsx (each of those lines after "lo\t"). One tab-separated line per fact, each starting with the
# sheet's name and the chart's place in its sheet's drawing (from 1):
#   <sheet> <n> group <kind> <radarStyle> <holeSize>
#   <sheet> <n> ser <i> <val or y ref>
#   <sheet> <n> trend <i> <trendlineType> <order> <period> <forward> <backward> <dispEq> <dispRSqr>
#   <sheet> <n> errbars <i> <errDir> <errBarType> <errValType> <val>[ <plus ref> <minus ref>, custom amounts]
# ("-" where the part says nothing; a trendline that names no forward or backward run runs 0), or "<sheet> <n> unreadable" for a part openpyxl refuses.
# Series are counted from 0 over the chart's groups in order. Given an .xls file (a compound file), only
# LibreOffice's conversion is read.
import os
import shutil
import subprocess
import sys
import tempfile


sys.dont_write_bytecode = True  # no cache files beside the scripts
from peer_values import v  # noqa: E402

# The walk to each chart and the cell of a fact are the chart-parts script's.
from openpyxl_chart_parts import chart_spaces, ref, val  # noqa: E402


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
                line = [sheet, n, "errbars", i, val(b, "errDir"), val(b, "errBarType"), val(b, "errValType"),
                        val(b, "val")]
                if b.errValType == "cust":
                    line += [ref(b.plus), ref(b.minus)]
                out.append(line)
            i += 1


def charts(path):
    out = []
    for sheet, n, space in chart_spaces(path):
        if space is None:
            out.append([sheet, n, "unreadable"])
        else:
            describe(sheet, n, space, out)
    return ["\t".join(str(x) for x in line) for line in out]


def main(path):
    with open(path, "rb") as f:
        binary = f.read(8) == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
    if not binary:
        for line in charts(path):
            print(line)
    work = tempfile.mkdtemp(prefix="chart_extras_")
    profile = tempfile.mkdtemp(prefix="lo_profile_")
    try:
        os.mkdir(os.path.join(work, "out"))
        src = os.path.join(work, "in.xls" if binary else "in.xlsx")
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
