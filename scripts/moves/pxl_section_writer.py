#!/usr/bin/env python3
"""Puts the Pocket Excel record order of the sections into the .xls writer:
the walks of model/pocket_excel.cpp (the globals' `SaveToPxl` and a
worksheet's) become `TXlsRecordWriter::SavePxlGlobals` and
`SavePxlWorksheet` of xls/record_writer_sections.cpp, beside the sections'
BIFF8 order, and the writer's `SavePxl` walks the sheets through
`SavePxlSheet`, which writes a worksheet (a macro sheet is none) and
nothing for the other kinds, as their empty overrides did. The sections
lose `SaveToPxl`; model/pocket_excel.cpp keeps the merge of a workbook
read from a Pocket Excel file, with the includes that merge needs.

usage: pxl_section_writer.py [repository root]

Each body is cut by its first line up to the first line that closes it
("}" alone), as the file then stands, so a branch's change inside a body
comes along; in the cut text the section's members are asked of the
section the function is given. The script may be run again after a merge:
a body a merged branch brought back to model/ replaces the one of xls/ and
is reported; declarations and calls a branch brought in are rewritten
again.
"""
import os
import re
import sys

from file_moves import add_include, cut, read, rewrite, root_of, write

NAME = 'pxl_section_writer'

SOURCE = 'spreadsheet/model/pocket_excel.cpp'
TARGET = 'spreadsheet/xls/record_writer_sections.cpp'
WRITER = 'spreadsheet/xls/record_writer.cpp'
WRITER_HEADER = 'spreadsheet/xls/record_writer.h'
BASE_SECTION = 'spreadsheet/model/base_section.h'
SHEET = 'spreadsheet/model/sheet.h'
SHEET_KINDS = 'spreadsheet/model/sheet_kinds.h'
GLOBALS = 'spreadsheet/model/workbook_globals.h'

END = '}  // namespace dedodiv\n'


def members(names, owner):
    """(pattern, replacement): a member named bare, as a body of its class
    names it (not in a string), asked of owner."""
    return (re.compile(r'(?<![\w.>:"])(' + '|'.join(names) + r')\b(?![:"])'), owner + r'.\1')


# Each cut: (first line, the writer's method, [(pattern, replacement)] for the cut text).
CUTS = [
    ('void TWorkbookGlobals::SaveToPxl(', 'SavePxlGlobals', [
        (re.compile(r'^void TWorkbookGlobals::SaveToPxl\([^{]*\{', re.M),
         'void TXlsRecordWriter::SavePxlGlobals(TWorkbookGlobals& globals, TPxlStream& pxlStream, '
         'TPxlSaveData& saveData) {'),
        members(['sBOF', 'sEOF', 'Window1', 'Fonts', 'Formats', 'CellXF', 'BoundSheets', 'Names'], 'globals'),
        (re.compile(r'(?<![\w.>:])this\b'), '&globals'),
    ]),
    ('void TWorkSheet::SaveToPxl(', 'SavePxlWorksheet', [
        (re.compile(r'^void TWorkSheet::SaveToPxl\([^{]*\{', re.M),
         'void TXlsRecordWriter::SavePxlWorksheet(TWorkSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData) {'),
        members(['sBOF', 'sEOF', 'SheetGlobals', 'Columns', 'Cells', 'Windows'], 'sheet'),
    ]),
]

# What each body says of itself, from the declaration it leaves.
COMMENTS = {
    'SavePxlGlobals': '''// The globals in the Pocket Excel form: BOF, every WINDOW1, the fonts, the
// number formats, the cell XFs, the sheet entries, the names, EOF.
''',
    'SavePxlWorksheet': '''// A worksheet in the Pocket Excel form: BOF, the default row height, the
// columns, the cells, the first window with its selection, EOF.
''',
}

DISPATCH = '''// Only worksheets have a Pocket Excel form (a macro sheet, which derives
// from them, has none); the other kinds write nothing.
void TXlsRecordWriter::SavePxlSheet(TSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData) {
  auto* worksheet = dynamic_cast<TWorkSheet*>(&sheet);
  if (worksheet == nullptr || dynamic_cast<TMacroSheet*>(&sheet) != nullptr) return;
  SavePxlWorksheet(*worksheet, pxlStream, saveData);
}
'''

