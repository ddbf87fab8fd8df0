#!/usr/bin/env python3
"""Puts the xlsx markup of a cell's value into xlsx/: the `SaveToXlsx` bodies
of the cell records (NUMBER, RK, BOOLERR and the cell entry's RK number in
records/cell_records.cpp; the shared string entry and the LABEL record kept
as read in records/sst.cpp; the formula record with its data-table
attributes in records/formula_record.cpp) become free functions of
xlsx/xlsx_cell_values.cpp, which the row writer calls through one dispatch
on the record's kind (`WriteCellValue`, for a cell entry or a record). The
records lose `SaveToXlsx`; the interface the values are written through
(`IXlsxValueWriter`, which the part writer's view `TXlsxValueWriter` and
the tests' text writers implement) and the xlsx save options
(`TXlsxSaveData`) leave records/ for xlsx/xlsx_cell_values.h. The test
doubles of cell records drop their empty `SaveToXlsx` overrides, and the
tests that wrote a record's value call `WriteCellValue`.

usage: xlsx_cell_values.py [repository root]

Each body is cut by its first line up to the first line that closes it
("}" alone), as the file then stands, so a branch's change inside a body
comes along; in the cut text the record's members are asked of the record
the function is given. Declarations and calls are rewritten by their text.
The script may be run again after a merge: a body a merged branch brought
back to records/ (a change to it merged on the old side) replaces the one
of xlsx/ and is reported; the declarations, overrides and calls a branch
brought in are rewritten again.
"""
import os
import re
import shutil
import subprocess
import sys

from file_moves import add_include, cut, read, rewrite, root_of, struct_end, text_files, write

NAME = 'xlsx_cell_values'

TARGET = 'spreadsheet/xlsx/xlsx_cell_values.cpp'
TARGET_HEADER = 'spreadsheet/xlsx/xlsx_cell_values.h'
INCLUDE = '#include "spreadsheet/xlsx/xlsx_cell_values.h"\n'
END = '}  // namespace dedodiv\n'

CELLS = 'spreadsheet/records/cell_records.cpp'
CELLS_HEADER = 'spreadsheet/records/cell_records.h'
SST = 'spreadsheet/records/sst.cpp'
FORMULA = 'spreadsheet/records/formula_record.cpp'
FORMULA_HEADER = 'spreadsheet/records/formula_records.h'
SAVE_DATA = 'spreadsheet/records/save_data.h'
CELL_WRITER = 'spreadsheet/xlsx/xlsx_cell_writer.cpp'
CELL_WRITER_HEADER = 'spreadsheet/xlsx/xlsx_cell_writer.h'


def head(cls, new):
    """(pattern, replacement): the first line(s) of cls::SaveToXlsx, up to
    its opening brace, become new."""
    return (re.compile(r'^void ' + cls + r'::SaveToXlsx\([^)]*\) const \{', re.M), new)


def members(names, owner='record'):
    """(pattern, replacement): a member named bare, as a body of its class
    names it (not in a string), asked of owner."""
    return (re.compile(r'(?<![\w.>:"])(' + '|'.join(names) + r')\b(?![:"])'), owner + r'.\1')


# The formula text of a cell or of its array, printed at the cell for an
# xlsx part; the printer's view of the cell list is the record's own helper.
PRINT_TEXT = (re.compile(r'TCellListPrintCells printCells\(cells\);\n\s*text = TFormulaConvertInternalToText::AsString\('
                         r'\*(a->Data|Data), FRow, FCol, &printCells, printCells\.PrintGlobals\(\),\n\s*'
                         r'Max_FormulaStringConstant, true, TWState\(\)\);'),
              r'text = record.XlsxFormulaText(*\1, cells);')

