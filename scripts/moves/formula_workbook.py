#!/usr/bin/env python3
"""Points the formula engine at its role of the workbook: every file of
spreadsheet/formula/ and spreadsheet/functions/, the records of values/ that
carry the workbook a formula is evaluated in (the address of a formula value,
the table definitions structured references read) and the recalculation of
the formula records in records/, names
`TFormulaWorkbook` (formula/formula_workbook.h), what formula evaluation,
formula text and the worksheet functions ask of a workbook, in place of the
wider workbook services `TCoreExcelFile` (formula/core_excel_file.h), which
derive from it and add what the value, format and drawing layers ask.

usage: formula_workbook.py [repository root]

Rewrites the include of formula/core_excel_file.h into one of
formula/formula_workbook.h (once a file) and the name TCoreExcelFile into
TFormulaWorkbook. The script may be run again after a merge of a branch that
adds such files or includes: it changes only what still names the old.
"""
import os
import re
import sys

from file_moves import rewrite, root_of, swap_include

FOLDERS = ['spreadsheet/formula', 'spreadsheet/functions']
FILES = [
    'spreadsheet/values/formula_address.h',
    'spreadsheet/values/formula_address.cpp',
    'spreadsheet/values/table_definition.h',
    'spreadsheet/values/table_definition.cpp',
    'spreadsheet/records/formula_records.h',
    'spreadsheet/records/formula_recalc.cpp',
]
# The workbook services themselves.
KEEP = {'spreadsheet/formula/core_excel_file.h', 'spreadsheet/formula/core_excel_file.cpp'}

OLD_INCLUDE = '#include "spreadsheet/formula/core_excel_file.h"'
NEW_INCLUDE = '#include "spreadsheet/formula/formula_workbook.h"'
NAME = re.compile(r'\bTCoreExcelFile\b')


def files(root):
    paths = list(FILES)
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if name.endswith(('.h', '.cpp', '.inc')):
                    paths.append(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/'))
    return [p for p in sorted(set(paths)) if p not in KEEP and os.path.exists(os.path.join(root, p))]


def change(text):
    return NAME.sub('TFormulaWorkbook', swap_include(text, OLD_INCLUDE, NEW_INCLUDE))


def main():
    root = root_of(sys.argv)
    changed = sum(rewrite(os.path.join(root, p), change) for p in files(root))
    print(f'formula_workbook: {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