DECLARATIONS_ANCHOR = '  static void SaveCarriedSheet(TZozUnsupportedSheet& sheet, IDataStream& dataStream, TSaveData& saveData);\n'
DECLARATIONS = '''  // The Pocket Excel sections: the globals (without BOF or EOF:
  // ErrSectionNotLoaded), and a sheet, of which only a worksheet writes
  // anything (without BOF or EOF: ErrSectionNotLoaded).
  static void SavePxlGlobals(TWorkbookGlobals& globals, TPxlStream& pxlStream, TPxlSaveData& saveData);
  static void SavePxlSheet(TSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData);
  static void SavePxlWorksheet(TWorkSheet& sheet, TPxlStream& pxlStream, TPxlSaveData& saveData);
'''
HEADER_DECLARED = [('class TWorkbookGlobals;\n', 'class TWorkSheet;\n'),
                   ('struct TSaveData;\n', 'struct TPxlSaveData;\n')]

# file: [(old text, new text)], each applied where the old text stands.
TEXTS = {
    WRITER: [
        ('  FGlobals->SaveToPxl(pxlStream, saveData);\n', '  SavePxlGlobals(*FGlobals, pxlStream, saveData);\n'),
        ('FSheets->Item(i).SaveToPxl(pxlStream, saveData);', 'SavePxlSheet(FSheets->Item(i), pxlStream, saveData);'),
    ],
    BASE_SECTION: [
        ('''
  // The section in the Pocket Excel form.
  virtual void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) = 0;
''', ''),
        ('// BOF record and closed by an EOF record. The .xls writer (xls/) writes\n'
         '// each section in its record order.\n',
         '// BOF record and closed by an EOF record. The .xls writer (xls/) writes\n'
         '// each section in its record order, in BIFF8 and in the Pocket Excel form.\n'),
    ],
    SHEET: [
        ('  // Only worksheets have a Pocket Excel form; the other kinds write nothing.\n'
         '  void SaveToPxl(TPxlStream& /*pxlStream*/, TPxlSaveData& /*saveData*/) override {}\n', ''),
    ],
    SHEET_KINDS: [
        ('''
  // BOF, the default row height, the columns, the cells, the first window
  // with its selection, EOF; without BOF or EOF: ErrSectionNotLoaded.
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) override;
''', ''),
        ('  // Macro sheets have no Pocket Excel form.\n'
         '  void SaveToPxl(TPxlStream& /*pxlStream*/, TPxlSaveData& /*saveData*/) override {}\n', ''),
    ],
    GLOBALS: [
        ('''  // BOF, every WINDOW1, the fonts, the number formats, the cell XFs, the
  // sheet entries, the names, EOF; without BOF or EOF: ErrSectionNotLoaded.
  void SaveToPxl(TPxlStream& pxlStream, TPxlSaveData& saveData) override;
''', ''),
    ],
}
# Forward declarations a header keeps only while it names them.
FORWARD = ['class TPxlStream;\n', 'struct TPxlSaveData;\n']

SOURCE_HEAD = ('''// The Pocket Excel form of the globals and the worksheets, written into a
// Pocket Excel stream, and a workbook read from a Pocket Excel file brought
// into this one.
//
// Only worksheets have a Pocket Excel form; every record writes its own
// compact form, the parts here give the order.
''', '''// A workbook read from a Pocket Excel file brought into this one: the
// globals' fonts, formats, cell XFs and names, and each worksheet's default
// row height, columns, cells and first window. The Pocket Excel writer is
// TXlsRecordWriter::SavePxl (xls/record_writer.h).
''')
# The includes of the walks, which the merge left behind does not need.
WALK_INCLUDES = [
    '#include "spreadsheet/formats/font_record.h"\n',
    '#include "spreadsheet/formats/format_record.h"\n',
    '#include "spreadsheet/formats/xf_record_list.h"\n',
    '#include "spreadsheet/model/sheet_entries.h"\n',
    '#include "spreadsheet/records/data_stream.h"\n',
    '#include "spreadsheet/records/name_list.h"\n',
    '#include "spreadsheet/records/name_records.h"\n',
    '#include "spreadsheet/records/save_data.h"\n',
]
SHEET_KINDS_INCLUDE = '#include "spreadsheet/model/sheet_kinds.h"\n'
SHEET_INCLUDE = '#include "spreadsheet/model/sheet.h"\n'
# What the walks need in the writer beside what it includes already.
TARGET_INCLUDES = [
    '#include "spreadsheet/model/cell_list.h"\n',
    '#include "spreadsheet/model/column_info.h"\n',
    '#include "spreadsheet/model/sheet_entries.h"\n',
    '#include "spreadsheet/model/sheet_globals.h"\n',
    '#include "spreadsheet/model/windows.h"\n',
    '#include "spreadsheet/records/name_records.h"\n',
    '#include "spreadsheet/xls/pxl_stream.h"\n',
]


