#!/usr/bin/env python3
"""Gives the last three bodies that stood above their class a home on the
floor of what they need, as free functions there, and points their callers
at them:

- the load of a workbook from the bytes of a BIFF8 workbook stream
  (`TWorkbook::LoadFromStream(std::span<const uint8_t>)`, which makes the
  BIFF8 record loader of xls/) becomes `LoadBiff8WorkbookStream(workbook,
  bytes)` of xls/workbook_load.h;
- a new worksheet read from the embedded empty workbook
  (`TWorkSheet::CreateFromData` and its `DoCreateFromData`, which read the
  compound file and its sheet through the record loader) becomes
  `CreateWorkSheetFromTemplate(globals, fileFormat)` of xls/sheet_template.h;
- a list of numbers as a formula array (`TDoubleList::ToFormulaValue`, a
  list of core/ with a result of values/) becomes `ToFormulaColumn(list)` of
  values/formula_value.h.

usage: loads_beside_readers.py [repository root]

Each body is rewritten where it stands (xls/workbook_load.cpp,
xls/sheet_template.cpp, values/formula_value.cpp), found by its first line,
so a branch's change inside it comes along; its declaration leaves the
class's header. The calls of the tree are rewritten: `X.LoadFromStream(` and
`X->LoadFromStream(` with a byte span (`std::span<const uint8_t>(...)`, or
the variables CALLERS names for a file), `TWorkSheet::CreateFromData(`
anywhere, and `name.ToFormulaValue()` where the file declares
`TDoubleList name`; a file whose calls change gets the function's include.
The script may be run again after a merge: what is already done is
skipped, and only the calls a merged branch brought in are rewritten.
"""
import os
import re
import sys

from file_moves import add_include, read, rewrite, root_of, text_files, write

NAME = 'loads_beside_readers'
END_OF_BODY = '\n}\n'

# --- The workbook's load from bytes ---------------------------------------

LOAD_SOURCE = 'spreadsheet/xls/workbook_load.cpp'
LOAD_HEADER = 'spreadsheet/xls/workbook_load.h'
LOAD_INCLUDE = '#include "spreadsheet/xls/workbook_load.h"\n'
LOAD_FIRST = 'void TWorkbook::LoadFromStream(std::span<const uint8_t> workbookStream) {\n'
LOAD_RENAMES = [
    (re.compile(r'^void TWorkbook::LoadFromStream\(std::span<const uint8_t> workbookStream\) \{', re.M),
     'void LoadBiff8WorkbookStream(TWorkbook& workbook, std::span<const uint8_t> workbookStream) {'),
    (re.compile(r'\*FGlobals\b'), 'workbook.Globals()'),
    (re.compile(r'(?<![\w.>:])LoadFromStream\(loader\)'), 'workbook.LoadFromStream(loader)'),
]
LOAD_DECLARATION = '''  // The same over a BIFF8 workbook stream in memory.
  void LoadFromStream(std::span<const uint8_t> workbookStream);
'''
LOAD_HEADER_TEXT = '''#pragma once
// A workbook read from the bytes of a BIFF8 workbook stream (the "Workbook"
// stream of a compound file, without the file around it).

#include <cstdint>
#include <span>

namespace dedodiv {

class TWorkbook;

// Reads the globals and then one section per BOF through the BIFF8 record
// loader, as TWorkbook::LoadFromStream(loader) does: structural faults
// raise ErrExcelInvalid, and what was read stays in the workbook.
void LoadBiff8WorkbookStream(TWorkbook& workbook, std::span<const uint8_t> workbookStream);

}  // namespace dedodiv
'''
LOAD_FILE_COMMENT = ('// A workbook read from the bytes of a BIFF8 record stream, through the\n'
                     '// BIFF8 record loader (the load itself is model/workbook_load.cpp).\n\n')