# Each cut: (source, first line, [(pattern, replacement)] for the cut text).
CUTS = [
    (CELLS, 'void NumberToXlsx(IXlsxValueWriter& writer, double value, const TXlsxSaveData& saveData, '
            'bool fromNumberRecord) {\n', []),
    (CELLS, 'void TNumberRecord::SaveToXlsx(', [
        head('TNumberRecord', 'void WriteNumberRecord(IXlsxValueWriter& writer, const TNumberRecord& record,\n'
                              '                       const TXlsxSaveData& saveData) {'),
        members(['NumValue']),
    ]),
    (CELLS, 'void TRKRecord::SaveToXlsx(', [
        head('TRKRecord', 'void WriteRKRecord(IXlsxValueWriter& writer, const TRKRecord& record, '
                          'const TXlsxSaveData& saveData) {'),
        (re.compile(r'(?<![\w.>:])GetValue\(RK\)'), 'TRKRecord::GetValue(record.RK)'),
    ]),
    (CELLS, 'void TBoolErrRecord::SaveToXlsx(', [
        head('TBoolErrRecord', 'void WriteBoolErrRecord(IXlsxValueWriter& writer, const TBoolErrRecord& record) {'),
        (re.compile(r'(?<![\w.>:])ErrCodeToZozFormulaErrorValue\('), 'TBoolErrRecord::ErrCodeToZozFormulaErrorValue('),
        members(['BoolErr', 'ErrFlag']),
    ]),
    (SST, 'void TSSTEntry::SaveToXlsx(', [
        head('TSSTEntry', 'void WriteSharedString(IXlsxValueWriter& writer, const TSSTEntry& record) {'),
        members(['PosInTable']),
    ]),
    (SST, 'void TLabelRecord::SaveToXlsx(', [
        head('TLabelRecord', 'void WriteLabelRecord(IXlsxValueWriter& writer, const TLabelRecord& record, '
                             'const TCellList* cells) {'),
        members(['GetValue']),
    ]),
    (FORMULA, 'void TFormulaRecord::WriteTableDef(', [
        (re.compile(r'^void TFormulaRecord::WriteTableDef\(IXlsxValueWriter& ', re.M), 'void WriteTableDef(IXlsxValueWriter& '),
    ]),
    (FORMULA, 'void TFormulaRecord::SaveToXlsx(', [
        head('TFormulaRecord', 'void WriteFormulaRecord(IXlsxValueWriter& writer, const TFormulaRecord& record,\n'
                               '                        const TCellList* cells, const TXlsxSaveData& saveData) {'),
        PRINT_TEXT,
        (re.compile(r'(?<![\w.>:])FFormulaValue\b'), 'record.FormulaValue()'),
        (re.compile(r'(?<![\w.>:])FRow\b'), 'record.Row()'),
        (re.compile(r'(?<![\w.>:])FCol\b'), 'record.Col()'),
        (re.compile(r'(?<![\w.>:])Data\b'), 'record.GetData()'),
        members(['OptionFlags', 'Get_IsArrayFormula', 'Get_IsTableFormula', 'ArrayRecord', 'TableRecord', 'bx']),
    ]),
]

# Bodies that go without a successor: the cell entry's and the kept text's,
# which the dispatch takes over.
DROPS = [
    (CELLS, 'void TCell::SaveToXlsx('),
    (SST, 'void TxLabelRecord::SaveToXlsx('),
]
# Includes the cut bodies alone needed: (the name they serve, the line).
UNUSED_INCLUDES = [('TZozDateTime', '#include "spreadsheet/core/zoz_date_time.h"\n')]
# The writer interface's default bodies, one a line.
INTERFACE_BODIES = re.compile(r'^void IXlsxValueWriter::\w+\(.*\}\n', re.M)

# What the formula record keeps: the printing the cut body asked for, beside
# its other texts.
FORMULA_TEXT_ANCHOR = 'TSingleFormulaValue TFormulaRecord::WhatIfFormulaValue() const {\n'
FORMULA_TEXT = '''UString TFormulaRecord::XlsxFormulaText(TParsedTokenList& tokens, const TCellList* cells) const {
  TCellListPrintCells printCells(cells);
  return TFormulaConvertInternalToText::AsString(tokens, FRow, FCol, &printCells, printCells.PrintGlobals(),
                                                 Max_FormulaStringConstant, true, TWState());
}

'''
FORMULA_TEXT_DECLARATION_ANCHOR = '  const TStringRecordData* StringRecord() const;\n'
FORMULA_TEXT_DECLARATION = '''  // The tokens (the cell's own or its array's) printed at the cell as an
  // xlsx part holds a formula: no "=", names and array anchors read through
  // the cell list.
  UString XlsxFormulaText(TParsedTokenList& tokens, const TCellList* cells) const;
'''

SAVE_DATA_OPTIONS = 'struct TXlsxSaveData {\n'

