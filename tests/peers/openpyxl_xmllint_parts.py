# Reads an xlsx package with openpyxl and has xmllint check its XML parts:
# "sheets=<count>" when openpyxl opens it ("error=" and the message when it
# refuses it), then "xmllint <part> <exit status of xmllint --noout>" for
# every part whose name ends in .xml, .vml or .rels, in name order.
import io
import os
import subprocess
import sys
import tempfile
import warnings
import zipfile

import openpyxl

warnings.simplefilter("ignore")
with open(sys.argv[1], "rb") as f:
    data = f.read()
try:
    book = openpyxl.load_workbook(io.BytesIO(data))
    print("sheets=%d" % len(book.sheetnames))
except Exception as e:  # the message is what the test shows
    print("error=%s" % e)
with zipfile.ZipFile(io.BytesIO(data)) as package, tempfile.TemporaryDirectory() as folder:
    for name in sorted(package.namelist()):
        if not name.endswith((".xml", ".vml", ".rels")):
            continue
        target = os.path.join(folder, "part")
        with open(target, "wb") as out:
            out.write(package.read(name))
        status = subprocess.run(["xmllint", "--noout", target], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        print("xmllint %s %d" % (name, status))
