#!/usr/bin/env python3
"""Gives every file the role of the workbook it uses in place of the workbook
services `TCoreExcelFile` (formula/core_excel_file.h, the sum of the formula
engine's role and the style role), and takes that header out. Run after
style_store.py.

usage: workbook_roles.py [repository root]

The roles, each declared on the floor of its users and implemented by the
workbook API object:
  TFormulaWorkbook  formula/formula_workbook.h  what formulas ask
  TStyleWorkbook    values/style_workbook.h     palette, theme colours, fonts
  TDrawingWorkbook  objects/drawing_workbook.h  the drawing, charts, conditional
                                                formats, header and footer text
                                                and the model that holds them
  TLoaderWorkbook   xls/loader_workbook.h       the .xls and xlsx readers
ROLES below gives the role of a folder, FILE_ROLES of a file that asks less
(or, holding the workbook as the model gives it, another) than its folder.

Rewrites the include of formula/core_excel_file.h into one of the role's
header (once a file), a forward declaration of TCoreExcelFile into one of the
role, a call or using-declaration qualified by TCoreExcelFile into one
qualified by the base that declares the method, the workbook API object's
base into TLoaderWorkbook and every other TCoreExcelFile into the role. The
script may be run again after a merge of a branch that adds such files or
names: it changes only what still names the old.
"""
import os
import re
import subprocess
import sys

from file_moves import rewrite, root_of, swap_include

OLD_HEADER = 'spreadsheet/formula/core_excel_file.h'
OLD_INCLUDE = '#include "spreadsheet/formula/core_excel_file.h"'

HEADERS = {
    'TFormulaWorkbook': 'spreadsheet/formula/formula_workbook.h',
    'TStyleWorkbook': 'spreadsheet/values/style_workbook.h',
    'TDrawingWorkbook': 'spreadsheet/objects/drawing_workbook.h',
    'TLoaderWorkbook': 'spreadsheet/xls/loader_workbook.h',
}

# The role of each folder (the longest matching prefix wins).
ROLES = {
    'spreadsheet/': 'TDrawingWorkbook',
    'spreadsheet/records/': 'TFormulaWorkbook',
    'spreadsheet/apivalues/': 'TStyleWorkbook',
    'spreadsheet/xls/': 'TLoaderWorkbook',
    'spreadsheet/xlsx/': 'TLoaderWorkbook',
    'tests/': 'TDrawingWorkbook',
    'fuzz/': 'TDrawingWorkbook',
    'bench/': 'TDrawingWorkbook',
    'app/': 'TDrawingWorkbook',
}

# Files that ask another role than their folder's.
FILE_ROLES = {
    # Rich text of the shared strings: fonts only.
    'spreadsheet/records/sst.h': 'TStyleWorkbook',
    'spreadsheet/records/sst.cpp': 'TStyleWorkbook',
    'spreadsheet/records/sheet_view_records.h': 'TStyleWorkbook',
    'spreadsheet/records/sheet_view_records.cpp': 'TStyleWorkbook',
    # Header and footer text: the sheet's name and the font colours.
    'spreadsheet/records/page_setup_records.h': 'TDrawingWorkbook',
    'spreadsheet/records/page_header_footer_html.cpp': 'TDrawingWorkbook',
    # A comment's standard box: the active sheet's merged cells and sizes.
    'spreadsheet/apivalues/comment_properties.h': 'TFormulaWorkbook',
    'spreadsheet/apivalues/comment_properties.cpp': 'TFormulaWorkbook',
    # Readers of shared strings (their fonts) and of formula text.
    'spreadsheet/xlsx/xlsx_shared_string.h': 'TStyleWorkbook',
    'spreadsheet/xlsx/xlsx_shared_string.cpp': 'TStyleWorkbook',
    'spreadsheet/xlsx/xlsx_shared_strings_reader.h': 'TStyleWorkbook',
    'spreadsheet/xlsx/xlsx_shared_strings_reader.cpp': 'TStyleWorkbook',
    'spreadsheet/xlsx/xlsx_formula_builder.h': 'TFormulaWorkbook',
    'spreadsheet/xlsx/xlsx_formula_builder.cpp': 'TFormulaWorkbook',
    # Readers that take the workbook from the model or the name list.
    'spreadsheet/xls/xls95_record_loader.cpp': 'TDrawingWorkbook',
    'spreadsheet/xls/biff8_formula_reader.cpp': 'TFormulaWorkbook',
    # Document properties, which the xlsx writer reads too.
    'spreadsheet/xls/file_props.h': 'TDrawingWorkbook',
    'spreadsheet/xls/file_props.cpp': 'TDrawingWorkbook',
    # The workbook API object implements every role through the loaders'.
    'spreadsheet/api/excel_file.h': 'TLoaderWorkbook',
    'spreadsheet/api/excel_file_workspace.cpp': 'TLoaderWorkbook',
    # The workbook double the xlsx loader suites load into.
    'tests/spreadsheet/xlsx/xlsx_package_support.h': 'TLoaderWorkbook',
}
# The xlsx writers are no readers: they hand the drawing's role on.
WRITERS = re.compile(r'^spreadsheet/xlsx/(xlsx_.*writer.*|xlsx_style_records)\.(h|cpp)$')

STYLE_METHODS = {'GetColorPalette', 'NearestColorIndex', 'GetColorPaletteVersion', 'GetColorTheme',
                 'ColorPaletteCount', 'GetFont', 'AddFont'}

NAME = re.compile(r'\bTCoreExcelFile\b')
QUALIFIED = re.compile(r'\bTCoreExcelFile::(\w+)')
BASE = re.compile(r'(\bclass\s+TExcelFile\s*:\s*public\s+)TCoreExcelFile\b')
DECLARATION = re.compile(r'^class TCoreExcelFile;\n', re.M)
SOURCES = ('.h', '.cpp', '.inc')
TOPS = ('spreadsheet', 'tests', 'fuzz', 'bench', 'app')


def role_of(path):
    if path in FILE_ROLES:
        return FILE_ROLES[path]
    if WRITERS.match(path):
        return 'TDrawingWorkbook'
    best = max((prefix for prefix in ROLES if path.startswith(prefix)), key=len, default=None)
    return ROLES[best] if best else 'TDrawingWorkbook'


def files(root):
    for top in TOPS:
        for dirpath, dirnames, names in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(names):
                if name.endswith(SOURCES):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def change(text, role):
    if 'TCoreExcelFile' not in text and OLD_INCLUDE not in text:
        return text
    own_header = HEADERS[role]
    text = swap_include(text, OLD_INCLUDE, f'#include "{own_header}"')
    if DECLARATION.search(text):
        if re.search(rf'^class {role};\n', text, re.M):
            text = DECLARATION.sub('', text)
        else:
            text = DECLARATION.sub(f'class {role};\n', text, count=1)
            text = DECLARATION.sub('', text)
    text = QUALIFIED.sub(
        lambda m: ('TStyleWorkbook::' if m.group(1) in STYLE_METHODS else 'TFormulaWorkbook::') + m.group(1), text)
    text = BASE.sub(r'\1TLoaderWorkbook', text)
    return NAME.sub(role, text)


def main():
    root = root_of(sys.argv)
    removed = 0
    if os.path.exists(os.path.join(root, OLD_HEADER)):
        subprocess.run(['git', 'rm', '-q', OLD_HEADER], cwd=root, check=True)
        removed = 1
    changed = 0
    for path in files(root):
        if path in HEADERS.values():
            continue
        changed += rewrite(os.path.join(root, path), lambda text, p=path: change(text, role_of(p)))
    print(f'workbook_roles: {removed} header removed, {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