# A call of the load with a span made on the spot.
SPAN_CALL = re.compile(r'\b([A-Za-z_]\w*)(\.|->)LoadFromStream\((std::span<const uint8_t>\()')
# file: the variables of that file that hold a workbook stream's bytes.
CALLERS = {
    'tests/spreadsheet/model/biff_stream_builder.h': ['bytes'],
    'tests/spreadsheet/xls/record_loader_test.cpp': ['st.Bytes'],
}

# --- A new worksheet from the empty workbook ------------------------------

SHEET_SOURCE = 'spreadsheet/xls/sheet_template.cpp'
SHEET_HEADER = 'spreadsheet/xls/sheet_template.h'
SHEET_INCLUDE = '#include "spreadsheet/xls/sheet_template.h"\n'
SHEET_FIRST = ('std::unique_ptr<TWorkSheet> TWorkSheet::CreateFromData(TWorkbookGlobals* globals, '
               'TExcelFileFormat fileFormat) {\n')
FILL_FIRST = 'void TWorkSheet::DoCreateFromData(TExcelFileFormat fileFormat) {\n'
SHEET_RENAMES = [
    (re.compile(r'^std::unique_ptr<TWorkSheet> TWorkSheet::CreateFromData\(', re.M),
     'std::unique_ptr<TWorkSheet> CreateWorkSheetFromTemplate('),
    (re.compile(r'\bsheet->DoCreateFromData\(fileFormat\);'), 'FillFromTemplate(*sheet, fileFormat);'),
]
# What the fill asks of the sheet it fills, once it is no member of it.
FILL_RENAMES = [
    (re.compile(r'^void TWorkSheet::DoCreateFromData\(TExcelFileFormat fileFormat\) \{', re.M),
     'void FillFromTemplate(TWorkSheet& sheet, TExcelFileFormat fileFormat) {'),
    (re.compile(r'(?<![\w.>:])(FWorkbookGlobals|Windows)\b'), r'sheet.\1'),
    (re.compile(r'(?<![\w.>:])(LoadFromStream|ResetSheetSettings)\('), r'sheet.\1('),
    (re.compile(r'(?<![\w.>:])GetEmptyWorkbook\('), 'TWorkSheet::GetEmptyWorkbook('),
]
SHEET_DECLARATIONS = [
    '''  // A new empty worksheet of `globals`, read from the first sheet of the
  // empty workbook of that Excel version (its default row height, column
  // width and window settings) with the template's printer settings
  // dropped; selected in no window. The body lives with the loaders
  // (xls/sheet_template.cpp).
  static std::unique_ptr<TWorkSheet> CreateFromData(TWorkbookGlobals* globals, TExcelFileFormat fileFormat);
  // Fills this sheet so.
  void DoCreateFromData(TExcelFileFormat fileFormat);
''',
]
SHEET_HEADER_TEXT = '''#pragma once
// A new worksheet read from the embedded empty workbook of an Excel version.

#include <memory>

#include "spreadsheet/core/core_enums.h"

namespace dedodiv {

class TWorkSheet;
class TWorkbookGlobals;

// A new empty worksheet of `globals`, read from the first sheet of the
// empty workbook of that Excel version (TWorkSheet::GetEmptyWorkbook): its
// default row height, column width and window settings, with the
// template's printer settings dropped; selected in no window. ErrInternal
// without globals, ErrExcelInvalid when the template holds no sheet.
std::unique_ptr<TWorkSheet> CreateWorkSheetFromTemplate(TWorkbookGlobals* globals, TExcelFileFormat fileFormat);

}  // namespace dedodiv
'''
SHEET_CALL = re.compile(r'\bTWorkSheet::CreateFromData\(')

# --- A list of numbers as a formula array ---------------------------------

