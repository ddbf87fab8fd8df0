# What LibreOffice headless reads of the chart groups of a workbook: the file converted to xlsx, one line per
# group of each chart part of that package, in part order:
#   <chart part> <group element> <series count> [hiLowLines] [upDownBars] [rotX=<n> rotY=<n>, 3-D groups]
# the extras the group's high-low lines and up and down bars, and the rotations of the chart's 3-D view.
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"


def chart_parts(z):
    """The chart parts of an open package, by their number."""
    parts = [n for n in z.namelist() if n.startswith("xl/charts/chart") and n.endswith(".xml")]
    return sorted(parts, key=lambda n: int("".join(c for c in os.path.basename(n) if c.isdigit()) or 0))


def chart_roots(xlsx):
    """(chart part's file name, root element) of each chart part of a package, by number."""
    with zipfile.ZipFile(xlsx) as z:
        return [(os.path.basename(name), ET.fromstring(z.read(name))) for name in chart_parts(z)]


def groups(xlsx):
    out = []
    for name, root in chart_roots(xlsx):
        view = root.find(".//" + C + "view3D")
        for group in root.find(".//" + C + "plotArea"):
            tag = group.tag.replace(C, "")
            if not tag.endswith("Chart"):
                continue
            extras = [e.tag.replace(C, "") for e in group if e.tag.replace(C, "") in ("hiLowLines", "upDownBars")]
            if tag.endswith("3DChart") and view is not None:
                extras += ["%s=%s" % (e.tag.replace(C, ""), e.get("val")) for e in view
                           if e.tag.replace(C, "") in ("rotX", "rotY")]
            out.append(" ".join([name, tag, str(len(group.findall(C + "ser")))] + extras))
    return out


def print_converted(path, read):
    """Prints the lines read(xlsx path) gives of LibreOffice's xlsx conversion of the file (an .xls or an xlsx),
    made in a profile of its own."""
    work = tempfile.mkdtemp(prefix="chart_peer_")
    profile = tempfile.mkdtemp(prefix="lo_profile_")
    try:
        with open(path, "rb") as f:
            binary = f.read(8) == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"
        src = os.path.join(work, "in.xls" if binary else "in.xlsx")
        shutil.copy(path, src)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xlsx",
                        "--outdir", os.path.join(work, "out"), src], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, cwd=work)
        for line in read(os.path.join(work, "out", "in.xlsx")):
            print(line)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    print_converted(sys.argv[1], groups)
