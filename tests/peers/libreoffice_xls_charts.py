# What independent readers find of the charts of an .xls file: xlrd opens it
# ("xlrd <sheet count>"), LibreOffice headless converts it to xlsx, and
# openpyxl_chart_parts.py reads every chart of that package; its lines are
# printed as they come, each after "lo\t".
import os
import shutil
import subprocess
import sys
import tempfile

import xlrd

path = os.path.abspath(sys.argv[1])
print("xlrd", xlrd.open_workbook(path).nsheets)
work = tempfile.mkdtemp(prefix="xls_charts_")
profile = tempfile.mkdtemp(prefix="lo_profile_")
try:
    src = os.path.join(work, "in.xls")
    shutil.copy(path, src)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "xlsx",
                    "--outdir", work, src], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   cwd=work)
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openpyxl_chart_parts.py")
    out = subprocess.run([sys.executable, script, os.path.join(work, "in.xlsx")], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    for line in out.splitlines():
        print("lo\t" + line)
finally:
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(profile, ignore_errors=True)