LIST_SOURCE = 'spreadsheet/values/formula_value.cpp'
LIST_HEADER = 'spreadsheet/values/formula_value.h'
LIST_INCLUDE = '#include "spreadsheet/values/formula_value.h"\n'
LIST_FIRST = 'TFormulaValue TDoubleList::ToFormulaValue() const {\n'
LIST_RENAMES = [
    (re.compile(r'^TFormulaValue TDoubleList::ToFormulaValue\(\) const \{', re.M),
     'TFormulaValue ToFormulaColumn(const TDoubleList& list) {'),
    (re.compile(r'(?<![\w.>:])(Get_Count|Item)\('), r'list.\1('),
    # The loop's line stays within the width of the file.
    (re.compile(r'^  for \(int32_t i = 0; i < list\.Get_Count\(\); \+\+i\) (array->push_back\()', re.M),
     r'  for (int32_t i = 0; i < list.Get_Count(); ++i)\n    \1'),
]
LIST_CLASS_HEADER = 'spreadsheet/core/lists.h'
LIST_DECLARATION = '''  // The numbers as a formula array of Count rows and one column (no rows
  // when the list is empty); defined with the formula values.
  TFormulaValue ToFormulaValue() const;
'''
LIST_FORWARD = 'class TFormulaValue;\n\n'
LIST_HEADER_ANCHOR = '\nextern template int32_t GetArrayLength('
LIST_HEADER_DECLARATION = '''
// The numbers of the list as a formula array of Count rows and one column
// (no rows when the list is empty).
TFormulaValue ToFormulaColumn(const TDoubleList& list);
'''
LIST_HEADER_FORWARD_ANCHOR = '\nclass TSingleFormulaValue {'
LIST_VARIABLE = re.compile(r'\bTDoubleList\s+([A-Za-z_]\w*)\s*[;({=]')


def cut_block(text, first):
    """(start, stop) of the body that opens with the line first, its closing
    brace line included."""
    start = text.index(first)
    stop = text.index(END_OF_BODY, start) + len(END_OF_BODY)
    return start, stop


def apply(block, renames):
    for pattern, replacement in renames:
        block = pattern.sub(replacement, block)
    return block


def move_load(root):
    source = read(root, LOAD_SOURCE)
    if LOAD_FIRST not in source:
        return 0
    start, stop = cut_block(source, LOAD_FIRST)
    source = source[:start] + apply(source[start:stop], LOAD_RENAMES) + source[stop:]
    if source.startswith(LOAD_FILE_COMMENT):
        source = source[len(LOAD_FILE_COMMENT):]
        source = source.replace('#include "spreadsheet/model/workbook.h"\n',
                                LOAD_INCLUDE + '\n#include "spreadsheet/model/workbook.h"\n', 1)
    else:
        source = add_include(source, LOAD_INCLUDE, LOAD_SOURCE)
    write(root, LOAD_SOURCE, source)
    if not os.path.exists(os.path.join(root, LOAD_HEADER)):
        write(root, LOAD_HEADER, LOAD_HEADER_TEXT)
    return 1


def move_sheet(root):
    source = read(root, SHEET_SOURCE)
    if SHEET_FIRST not in source:
        return 0
    start, stop = cut_block(source, SHEET_FIRST)
    make = apply(source[start:stop], SHEET_RENAMES)
    fill_start, fill_stop = cut_block(source, FILL_FIRST)
    fill = apply(source[fill_start:fill_stop], FILL_RENAMES)
    # The fill goes first, in the file's unnamed namespace, as the one
    # function the new sheet's maker calls.
    fill = 'namespace {\n\n' + fill + '\n}  // namespace\n'
    if fill_start > start:
        source = source[:start] + fill + '\n' + make + source[stop:fill_start].rstrip('\n') + \
            source[fill_stop:]
    else:
        source = source[:fill_start] + source[fill_stop:start] + fill + '\n' + make + source[stop:]
    if SHEET_INCLUDE not in source:
        # The source's own header stands first.
        first = source.index('#include')
        source = source[:first] + SHEET_INCLUDE + '\n' + source[first:]
    write(root, SHEET_SOURCE, source)
    if not os.path.exists(os.path.join(root, SHEET_HEADER)):
        write(root, SHEET_HEADER, SHEET_HEADER_TEXT)
    return 1


