#!/usr/bin/env python3
"""Puts the method bodies that stood a floor above their class beside it, or
the class on the floor of its bodies:
- the loaders of a binary record stream (`TBinRecordLoader`, `TXlsRecordLoader`)
  move from records/record_loader.h to xls/record_loader.h, beside their
  bodies in xls/record_loader.cpp: they own the record dispatcher of xls/, so
  they stand on its floor; records/ keeps the loader interface the sections
  read from (`TBaseRecordLoader`);
- what the globals' load collects for after their EOF (`TWorkbookLoader`)
  moves from xls/record_dispatcher.h down to records/record_loader.h, beside
  the loader interface that names it, so the globals' load can stand in model/;
- the loads of a sheet's section (xls/sheet_load.cpp) and the workbook's
  loads over the loader interface (the part of xls/workbook_load.cpp between
  its "Globals" marker and the load from bytes, which makes a BIFF8 loader and
  stays) move to model/, beside `TSheet`, `TWorkbook` and `TWorkbookGlobals`:
  they ask only the loader interface;
- the Pocket Excel walks of the globals and the worksheets, and the merges of
  a workbook read from a Pocket Excel file (all of xls/pocket_excel.cpp but
  the workbook's own walk, which takes its save data from the Pocket Excel
  stream of xls/) move to model/pocket_excel.cpp: they walk the sections and
  ask each record for its own bytes over the stream interface of records/;
- the allow-edit range's bodies (between the "TProtectedRange" and
  "TProtectedRangeList" markers of model/protection.cpp) move to
  records/protected_range.cpp, beside their class;
- the BIFF8 converter interface's default bodies for sheet-local formulas
  (from their comment to `SetBiff8FormulaConverter` in
  xls/biff8_formula_conversion.cpp) move to formula/biff8_formula_conversion.cpp.

usage: loader_bodies.py [repository root]

Files are moved and references rewritten as file_moves.py says; every file
that names one of the two loaders and includes records/record_loader.h
includes xls/record_loader.h instead. Blocks are cut by the marker text that
opens and closes them, as the file then stands, so the script may be run
again after a merge: it moves what is still in the old place, stops when a
block stands in both places (merge them by hand), and leaves the rest.
"""
import os
import re
import sys

from file_moves import move_files, read, rewrite, rewrite_references, root_of, swap_include, text_files, write

NAME = 'loader_bodies'

MOVES = [
    ('spreadsheet/xls/sheet_load.cpp', 'spreadsheet/model/sheet_load.cpp'),
]

RECORDS_LOADER = 'spreadsheet/records/record_loader.h'
XLS_LOADER = 'spreadsheet/xls/record_loader.h'
DISPATCHER = 'spreadsheet/xls/record_dispatcher.h'
OLD_INCLUDE = '#include "spreadsheet/records/record_loader.h"'
NEW_INCLUDE = '#include "spreadsheet/xls/record_loader.h"'


def cut(text, first, end, keep_end=True):
    """(text without the block, the block): the block runs from the line
    first to the text end (which stays when keep_end), or None when first is
    not there."""
    if first not in text:
        return text, None
    start = text.index(first)
    stop = text.index(end, start) + (0 if keep_end else len(end))
    return text[:start] + text[stop:], text[start:stop]


def add_line_after(text, anchor, line):
    """text with line put after the line anchor, unless it is there already."""
    if line in text or anchor not in text:
        return text
    return text.replace(anchor, anchor + line, 1)


# --- What the globals' load collects: down to the loader interface ---

COLLECTOR_FIRST = "// What the globals' load collects for after their EOF.\nclass TWorkbookLoader {\n"


def move_collector(root):
    dispatcher = read(root, DISPATCHER)
    if COLLECTOR_FIRST not in dispatcher:
        return 0
    loader = read(root, RECORDS_LOADER)
    if 'class TWorkbookLoader {' in loader:
        sys.exit(f'{NAME}: both {DISPATCHER} and {RECORDS_LOADER} define TWorkbookLoader; merge them by hand')
    dispatcher, block = cut(dispatcher, COLLECTOR_FIRST, '};\n\n', keep_end=False)
    dispatcher = add_line_after(dispatcher, 'class TWorkbookGlobals;\n', 'class TWorkbookLoader;\n')
    write(root, DISPATCHER, dispatcher)
    loader = loader.replace('class TWorkbookLoader;\n', '', 1)
    loader = add_line_after(loader, '#include "spreadsheet/records/core_base_record_loader.h"\n',
                            '#include "spreadsheet/formats/xf_ext.h"\n')
    anchor = '// The row, column and XF of the cell record being loaded.\n'
    loader = loader.replace(anchor, block + anchor, 1)
    write(root, RECORDS_LOADER, loader)
    return 1


