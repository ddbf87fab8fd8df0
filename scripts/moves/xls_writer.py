#!/usr/bin/env python3
"""Starts the .xls save in xls/: the walk over the workbook that places and
writes its sections (the fix-ups of a save, the sheets' offsets measured from
the sections' sizes, the globals, then every sheet; or the globals and one
sheet's range) moves out of model/workbook.cpp into the .xls writer
`TXlsRecordWriter` (xls/record_writer.cpp), beside the BIFF8 record loader,
as the xlsx writer walks the model from xlsx/; so does the workbook's walk
into a Pocket Excel file. Each section still writes its records, and each
record its own bytes.

usage: xls_writer.py [repository root]

The bodies of `TWorkbook::FixBoundSheetsOffset`, `TWorkbook::SaveToStream`
and `TWorkbook::SaveRangeToStream` are cut from model/workbook.cpp by their
first lines, up to the end of the file's namespace, as the file then stands
(a branch's change to them comes along), and the workbook's Pocket Excel
walk (`TWorkbook::SaveToPxl`) from xls/pocket_excel.cpp, which goes when
nothing else is left in it; in the cut text the workbook's
fix-ups and its owning workbook object are asked of the workbook the writer
walks. Their declarations leave model/workbook.h, and the calls of the tree
(`FWorkbook->SaveToStream(` and `FWorkbook->SaveToPxl(` in any source of the
library, `book.SaveToStream(` and the range forms in the files of CALLERS)
become calls of the writer, with its include. The script
may be run again after a merge: it cuts what is still in model/workbook.cpp,
stops when the bodies stand in both files (merge them by hand), and rewrites
the calls a merged branch brought in.
"""
import os
import re
import subprocess
import sys

from file_moves import add_include, read, rewrite, root_of, write

NAME = 'xls_writer'

SOURCE = 'spreadsheet/model/workbook.cpp'
HEADER = 'spreadsheet/model/workbook.h'
TARGET = 'spreadsheet/xls/record_writer.cpp'
TARGET_HEADER = 'spreadsheet/xls/record_writer.h'
FIRST = 'void TWorkbook::FixBoundSheetsOffset(TSaveData& saveData) {\n'
END = '}  // namespace dedodiv\n'
INCLUDE = '#include "spreadsheet/xls/record_writer.h"\n'

DECLARATIONS = [
    '''  void SaveToStream(IDataStream& dataStream, TSaveData& saveData);
  // The globals and one sheet, its cells limited to the range.
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                         const TXlsCellRange& range);
''',
    '  void FixBoundSheetsOffset(TSaveData& saveData);\n',
    '''  // The workbook as a Pocket Excel file: the globals, then every sheet (only
  // worksheets write anything), after the fix-ups of a save (empty row
  // records dropped, a visible first tab).
  void SaveToPxl(TPxlStream& pxlStream);
''',
]

PXL_SOURCE = 'spreadsheet/xls/pocket_excel.cpp'
PXL_FIRST = 'void TWorkbook::SaveToPxl(TPxlStream& pxlStream) {\n'

# What the cut bodies ask of the workbook, and the writer's names for the bodies.
RENAMES = [
    (re.compile(r'^void TWorkbook::FixBoundSheetsOffset\(', re.M), 'void TXlsRecordWriter::FixBoundSheetsOffset('),
    (re.compile(r'^void TWorkbook::SaveToStream\(', re.M), 'void TXlsRecordWriter::Save('),
    (re.compile(r'^void TWorkbook::SaveRangeToStream\(', re.M), 'void TXlsRecordWriter::SaveRange('),
    (re.compile(r'^void TWorkbook::SaveToPxl\(', re.M), 'void TXlsRecordWriter::SavePxl('),
    (re.compile(r'(?<![\w.>:])(CheckSheetCount|PrepareToSave|FixNames|FixCodeNames|FixSheets|FixSheetVisible)\('),
     r'FWorkbook.\1('),
    (re.compile(r'\bFWorkbookApi\b'), 'FWorkbook.Xls()'),
    (re.compile(r'\bFGlobals\.get\(\)'), 'FGlobals'),
    # The range form's second line stays under the first argument.
    (re.compile(r'^(void TXlsRecordWriter::SaveRange\([^\n]*\n) {34}(?=\S)', re.M), r'\1' + ' ' * 33),
]