TARGET_HEAD = '''// The value part of a cell in a worksheet part, inside the "c" element the
// row writer opened: the type attribute and the "v", "f" or "is" element of
// each kind of cell record. Numbers the workbook cannot hold as numbers
// (infinite, NaN) are written as #NUM!, subnormal ones as 0; a number of a
// date format, when asked, as an ISO date text.

#include "spreadsheet/xlsx/xlsx_cell_values.h"

#include <cmath>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/zoz_date_time.h"
#include "spreadsheet/formula/formula_errors.h"
#include "spreadsheet/records/cell_records.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/values/zoz_utils.h"

namespace dedodiv {

'''

TARGET_OPEN = '''namespace {

'''

TARGET_DISPATCH = '''}  // namespace

void WriteCellValue(IXlsxValueWriter& writer, const TCell& cell, const TCellList* cells,
                    const TXlsxSaveData& saveData) {
  if (cell.IsRK()) {
    NumberToXlsx(writer, TRKRecord::GetValue(cell.RecOrRK.RK), saveData, false);
    return;
  }
  if (const TCellRecord* record = cell.Get_AsCell()) WriteCellValue(writer, *record, cells, saveData);
}

void WriteCellValue(IXlsxValueWriter& writer, const TCellRecord& record, const TCellList* cells,
                    const TXlsxSaveData& saveData) {
  switch (record.Get_GetId()) {
    case TNumberRecord::RecordId:
      WriteNumberRecord(writer, static_cast<const TNumberRecord&>(record), saveData);
      return;
    case TRKRecord::RecordId:
      WriteRKRecord(writer, static_cast<const TRKRecord&>(record), saveData);
      return;
    case TBoolErrRecord::RecordId:
      WriteBoolErrRecord(writer, static_cast<const TBoolErrRecord&>(record));
      return;
    case TSSTEntry::RecordId:
      WriteSharedString(writer, static_cast<const TSSTEntry&>(record));
      return;
    case TLabelRecord::RecordId:
    case TRStringRecord::RecordId:
      // A text kept outside the string table (a cached value of an external
      // reference) shares the LABEL id and is never written.
      if (const auto* label = dynamic_cast<const TLabelRecord*>(&record)) {
        WriteLabelRecord(writer, *label, cells);
        return;
      }
      break;
    case TFormulaRecord::RecordId:
      // A cell that answers as a formula without being a formula record
      // has nothing of its own to write.
      if (const TFormulaRecord* formula = record.AsFormula()) WriteFormulaRecord(writer, *formula, cells, saveData);
      return;
    case TBlankRecord::RecordId:
      return;
    default:
      break;
  }
  XlsMessages::ThrowException(TXlsErr::ErrInternal);
}

'''

HEADER_TEXT = '''#pragma once
// The value part of a cell in a worksheet part: what each kind of cell
// record writes inside the "c" element the row writer opened, through the
// writer interface the part writer's view (xlsx_cell_writer.h) implements.

#include <cstdint>
#include <string>

namespace dedodiv {

using UString = std::u16string;

class TCellList;
class TCellRecord;
struct TCell;

{interface}
{options}
// The type attribute and the value ("v"), formula ("f") or inline string
// ("is") of the cell: an RK number, a NUMBER, BOOLERR or LABELSST record, a
// LABEL or RSTRING record loaded and kept as such, a formula. A blank
// writes nothing; a record of a kind that is never written raises
// ErrInternal.
void WriteCellValue(IXlsxValueWriter& writer, const TCell& cell, const TCellList* cells,
                    const TXlsxSaveData& saveData);
void WriteCellValue(IXlsxValueWriter& writer, const TCellRecord& record, const TCellList* cells,
                    const TXlsxSaveData& saveData);

}  // namespace dedodiv
'''

# file: [(old text, new text)], each applied where the old text stands.
TEXTS = {
    CELLS_HEADER: [
        ('struct TXlsxSaveData;\n', ''),
    ],
    SAVE_DATA: [
        ('''// State of one binary or Pocket Excel save, handed to every record's
// SaveToStream / SaveToPxl, and the xlsx value-writing options. The
// workbook writer fills it; records only read it (the XF writers also keep
// their positions in it).
''', '''// State of one binary or Pocket Excel save, handed to every record's
// SaveToStream / SaveToPxl. The workbook writer fills it; records only read
// it (the XF writers also keep their positions in it).
'''),
    ],
    CELL_WRITER_HEADER: [
        ("// The cell records' view of the part writer, inside an open \"c\": an inline\n",
         "// The cell values' view of the part writer, inside an open \"c\": an inline\n"),
    ],
    CELL_WRITER: [
        ('// The cell records\' writer\n', '// The cell values\' writer\n'),
        ('  Cell.SaveToXlsx(values, Row, CellList, saveData);\n',
         '  WriteCellValue(values, Cell, CellList, saveData);\n'),
    ],
}