# A loop on one line that the longer member names make too long for a line:
# its statement goes on the next.
LONG_LOOP = re.compile(r'^( *)(for \(.*?\)) (\S.*;)$', re.M)


def cut_bodies(text):
    """(text without the walks, [(method, body) of the walks found])."""
    found = []
    for first, name, renames in CUTS:
        text, block = cut(text, first)
        if block is None:
            continue
        for pattern, replacement in renames:
            block = pattern.sub(replacement, block)
        if not block.startswith('//'):
            block = COMMENTS[name] + block
        block = LONG_LOOP.sub(lambda m: m.group(0) if len(m.group(0)) <= 120 else
                              f'{m.group(1)}{m.group(2)}\n{m.group(1)}  {m.group(3)}', block)
        found.append((name, block))
    return text, found


def write_target(root, found):
    """Puts the walks into the writer, or replaces there the ones a merge
    brought back to model/; the number of bodies written."""
    if not found:
        return 0
    text = read(root, TARGET)
    if 'TXlsRecordWriter::SavePxlSheet(' in text:
        for name, block in found:
            old, now = cut(text, f'void TXlsRecordWriter::{name}(')
            if now is None:
                sys.exit(f'{NAME}: {name} stands in model/ and not in {TARGET}; move it by hand')
            text = text.replace(now, block)
            print(f'{NAME}: {name} came back to model/; the body of model/ replaces the one of xls/')
        write(root, TARGET, text)
        return len(found)
    if len(found) != len(CUTS):
        missing = [name for _, name, _ in CUTS if name not in dict(found)]
        sys.exit(f'{NAME}: some walks are gone from model/ ({missing}); move the rest by hand')
    bodies = dict(found)
    added = '\n'.join(b.rstrip('\n') + '\n' for b in (bodies['SavePxlGlobals'], DISPATCH, bodies['SavePxlWorksheet']))
    if not text.endswith(END):
        sys.exit(f'{NAME}: {TARGET} does not end with its namespace; place the walks by hand')
    text = text[:-len(END)].rstrip('\n') + '\n\n' + added + '\n' + END
    for include in TARGET_INCLUDES:
        # The writer's own header is record_writer.h: it stays first.
        text = add_include(text, include, WRITER)
    text = text.replace(
        '// point at the sheets\' BOF records, and every limit a part checks while\n'
        '// writing is met in the size pass, before any byte of the file is written.\n',
        '// point at the sheets\' BOF records, and every limit a part checks while\n'
        '// writing is met in the size pass, before any byte of the file is written.\n'
        '// The Pocket Excel order of the globals and of a worksheet follows.\n', 1)
    write(root, TARGET, text)
    return len(found)


def trim_source(text):
    """The merge's file without the walks' includes and with its own head comment;
    the merge asks the sheet alone, not its kinds."""
    text = text.replace(*SOURCE_HEAD)
    text = text.replace(SHEET_KINDS_INCLUDE, SHEET_INCLUDE)
    for include in WALK_INCLUDES:
        text = text.replace(include, '')
    return re.sub(r'\n{3,}', '\n\n', text)


def declare(text):
    if 'SavePxlSheet(' in text:
        return text
    if DECLARATIONS_ANCHOR not in text:
        sys.exit(f'{NAME}: {WRITER_HEADER} has no SaveCarriedSheet to declare the walks beside; do it by hand')
    text = text.replace(DECLARATIONS_ANCHOR, DECLARATIONS_ANCHOR + DECLARATIONS, 1)
    for after, line in HEADER_DECLARED:
        if line not in text:
            text = text.replace(after, after + line, 1)
    return text


def rewrite_texts(root):
    changed = 0
    for path, pairs in TEXTS.items():
        def change(text, pairs=pairs):
            for old, new in pairs:
                text = text.replace(old, new)
            for line in FORWARD:
                name = re.match(r'\w+ (\w+);', line).group(1)
                if line in text and name not in text.replace(line, ''):
                    text = text.replace(line, '')
            return text
        changed += rewrite(os.path.join(root, path), change)
    changed += rewrite(os.path.join(root, WRITER_HEADER), declare)
    return changed


def main():
    root = root_of(sys.argv)
    text, found = cut_bodies(read(root, SOURCE))
    moved = write_target(root, found)
    if moved:
        write(root, SOURCE, trim_source(text))
    changed = rewrite_texts(root)
    print(f'{NAME}: {moved} walk(s) moved, {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
