#!/usr/bin/env python3
"""Brings two classes' bodies and declarations onto one floor, and points every
reference in the tree at the new paths:
- the sheet's formula list (`TFormulaCache`, formula/formula_cache.h) moves to
  spreadsheet/records/, beside its bodies in records/formula_recalc.cpp: the
  list threads the formula records and calculates them, so it stands on their
  floor (nothing of formula/ includes it);
- the bodies of formula/user_defined_function.h that api/excel_file_udf.cpp
  held, the registry of user-defined functions (`TCustomFormulaList`) and the
  readers of a call's parameters (`TUserDefinedFunction::TryGetDouble` and its
  kin), which ask only the formula engine's role of the workbook, move out of
  it into formula/user_defined_function.cpp, beside their class.

usage: formula_cache.py [repository root]

Files are moved and references rewritten as file_moves.py says. The bodies
are cut between two marker comments of excel_file_udf.cpp; the script may be
run again after a merge: it moves what is still in the old place, stops when
the bodies stand in both places (merge them by hand), and leaves the rest.
"""
import os
import sys

from file_moves import move_files, rewrite_references, root_of

MOVES = [('spreadsheet/formula/formula_cache.h', 'spreadsheet/records/formula_cache.h')]

UDF_SOURCE = 'spreadsheet/api/excel_file_udf.cpp'
UDF_TARGET = 'spreadsheet/formula/user_defined_function.cpp'
FIRST_MARK = '// --- One registry ---\n'
END_MARK = '// --- The calculation state of a running call ---\n'

TARGET_HEAD = '''// The bodies of user_defined_function.h: the registry of user-defined
// functions (a dictionary by internal name and one by display name) and the
// readers of a call's parameters, which read cells through the formula
// engine's role of the workbook under the running formula's calculation state.

#include "spreadsheet/formula/user_defined_function.h"

#include <algorithm>
#include <memory>

#include "spreadsheet/core/comparers.h"
#include "spreadsheet/core/dedodiv_exception.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/core/zoz_math.h"
#include "spreadsheet/formula/eval_context.h"
#include "spreadsheet/formula/formula_workbook.h"
#include "spreadsheet/formula/parsed_token.h"

namespace dedodiv {

'''
TARGET_TAIL = '}  // namespace dedodiv\n'


def move_udf_bodies(root):
    source = os.path.join(root, UDF_SOURCE)
    target = os.path.join(root, UDF_TARGET)
    with open(source, encoding='utf-8') as f:
        text = f.read()
    if FIRST_MARK not in text:
        return 0
    if os.path.exists(target):
        sys.exit(f'formula_cache: {UDF_SOURCE} still holds the bodies that {UDF_TARGET} holds; '
                 'merge them by hand and run again')
    start, end = text.index(FIRST_MARK), text.index(END_MARK)
    bodies = text[start:end]
    with open(target, 'w', encoding='utf-8', newline='') as f:
        f.write(TARGET_HEAD + bodies + TARGET_TAIL)
    with open(source, 'w', encoding='utf-8', newline='') as f:
        f.write(text[:start] + text[end:])
    return 1


def main():
    root = root_of(sys.argv)
    moved = move_files(root, MOVES, 'formula_cache')
    changed = rewrite_references(root, MOVES)
    bodies = move_udf_bodies(root)
    print(f'formula_cache: {moved} file(s) moved, references rewritten in {changed} file(s), '
          f'{bodies} set(s) of bodies moved')
    return 0


if __name__ == '__main__':
    sys.exit(main())