# --- The binary loaders: up to xls/, beside their bodies ---

LOADERS_FIRST = '// A loader of a binary record stream: owns the dispatcher that places the\n'
LOADERS_END = '}  // namespace dedodiv\n'

OLD_HEAD = '''// The record loaders: what the workbook, its globals and its sheets pull
// records from (TBaseRecordLoader), the loader of a binary record stream
// with its record dispatcher (TBinRecordLoader), and the BIFF8 loader,
// which reads the "Workbook" stream of a compound file, or a record stream
// held in memory, through TRecordInput.
//
'''
NEW_HEAD = '''// The record loader interface: what the workbook, its globals and its
// sheets pull records from (TBaseRecordLoader), and what the globals' load
// collects for after their EOF (TWorkbookLoader). The loaders of binary
// record streams are in xls/record_loader.h.
//
'''

XLS_HEAD = '''#pragma once
// The loaders of binary record streams: the loader with its record
// dispatcher (TBinRecordLoader), and the BIFF8 loader, which reads the
// "Workbook" stream of a compound file, or a record stream held in memory,
// through TRecordInput. What they promise of the stream is said in
// records/record_loader.h.

#include <cstdint>
#include <memory>

#include "spreadsheet/records/record_input.h"
#include "spreadsheet/records/record_loader.h"

namespace dedodiv {

'''


def move_loaders(root):
    loader = read(root, RECORDS_LOADER)
    if OLD_HEAD in loader:
        loader = loader.replace(OLD_HEAD, NEW_HEAD, 1)
    if LOADERS_FIRST not in loader:
        write(root, RECORDS_LOADER, loader)
        return 0
    if os.path.exists(os.path.join(root, XLS_LOADER)):
        sys.exit(f'{NAME}: both {RECORDS_LOADER} and {XLS_LOADER} declare the binary loaders; merge them by hand')
    loader, block = cut(loader, LOADERS_FIRST, LOADERS_END)
    write(root, RECORDS_LOADER, loader)
    write(root, XLS_LOADER, XLS_HEAD + block + LOADERS_END)
    return 1


NAMES_LOADERS = re.compile(r'\b(TXlsRecordLoader|TBinRecordLoader)\b')


def point_at_xls_loader(root):
    here = os.path.dirname(os.path.abspath(__file__))
    own = {os.path.join(root, XLS_LOADER)} | {os.path.join(here, n) for n in os.listdir(here) if n.endswith('.py')}

    def change(text):
        if OLD_INCLUDE not in text or not NAMES_LOADERS.search(text):
            return text
        return swap_include(text, OLD_INCLUDE, NEW_INCLUDE)
    return sum(rewrite(path, change) for path in text_files(root, own))


# --- The workbook's loads over the interface: to model/ ---

WB_SOURCE = 'spreadsheet/xls/workbook_load.cpp'
WB_TARGET = 'spreadsheet/model/workbook_load.cpp'
WB_FIRST = '// --- Globals ---\n'
WB_END = 'void TWorkbook::LoadFromStream(std::span<const uint8_t> workbookStream) {'

WB_TARGET_HEAD = '''// Loading a workbook from a record loader: the globals section first, then
// one sheet per BOF, the kind chosen by the BOF's substream type, until the
// sheets the globals declare are read; then the post-load fix-ups.

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/virtual_reader.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/record_loader.h"
#include "spreadsheet/records/sst.h"

namespace dedodiv {

'''
WB_SOURCE_HEAD = '''// A workbook read from the bytes of a BIFF8 record stream, through the
// BIFF8 record loader (the load itself is model/workbook_load.cpp).

#include "spreadsheet/model/workbook.h"
#include "spreadsheet/records/record_input.h"
#include "spreadsheet/xls/record_loader.h"

namespace dedodiv {

'''
TAIL = '}  // namespace dedodiv\n'


def move_workbook_loads(root):
    source = read(root, WB_SOURCE)
    if WB_FIRST not in source:
        return 0
    if os.path.exists(os.path.join(root, WB_TARGET)):
        sys.exit(f'{NAME}: {WB_SOURCE} still holds the loads that {WB_TARGET} holds; merge them by hand')
    source, block = cut(source, WB_FIRST, WB_END)
    write(root, WB_TARGET, WB_TARGET_HEAD + block + TAIL)
    rest = source[source.index('namespace dedodiv {\n\n') + len('namespace dedodiv {\n\n'):]
    write(root, WB_SOURCE, WB_SOURCE_HEAD + rest)
    return 1