# file: the calls of the workbook's .xls save in it, as (pattern, replacement).
SAVE = (re.compile(r'\b(book|Book|dest)\.SaveToStream\('), r'TXlsRecordWriter(\1).Save(')
SAVE_PXL = (re.compile(r'\b(book|Book)\.SaveToPxl\('), r'TXlsRecordWriter(\1).SavePxl(')
SAVE_RANGE = (re.compile(r'\b(book|Book)\.SaveRangeToStream\('), r'TXlsRecordWriter(\1).SaveRange(')
API_SAVE = (re.compile(r'\bFWorkbook->SaveToStream\('), r'TXlsRecordWriter(*FWorkbook).Save(')
API_SAVE_PXL = (re.compile(r'\bFWorkbook->SaveToPxl\('), r'TXlsRecordWriter(*FWorkbook).SavePxl(')
API_SAVE_RANGE = (re.compile(r'\bFWorkbook->SaveRangeToStream\(file, saveData, FActiveSheet - 1,\n'
                             r'                                   TXlsCellRange::Create\(range.Top - 1, range.Left - 1, '
                             r'range.Bottom - 1,\n'
                             r'                                                         range.Right - 1\)\);'),
                  'TXlsRecordWriter(*FWorkbook).SaveRange(\n'
                  '          file, saveData, FActiveSheet - 1,\n'
                  '          TXlsCellRange::Create(range.Top - 1, range.Left - 1, range.Bottom - 1, range.Right - 1));')
CALLERS = {
    'spreadsheet/api/excel_file_save.cpp': [API_SAVE, API_SAVE_PXL],
    'spreadsheet/api/excel_file_clipboard.cpp': [API_SAVE_RANGE],
    'tests/spreadsheet/model/biff_stream_builder.h': [SAVE],
    'tests/spreadsheet/model/range_operations_peer_test.cpp': [SAVE],
    'tests/spreadsheet/model/workbook_peer_test.cpp': [SAVE],
    'tests/spreadsheet/model/workbook_test.cpp': [SAVE, SAVE_RANGE],
    'tests/spreadsheet/xls/pocket_excel_test.cpp': [SAVE_PXL],
    'bench/xls_charts_bench.cpp': [SAVE],
    'fuzz/chart_records_fuzz.cpp': [SAVE],
    'fuzz/biff_workbook_fuzz.cpp': [SAVE],
}

TARGET_HEAD = '''// The .xls writer's walk over the workbook. The sheets' offsets in their
// entries are measured first, by writing each section into a counting
// stream, so the entries point at the BOF records the walk then writes.

#include "spreadsheet/xls/record_writer.h"

#include "spreadsheet/core/messages.h"
#include "spreadsheet/model/note_links.h"
#include "spreadsheet/model/notes.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/save_data.h"
#include "spreadsheet/records/sst.h"
#include "spreadsheet/xls/pxl_stream.h"

namespace dedodiv {

TXlsRecordWriter::TXlsRecordWriter(TWorkbook& workbook)
    : FWorkbook(workbook), FGlobals(&workbook.Globals()), FSheets(&workbook.Sheets()) {}

'''

HEADER_TEXT = '''#pragma once
// The .xls writer: writes a workbook as the records of a BIFF8 workbook
// stream, the globals section first and then one section per sheet, after
// the fix-ups every save makes (TWorkbook::PrepareToSave). Each section
// writes its records in their order, and each record its own bytes.

#include <cstdint>

#include "spreadsheet/values/cell_range.h"

namespace dedodiv {

class IDataStream;
class TPxlStream;
class TSheetList;
class TWorkbook;
class TWorkbookGlobals;
struct TSaveData;

class TXlsRecordWriter {
 public:
  explicit TXlsRecordWriter(TWorkbook& workbook);

  // The whole workbook. Sheets and sheet entries out of step are refused
  // before anything is written; every comment gets its box.
  void Save(IDataStream& dataStream, TSaveData& saveData);
  // The globals and sheet sheetIndex, its cells limited to the range.
  void SaveRange(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex, const TXlsCellRange& range);
  // The workbook as a Pocket Excel file: the globals, then every sheet (only
  // worksheets write anything), after the fix-ups of a save (empty row
  // records dropped, a visible first tab).
  void SavePxl(TPxlStream& pxlStream);

 private:
  // Each sheet entry gets the offset its sheet's BOF will have.
  void FixBoundSheetsOffset(TSaveData& saveData);

  TWorkbook& FWorkbook;
  TWorkbookGlobals* FGlobals;
  TSheetList* FSheets;
};

}  // namespace dedodiv
'''