# The declarations of SaveToXlsx through the records' writer interface, in
# the library and in the tests' and fuzzers' cell doubles.
OVERRIDE = re.compile(r'^[ \t]*(?:virtual )?void SaveToXlsx\(IXlsxValueWriter&[^{;]*(?:;|\{\})[ \t]*\n', re.M)
# A test's write of one cell's or record's value: object.SaveToXlsx(writer, row, ...).
CALL = re.compile(r'\b([\w.]+)\.SaveToXlsx\((\w+), (?:[^,()]|\([^()]*\))+, ')
INTERFACE_FIRST = 'class IXlsxValueWriter {\n'
INTERFACE_COMMENT = (
    '''// What the cell records need of the xlsx writer: the attributes and the
// element of a cell's value part, inside the "c" element it opened. The
// writer formats numbers its own way.
''', '''// What a cell's value is written through: the attributes and the element of
// its value part, inside the "c" element the row writer opened. The writer
// formats numbers its own way.
''')
TABLE_DEF_DECLARATION = re.compile(r'^  // The "dataTable" attributes of a what-if table anchor\.\n'
                                   r'  static void WriteTableDef\(IXlsxValueWriter& writer, const TTableRecord& table\);\n',
                                   re.M)


def empty_namespaces(text):
    return re.sub(r'\nnamespace \{\n\s*\}  // namespace\n', '\n', text)


def cut_bodies(root):
    """(the cut blocks, renamed, in the order of CUTS; {path: the text left})."""
    blocks, sources = [], {}
    for path, first, renames in CUTS:
        text = sources[path] if path in sources else read(root, path)
        text, block = cut(text, first)
        sources[path] = text
        if block is not None:
            for pattern, replacement in renames:
                block = pattern.sub(replacement, block)
        blocks.append(block)
    for path, first in DROPS:
        text, _ = cut(sources[path] if path in sources else read(root, path), first)
        sources[path] = text
    defaults = ''.join(INTERFACE_BODIES.findall(sources[CELLS]))
    sources[CELLS] = INTERFACE_BODIES.sub('', sources[CELLS])
    blocks.append(defaults or None)
    for path, text in sources.items():
        for name, include in UNUSED_INCLUDES:
            if name not in text:
                sources[path] = text = text.replace(include, '')
    for path, text in sources.items():
        sources[path] = re.sub(r'\n{3,}', '\n\n', empty_namespaces(text))
    return blocks, sources


def block_key(block):
    """The start of the line that names the function a block defines, to its
    parameters (the line may be laid out again in xlsx/)."""
    line = next(line for line in block.split('\n') if not line.startswith('//'))
    return line[:line.index('(') + 1]


def write_target(root, blocks):
    """Writes the new file, or carries into it the bodies a merge brought
    back; the number of bodies written."""
    found = [b for b in blocks if b is not None]
    if not found:
        return 0
    path = os.path.join(root, TARGET)
    if os.path.exists(path):
        text = read(root, TARGET)
        for block in found:
            if block is blocks[-1]:
                sys.exit(f'{NAME}: the defaults of IXlsxValueWriter stand in {CELLS} again; merge them by hand')
            old, now = cut(text, block_key(block))
            if now is None:
                sys.exit(f'{NAME}: {block_key(block)} stands in records/ and not in {TARGET}; move it by hand')
            text = text.replace(now, block)
            print(f'{NAME}: {block_key(block)} came back to records/; the body of records/ replaces the one of xlsx/')
        write(root, TARGET, text)
        return len(found)
    if len(found) != len(blocks):
        missing = [(CUTS[i][1].strip() if i < len(CUTS) else 'IXlsxValueWriter::')
                   for i, b in enumerate(blocks) if b is None]
        sys.exit(f'{NAME}: some bodies are gone from records/ ({missing}); move the rest by hand')
    number_to_xlsx, number, rk, boolerr, sst, label, table_def, formula, defaults = blocks
    parts = [TARGET_HEAD + defaults, TARGET_OPEN + number_to_xlsx, number, rk, boolerr, sst, label, table_def, formula,
             TARGET_DISPATCH]
    write(root, TARGET, '\n'.join(p.rstrip('\n') + '\n' for p in parts) + '\n' + END)
    return len(found)