# --- Bodies cut into a file of their class's folder ---

PROTECTION = 'spreadsheet/model/protection.cpp'
RANGE_TARGET = 'spreadsheet/records/protected_range.cpp'
RANGE_FIRST = '// --- TProtectedRange ---\n'
RANGE_END = '// --- TProtectedRangeList ---\n'
RANGE_HEAD = '''// An allow-edit range of a sheet: its ranges, password hash and equality.
#include "spreadsheet/records/protected_range.h"

#include <charconv>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

'''

CONVERSION = 'spreadsheet/xls/biff8_formula_conversion.cpp'
CONVERTER_TARGET = 'spreadsheet/formula/biff8_formula_conversion.cpp'
CONVERTER_FIRST = '// A converter that does not know sheets reads and writes the references as\n'
CONVERTER_END = 'void SetBiff8FormulaConverter('
CONVERTER_HEAD = '''// The default bodies of the BIFF8 formula converter interface.
#include "spreadsheet/formula/biff8_formula_conversion.h"

#include "spreadsheet/formula/token_list.h"

namespace dedodiv {

'''


def move_bodies(root, source_path, target_path, first, end, head):
    source = read(root, source_path)
    if first not in source:
        return 0
    if os.path.exists(os.path.join(root, target_path)):
        sys.exit(f'{NAME}: {source_path} still holds bodies that {target_path} holds; merge them by hand')
    source, block = cut(source, first, end)
    write(root, source_path, source)
    write(root, target_path, head + block.rstrip('\n') + '\n\n' + TAIL)
    return 1


PXL_SOURCE = 'spreadsheet/xls/pocket_excel.cpp'
PXL_TARGET = 'spreadsheet/model/pocket_excel.cpp'
PXL_SECTIONS = ('void TWorkbookGlobals::SaveToPxl(', 'void TWorkbook::SaveToPxl(')
PXL_MERGE = ('void TWorkbook::MergeFromPxlWorkbook(', TAIL)
PXL_TARGET_HEAD = '''// The Pocket Excel form of the globals and the worksheets, written into a
// Pocket Excel stream, and a workbook read from a Pocket Excel file brought
// into this one.
//
// Only worksheets have a Pocket Excel form; every record writes its own
// compact form, the parts here give the order.

#include <utility>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/sheet_entries.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/records/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/name_records.h"
#include "spreadsheet/records/save_data.h"

namespace dedodiv {

'''
PXL_OLD_HEAD = '''// The Pocket Excel form of the workbook: the globals and the worksheets
// written into a Pocket Excel stream, and a workbook read from a Pocket
// Excel file brought into this one.
//
// Only worksheets have a Pocket Excel form; every record writes its own
// compact form, the parts here give the order.
'''
PXL_NEW_HEAD = '''// The workbook as a Pocket Excel file: the fix-ups of a save, then the
// globals and every sheet in their Pocket Excel form
// (model/pocket_excel.cpp).
'''


def move_pocket_excel(root):
    if not os.path.exists(os.path.join(root, PXL_SOURCE)):
        return 0
    source = read(root, PXL_SOURCE)
    if PXL_SECTIONS[0] not in source:
        return 0
    if os.path.exists(os.path.join(root, PXL_TARGET)):
        sys.exit(f'{NAME}: {PXL_SOURCE} still holds bodies that {PXL_TARGET} holds; merge them by hand')
    source, sections = cut(source, *PXL_SECTIONS)
    source, merge = cut(source, *PXL_MERGE)
    source = source.replace(PXL_OLD_HEAD, PXL_NEW_HEAD, 1)
    write(root, PXL_SOURCE, source)
    write(root, PXL_TARGET, PXL_TARGET_HEAD + sections + (merge or '').rstrip('\n') + '\n\n' + TAIL)
    return 1


def main():
    root = root_of(sys.argv)
    moved = move_files(root, MOVES, NAME)
    changed = rewrite_references(root, MOVES)
    cuts = (move_collector(root) + move_loaders(root) + move_workbook_loads(root) +
            move_bodies(root, PROTECTION, RANGE_TARGET, RANGE_FIRST, RANGE_END, RANGE_HEAD) +
            move_bodies(root, CONVERSION, CONVERTER_TARGET, CONVERTER_FIRST, CONVERTER_END, CONVERTER_HEAD) +
            move_pocket_excel(root))
    pointed = point_at_xls_loader(root)
    print(f'{NAME}: {moved} file(s) moved, references rewritten in {changed} file(s), {cuts} block(s) cut, '
          f'{pointed} file(s) include the binary loaders from xls/')
    return 0


if __name__ == '__main__':
    sys.exit(main())
