#!/usr/bin/env python3
"""Puts the tests of the xlsx cell values beside their code: the cases that
write a cell record's value through `WriteCellValue` (with the writer
doubles they use) leave the record tests of tests/spreadsheet/records/
(cell_records_test.cpp, sst_test.cpp, formula_record_test.cpp) for
tests/spreadsheet/xlsx/xlsx_cell_values_test.cpp. The formula case, which
shared the FORMULA record tests' fixture, gets a fixture of its own with the
same converter; the bytes of a FORMULA record that both files build
(`FormulaBody` and two formulas) go to tests/spreadsheet/records/formula_bytes.h.
A record test that no longer names the xlsx writer loses its include.

usage: cell_value_tests.py [repository root]

The cases are cut by their first line up to the first line that closes them
("}" alone), as the files then stand, so a branch's change inside a case
comes along. The script may be run again after a merge: a case a merged
branch changed on the old side comes back to records/ and replaces the one
of xlsx/, and is reported.
"""
import os
import re
import sys

from file_moves import block_end, cut, read, root_of, struct_end, write

NAME = 'cell_value_tests'

RECORDS = 'tests/spreadsheet/records/'
CELLS = RECORDS + 'cell_records_test.cpp'
SST = RECORDS + 'sst_test.cpp'
FORMULA = RECORDS + 'formula_record_test.cpp'
BYTES = RECORDS + 'formula_bytes.h'
TARGET = 'tests/spreadsheet/xlsx/xlsx_cell_values_test.cpp'

XLSX_INCLUDE = '#include "spreadsheet/xlsx/xlsx_cell_values.h"\n'
BYTES_INCLUDE = '#include "tests/spreadsheet/records/formula_bytes.h"\n'
OPEN = 'namespace dedodiv {\nnamespace { namespace MARKVANE_UNITY_ID {\n'
CLOSE = '} }  // namespace\n}  // namespace dedodiv\n'

# Each cut: (source, [first lines of the blocks of one group, in order],
# the group's name in xlsx/, [(pattern, replacement)] for the cut text).
CUTS = [
    (CELLS, ['class FakeXlsxWriter : public IXlsxValueWriter {\n', 'TEST(CellXlsx, ValueParts) {\n'], 'cells', []),
    (SST, ['class TXmlTextWriter : public IXlsxValueWriter {\n', 'TEST(LabelRecord, AnInlineStringHoldsItsTextInAT) {\n'],
     'label', []),
    (FORMULA, ['class TTextXlsxWriter : public IXlsxValueWriter {\n', 'UString Xlsx(const TFormulaRecord& record, ',
               'TEST_F(FormulaRecordTest, XlsxFormulaElementsForPlainArrayAndTableCells) {\n'], 'formula', [
        (re.compile(r'^TEST_F\(FormulaRecordTest, XlsxFormula', re.M), 'TEST_F(XlsxFormulaValueTest, '),
    ]),
]

# The FORMULA bytes the record tests and the formula case build.
BYTES_CUTS = ['Bytes FormulaBody(int32_t row, int32_t col, ', 'const Bytes kA1Plus2 = ', 'const Bytes kNumber15 = ']
BYTES_USING = '''using testing_support::FormulaBody;
using testing_support::kA1Plus2;
using testing_support::kNumber15;
'''
BYTES_USING_ANCHOR = 'using Bytes = std::vector<uint8_t>;\n'

BYTES_HEAD = '''#pragma once
// The bytes of a FORMULA record: a body at a cell with a cached result and
// its formula bytes, and two formulas as stored.

#include <cstdint>

#include "spreadsheet/core/byte_ops.h"

namespace dedodiv::testing_support {

'''
BYTES_END = '\n}  // namespace dedodiv::testing_support\n'

TARGET_HEAD = '''// The value part of a cell in a worksheet part, as each kind of cell record
// writes it: numbers (also those the format cannot hold, and dates),
// booleans and errors, blanks, a LABEL record's inline string, and the
// formula element of a plain, an array and a what-if table cell.

#include "spreadsheet/xlsx/xlsx_cell_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/sst.h"
#include "tests/spreadsheet/formula/test_biff8_converter.h"
#include "tests/spreadsheet/formula/test_tokens.h"
#include "tests/spreadsheet/records/formula_bytes.h"

'''
FORMULA_OPEN = '''using testing_support::FormulaBody;
using testing_support::kA1Plus2;
using testing_support::kNumber15;
using testing_support::TTestBiff8Converter;

// The formula bytes are read through the tests' converter.
class XlsxFormulaValueTest : public ::testing::Test {
 protected:
  TTestBiff8Converter Converter;
};

'''
# Each group's opening in xlsx/, before its cut blocks.
GROUP_OPEN = {'cells': '', 'label': '', 'formula': FORMULA_OPEN}