def format_target(root):
    """The new file laid out as the library's sources are (the qualified
    members make some moved lines longer than a line may be)."""
    if shutil.which('clang-format'):
        subprocess.run(['clang-format', '-i', '--style={BasedOnStyle: Google, ColumnLimit: 120}', TARGET],
                       cwd=root, check=True)


def write_header(root):
    """The new header, with the writer interface cut from
    records/cell_records.h and the save options from records/save_data.h."""
    text = read(root, SAVE_DATA)
    rest, options = cut(text, SAVE_DATA_OPTIONS, struct_end)
    cells_rest, interface = cut(read(root, CELLS_HEADER), INTERFACE_FIRST, struct_end)
    if options is None and interface is None:
        return 0
    if options is None or interface is None or os.path.exists(os.path.join(root, TARGET_HEADER)):
        sys.exit(f'{NAME}: IXlsxValueWriter or TXlsxSaveData stands in records/ again; merge it into '
                 f'{TARGET_HEADER} by hand')
    options = ('// What the xlsx writer asks of a cell value beside the value itself.\n' +
               options if not options.startswith('//') else options)
    interface = interface.replace(*INTERFACE_COMMENT)
    write(root, SAVE_DATA, re.sub(r'\n{3,}', '\n\n', rest))
    write(root, CELLS_HEADER, re.sub(r'\n{3,}', '\n\n', cells_rest))
    write(root, TARGET_HEADER, HEADER_TEXT.replace('{interface}', interface).replace('{options}', options))
    return 1


def write_sources(root, sources):
    for path, text in sources.items():
        if text != read(root, path):
            write(root, path, text)


def keep_formula_text(root):
    """The formula record's printing of a token list for xlsx, declared and defined."""
    def define(text):
        if 'TFormulaRecord::XlsxFormulaText(' in text:
            return text
        return text.replace(FORMULA_TEXT_ANCHOR, FORMULA_TEXT + FORMULA_TEXT_ANCHOR, 1)

    def declare(text):
        if 'XlsxFormulaText(' in text:
            return text
        return text.replace(FORMULA_TEXT_DECLARATION_ANCHOR,
                            FORMULA_TEXT_DECLARATION_ANCHOR + FORMULA_TEXT_DECLARATION, 1)
    return rewrite(os.path.join(root, FORMULA), define) + rewrite(os.path.join(root, FORMULA_HEADER), declare)


def call_values(text):
    """A test's writes of a cell's value as calls of the xlsx writer's, with its include."""
    new = CALL.sub(r'WriteCellValue(\2, \1, ', text)
    return add_include(new, INCLUDE) if new != text else text


def rewrite_texts(root):
    changed = 0
    for path, pairs in TEXTS.items():
        full = os.path.join(root, path)
        if not os.path.exists(full):
            continue

        def change(text, pairs=pairs):
            for old, new in pairs:
                text = text.replace(old, new)
            return text
        changed += rewrite(full, change)
    changed += rewrite(os.path.join(root, CELL_WRITER_HEADER),
                       lambda t: add_include(t, INCLUDE, CELL_WRITER_HEADER) if 'IXlsxValueWriter' in t else t)
    changed += rewrite(os.path.join(root, FORMULA_HEADER), lambda t: TABLE_DEF_DECLARATION.sub('', t))
    changed += rewrite(os.path.join(root, CELL_WRITER),
                       lambda t: add_include(t, INCLUDE, CELL_WRITER) if 'WriteCellValue(' in t else t)
    here = os.path.abspath(os.path.dirname(__file__))
    skip = [os.path.join(here, n) for n in os.listdir(here) if n.endswith('.py')]
    for path in text_files(root, skip):
        if path.endswith(('.h', '.cpp')):
            changed += rewrite(path, lambda t: OVERRIDE.sub('', t))
        if path.endswith('.cpp') and os.sep + 'tests' + os.sep in path:
            changed += rewrite(path, call_values)
    return changed


def main():
    root = root_of(sys.argv)
    blocks, sources = cut_bodies(root)
    header = write_header(root)
    moved = write_target(root, blocks)
    if moved:
        format_target(root)
    write_sources(root, sources)
    kept = keep_formula_text(root)
    changed = rewrite_texts(root)
    print(f'{NAME}: {moved} bod(ies) moved, {header} header(s) written, the formula text kept in {kept} file(s), '
          f'{changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
