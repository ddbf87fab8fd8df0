#!/usr/bin/env python3
"""Points the values, formats and drawing floors at their role of the
workbook: every file of spreadsheet/values/, spreadsheet/formats/ and
spreadsheet/drawing/ names `TStyleWorkbook` (values/style_workbook.h), what
colours, fonts and rich text ask of a workbook (palette, theme colours, the
font list), in place of the workbook services `TCoreExcelFile`
(formula/core_excel_file.h), which derive from it and from the formula
engine's role. Run after ui_colors.py and format_values.py.

usage: style_workbook.py [repository root]

Rewrites the include of formula/core_excel_file.h into one of
values/style_workbook.h (once a file) and the name TCoreExcelFile into
TStyleWorkbook. The script may be run again after a merge of a branch that
adds such files or includes: it changes only what still names the old.
"""
import os
import re
import sys

from file_moves import rewrite, root_of, swap_include

FOLDERS = ['spreadsheet/values', 'spreadsheet/formats', 'spreadsheet/drawing']

OLD_INCLUDE = '#include "spreadsheet/formula/core_excel_file.h"'
NEW_INCLUDE = '#include "spreadsheet/values/style_workbook.h"'
NAME = re.compile(r'\bTCoreExcelFile\b')


def files(root):
    paths = []
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(('.h', '.cpp', '.inc')):
                    paths.append(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/'))
    return sorted(paths)


def change(text):
    return NAME.sub('TStyleWorkbook', swap_include(text, OLD_INCLUDE, NEW_INCLUDE))


def main():
    root = root_of(sys.argv)
    changed = sum(rewrite(os.path.join(root, p), change) for p in files(root))
    print(f'style_workbook: {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