def cut_walk(root):
    source = read(root, SOURCE)
    if FIRST not in source:
        return 0
    if os.path.exists(os.path.join(root, TARGET)):
        sys.exit(f'{NAME}: {SOURCE} still holds the walk that {TARGET} holds; merge them by hand')
    start = source.index(FIRST)
    stop = source.index(END, start)
    block = source[start:stop]
    for pattern, replacement in RENAMES:
        block = pattern.sub(replacement, block)
    write(root, SOURCE, source[:start].rstrip('\n') + '\n\n' + source[stop:])
    write(root, TARGET, TARGET_HEAD + block.rstrip('\n') + '\n\n' + END)
    if not os.path.exists(os.path.join(root, TARGET_HEADER)):
        write(root, TARGET_HEADER, HEADER_TEXT)
    return 1


def cut_pxl_walk(root):
    """The workbook's Pocket Excel walk joins the writer; the file it leaves is
    removed when it holds no other body."""
    source_path = os.path.join(root, PXL_SOURCE)
    if not os.path.exists(source_path):
        return 0
    source = read(root, PXL_SOURCE)
    if PXL_FIRST not in source:
        return 0
    target = read(root, TARGET)
    if 'TXlsRecordWriter::SavePxl(' in target:
        sys.exit(f'{NAME}: both {PXL_SOURCE} and {TARGET} hold the Pocket Excel walk; merge them by hand')
    start = source.index(PXL_FIRST)
    stop = source.index(END, start)
    block = source[start:stop]
    for pattern, replacement in RENAMES:
        block = pattern.sub(replacement, block)
    at = target.rindex(END)
    write(root, TARGET, target[:at].rstrip('\n') + '\n\n' + block.rstrip('\n') + '\n\n' + END)
    rest = source[:start] + source[stop:]
    if re.search(r'^[A-Za-z].*\w::~?\w+\(', rest, re.M):
        write(root, PXL_SOURCE, rest)
    else:
        subprocess.run(['git', 'rm', '-q', '-f', PXL_SOURCE], cwd=root, check=True)
    return 1


def drop_declarations(root):
    def change(text):
        for declaration in DECLARATIONS:
            text = text.replace(declaration, '')
        return text
    return int(rewrite(os.path.join(root, HEADER), change))


def callers(root):
    """The files of CALLERS, and every source of the library that calls the
    workbook object's model (FWorkbook) to save."""
    table = dict(CALLERS)
    api = [API_SAVE, API_SAVE_PXL]
    for dirpath, _, files in os.walk(os.path.join(root, 'spreadsheet')):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')
            if path in table:
                continue
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                text = f.read()
            if any(pattern.search(text) for pattern, _ in api):
                table[path] = api
    return table


def point_callers(root):
    changed = 0
    for path, patterns in callers(root).items():
        full = os.path.join(root, path)
        if not os.path.exists(full):
            continue

        def change(text, patterns=patterns):
            new = text
            for pattern, replacement in patterns:
                new = pattern.sub(replacement, new)
            return add_include(new, INCLUDE) if new != text else text
        changed += rewrite(full, change)
    return changed


def main():
    root = root_of(sys.argv)
    cuts = cut_walk(root)
    cuts += cut_pxl_walk(root)
    dropped = drop_declarations(root)
    pointed = point_callers(root)
    print(f'{NAME}: {cuts} walk(s) cut, declarations dropped from {dropped} header(s), '
          f'calls pointed at the writer in {pointed} file(s)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
