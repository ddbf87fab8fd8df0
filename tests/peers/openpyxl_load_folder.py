# Loads every file of a folder with openpyxl and prints one line for each
# file it refuses: the file name and openpyxl's message. Nothing printed
# means every file loaded.
import os
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    try:
        openpyxl.load_workbook(os.path.join(folder, name))
    except Exception as e:  # the message is what the test shows
        print("%s: %s: %s" % (name, type(e).__name__, e))