def cut_group(text, firsts):
    """(text without the blocks, [the blocks]), or (text, None) when none is there."""
    blocks = []
    for first in firsts:
        text, block = cut(text, first, struct_end if first.startswith('class ') else block_end)
        if block is not None:
            blocks.append(block)
    if blocks and len(blocks) != len(firsts):
        sys.exit(f'{NAME}: only some of {firsts} are there; move them by hand')
    return text, blocks or None


def empty_blocks(text):
    """Namespace blocks the cuts left empty go."""
    return re.sub(r'\n' + re.escape(OPEN) + r'\s*' + re.escape(CLOSE), '\n', text)


def tidy(text):
    text = empty_blocks(text)
    if 'IXlsxValueWriter' not in text and 'WriteCellValue' not in text and 'TXlsxSaveData' not in text:
        text = text.replace(XLSX_INCLUDE, '')
    return re.sub(r'\n{3,}', '\n\n', text).rstrip('\n') + '\n'


def group_text(name, blocks, renames):
    body = '\n'.join(b.rstrip('\n') + '\n' for b in blocks)
    for pattern, replacement in renames:
        body = pattern.sub(replacement, body)
    return OPEN + '\n' + GROUP_OPEN[name] + body + '\n' + CLOSE


def move_bytes(root):
    """The FORMULA bytes into their header, and the record tests naming them from there."""
    text = read(root, FORMULA)
    blocks = []
    for first in BYTES_CUTS:
        if first.startswith('const '):
            at = re.search(r'^(?://.*\n)*' + re.escape(first) + r'.*\n', text, re.M)
            if at is None:
                continue
            blocks.append(at.group(0))
            text = text[:at.start()] + text[at.end():]
        else:
            text, block = cut(text, first)
            if block is not None:
                blocks.append(block)
    if not blocks:
        return 0
    if len(blocks) != len(BYTES_CUTS) or os.path.exists(os.path.join(root, BYTES)):
        sys.exit(f'{NAME}: the FORMULA bytes stand in {FORMULA} and {BYTES}; merge them by hand')
    body = '\n'.join(b.rstrip('\n') + '\n' for b in blocks)
    body = re.sub(r'^(Bytes FormulaBody|const Bytes )', r'inline \1', body, flags=re.M)
    body = re.sub(r'\bBytes\b', 'TBytes', body)
    write(root, BYTES, BYTES_HEAD + body + BYTES_END)
    if BYTES_USING_ANCHOR not in text:
        sys.exit(f'{NAME}: {FORMULA} has no Bytes alias to name the FORMULA bytes beside; do it by hand')
    text = text.replace(BYTES_USING_ANCHOR, BYTES_USING_ANCHOR + BYTES_USING, 1)
    text = text.replace('#include "tests/spreadsheet/records/base_record_test_support.h"\n',
                        '#include "tests/spreadsheet/records/base_record_test_support.h"\n' + BYTES_INCLUDE, 1)
    write(root, FORMULA, re.sub(r'\n{3,}', '\n\n', text))
    return len(blocks)


def main():
    root = root_of(sys.argv)
    moved_bytes = move_bytes(root)
    groups, sources = [], {}
    for path, firsts, name, renames in CUTS:
        text, blocks = cut_group(read(root, path), firsts)
        sources[path] = text
        if blocks is not None:
            groups.append((name, firsts, group_text(name, blocks, renames)))
    target = os.path.join(root, TARGET)
    if groups and os.path.exists(target):
        text = read(root, TARGET)
        for name, firsts, group in groups:
            for first in firsts:
                text, _ = cut(text, first.replace('FormulaRecordTest, XlsxFormula', 'XlsxFormulaValueTest, '),
                              struct_end if first.startswith('class ') else block_end)
            print(f'{NAME}: the {name} cases came back to records/; the ones of records/ replace those of xlsx/')
        text = empty_blocks(text.rstrip('\n') + '\n')
        for name, _, group in groups:
            # A group's opening (the formula cases' fixture) is there once.
            if GROUP_OPEN[name] and GROUP_OPEN[name] in text:
                group = group.replace(GROUP_OPEN[name], '')
            text = text.rstrip('\n') + '\n\n' + group
        write(root, TARGET, text)
    elif groups:
        if len(groups) != len(CUTS):
            sys.exit(f'{NAME}: only some of the cases stand in records/; move the rest by hand')
        write(root, TARGET, TARGET_HEAD + '\n'.join(group for _, _, group in groups))
    for path, text in sources.items():
        if text != read(root, path):
            write(root, path, tidy(text))
    print(f'{NAME}: {len(groups)} group(s) of cases moved, {moved_bytes} FORMULA byte block(s) moved')
    return 0


if __name__ == '__main__':
    sys.exit(main())