def move_list(root):
    source = read(root, LIST_SOURCE)
    if LIST_FIRST not in source:
        return 0
    start, stop = cut_block(source, LIST_FIRST)
    write(root, LIST_SOURCE, source[:start] + apply(source[start:stop], LIST_RENAMES) + source[stop:])

    def declare(text):
        if 'ToFormulaColumn(' in text:
            return text
        at = text.index(LIST_HEADER_ANCHOR)
        text = text[:at] + LIST_HEADER_DECLARATION + text[at:]
        at = text.index(LIST_HEADER_FORWARD_ANCHOR)
        return text[:at] + '\nclass TDoubleList;\n' + text[at:]
    rewrite(os.path.join(root, LIST_HEADER), declare)
    return 1


def drop_declarations(root):
    dropped = rewrite(os.path.join(root, 'spreadsheet/model/workbook.h'),
                      lambda text: text.replace(LOAD_DECLARATION, ''))
    dropped += rewrite(os.path.join(root, 'spreadsheet/model/sheet_kinds.h'),
                       lambda text: apply(text, [(re.compile(re.escape(d)), '') for d in SHEET_DECLARATIONS]))

    def drop_list(text):
        text = text.replace(LIST_DECLARATION, '')
        if not re.search(r'\bTFormulaValue\b', text.replace(LIST_FORWARD, '')):
            text = text.replace(LIST_FORWARD, '')
        return text
    dropped += rewrite(os.path.join(root, LIST_CLASS_HEADER), drop_list)
    return dropped


def point_calls(text, path):
    """text with the calls of the three rewritten, and the includes they need."""
    new = text
    if path not in (LOAD_SOURCE, 'spreadsheet/model/workbook_load.cpp'):
        def load_call(m):
            target = m.group(1) if m.group(2) == '.' else '*' + m.group(1)
            return f'LoadBiff8WorkbookStream({target}, {m.group(3)}'
        new = SPAN_CALL.sub(load_call, new)
        for variable in CALLERS.get(path, []):
            new = re.sub(r'\b([A-Za-z_]\w*)(\.|->)LoadFromStream\(' + re.escape(variable) + r'\)',
                         lambda m, v=variable: f'LoadBiff8WorkbookStream({"" if m.group(2) == "." else "*"}'
                                               f'{m.group(1)}, {v})', new)
        if new != text and LOAD_INCLUDE not in new:
            new = add_include(new, LOAD_INCLUDE, path)
    before = new
    new = SHEET_CALL.sub('CreateWorkSheetFromTemplate(', new)
    if new != before and path != SHEET_SOURCE:
        new = add_include(new, SHEET_INCLUDE, path)
    before = new
    for name in set(LIST_VARIABLE.findall(new)):
        new = re.sub(r'(?<![\w.>:])' + re.escape(name) + r'\.ToFormulaValue\(\)', f'ToFormulaColumn({name})', new)
    if new != before and path != LIST_SOURCE:
        new = add_include(new, LIST_INCLUDE, path)
    return new


def point_callers(root):
    changed = 0
    for full in text_files(root):
        if not full.endswith(('.h', '.cpp')):
            continue
        path = os.path.relpath(full, root).replace(os.sep, '/')
        changed += rewrite(full, lambda text, path=path: point_calls(text, path))
    return changed


def main():
    root = root_of(sys.argv)
    moved = move_load(root) + move_sheet(root) + move_list(root)
    dropped = drop_declarations(root)
    pointed = point_callers(root)
    print(f'{NAME}: {moved} bod(ies) made free functions, declarations dropped from {dropped} header(s), '
          f'calls pointed at them in {pointed} file(s)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
