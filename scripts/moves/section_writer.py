#!/usr/bin/env python3
"""Puts each section's record order into the .xls writer: the globals'
section (`TWorkbookGlobals::SaveToStream` with its size, from
model/workbook_globals.cpp), the section of a worksheet, dialog sheet or
macro sheet (`TSheet::SaveGenericSheet` with its size, from
model/sheet_save.cpp) and the section of a sheet kind carried as read
(`TZozUnsupportedSheet::SaveToStream`, from model/sheet_kinds.cpp) become
members of `TXlsRecordWriter` in xls/record_writer_sections.cpp, which walk
the section's parts and ask each record for its own bytes. A chart sheet's
section stays with the chart: it is also the substream an embedded chart's
drawing object writes as its own bytes. The sections lose their save and
size methods (the section interface keeps only the Pocket Excel walk), the
writer picks the order by the sheet's kind, and the callers of the tree
(the writer's walk, the tests that write one section) call the writer.

usage: section_writer.py [repository root]

Each body is cut by its first line up to the first line that closes it
("}" alone), as the file then stands, so a branch's change inside a body
comes along; in the cut text the section's members are asked of the section
the writer is given. Declarations and calls are rewritten by their text; what
is already rewritten is left alone, so the script may run again after a merge:
it cuts what a merged branch brought back, stops when a body stands in both
files (merge them by hand), and rewrites the calls a merged branch added.
"""
import os
import re
import sys

from file_moves import read, rewrite, root_of, write

NAME = 'section_writer'

TARGET = 'spreadsheet/xls/record_writer_sections.cpp'
WRITER = 'spreadsheet/xls/record_writer.cpp'
WRITER_HEADER = 'spreadsheet/xls/record_writer.h'
END = '}  // namespace dedodiv\n'
INCLUDE = '#include "spreadsheet/xls/record_writer.h"\n'

GLOBALS = 'spreadsheet/model/workbook_globals.cpp'
SHEET = 'spreadsheet/model/sheet_save.cpp'
KINDS = 'spreadsheet/model/sheet_kinds.cpp'

GLOBAL_MEMBERS = (
    'sBOF sEOF Get_SheetCount FileEncryption IsXltTemplate CodePage Lel Excel9File BoundSheets ObjProj ObNoMacros '
    'CodeNameRecord FnGroups OleObjectSize WorkbookProtection Window1 Backup HideObj Dates1904 PrecisionAsDisplayed '
    'RefreshAll BookBool Fonts Formats StyleXF CellXF DXF Styles TableStyles Palette ClrtClient PivotCache DocRoute '
    'UserBView UsesELFs MetaData MTRSettings ForceFullCalculation Country References Names RealTimeData '
    'RecalcVersion RecalcId HeaderImages DrawingGroup SST WebPub WOpt BookExt FeatHdr DConn ThemeRecord '
    'CompressPictures Compat12 GUIDTypeLib FutureRecords').split()
SHEET_MEMBERS = (
    'sBOF sEOF SheetType Get_International FWorkbookGlobals SheetGlobals Cells Columns PageSetup BgPic BigNames '
    'SheetProtection Scenarios SortAndFilter Notes PivotViews DConn Windows CustomViews RRSort MergedCells LRng '
    'QueryTables XlsxConditionalFormats Phonetic HLinks DataValidation CodeNameRecord WebPub CellWatches SheetExt '
    'Feat Feat11 FutureRecords MeasureSection').split()


def qualify(members, owner):
    """(pattern, replacement): a member named bare, as a body of its class
    names it, asked of owner."""
    return (re.compile(r'(?<![\w.>:])(' + '|'.join(members) + r')\b(?!::)'), owner + r'.\1')


# Each cut: (source, first line, [(pattern, replacement)] for the cut text).
CUTS = [
    (GLOBALS, 'void SaveIfPresent(TBaseRecord* record, IDataStream& dataStream, TSaveData& saveData) {\n', []),
    (GLOBALS, 'void TWorkbookGlobals::SaveFilePass(IDataStream& dataStream, TSaveData& saveData) {\n', [
        (re.compile(r'^void TWorkbookGlobals::SaveFilePass\(', re.M), 'void SaveFilePass('),
    ]),
    (GLOBALS, 'void TWorkbookGlobals::SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex) {\n', [
        (re.compile(r'^void TWorkbookGlobals::SaveToStream\(IDataStream& dataStream, TSaveData& saveData, '
                    r'int32_t sheetIndex\) \{', re.M),
         'void TXlsRecordWriter::SaveGlobals(TWorkbookGlobals& globals, IDataStream& dataStream, TSaveData& saveData,\n'
         '                                   int32_t sheetIndex) {'),
        (re.compile(r'\bthis\b'), '&globals'),
        (re.compile(r'(?<![\w.>:])USACountry\b'), 'TWorkbookGlobals::USACountry'),
        qualify(GLOBAL_MEMBERS, 'globals'),
    ]),
    (GLOBALS, 'int64_t TWorkbookGlobals::TotalSize(TSaveData& saveData, int32_t sheetIndex) {\n', [
        (re.compile(r'^int64_t TWorkbookGlobals::TotalSize\(', re.M),
         'int64_t TXlsRecordWriter::GlobalsSize(TWorkbookGlobals& globals, '),
        (re.compile(r'\bSaveToStream\(counter, '), 'SaveGlobals(globals, counter, '),
    ]),
    (SHEET, 'int32_t PositionInWorkbook(const TSheet& sheet, const TWorkbookGlobals* globals) {\n', []),
    (SHEET, 'void TSheet::SaveGenericSheet(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {\n', [
        (re.compile(r'^void TSheet::SaveGenericSheet\(IDataStream& dataStream, TSaveData& saveData, '
                    r'const TXlsCellRange& range\) \{', re.M),
         'void TXlsRecordWriter::SaveGenericSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData,\n'
         '                                        const TXlsCellRange& range) {'),
        (re.compile(r'\*this\b'), 'sheet'),
        # One helper writes an optional record in both sections.
        (re.compile(r'\bSaveSheetIfPresent\('), 'SaveIfPresent('),
        qualify(SHEET_MEMBERS, 'sheet'),
    ]),
    (SHEET, 'int64_t TSheet::TotalSheetSize(TSaveData& saveData, const TXlsCellRange& range) {\n', [
        (re.compile(r'^int64_t TSheet::TotalSheetSize\(', re.M), 'int64_t TXlsRecordWriter::SheetSize(TSheet& sheet, '),
        (re.compile(r'\bSaveGenericSheet\(stream, '), 'SaveSheet(sheet, stream, '),
        (re.compile(r'(?<![\w.>:])MeasureSection\('), 'sheet.MeasureSection('),
    ]),
    (KINDS, 'void TZozUnsupportedSheet::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {\n', [
        (re.compile(r'^void TZozUnsupportedSheet::SaveToStream\(', re.M),
         'void TXlsRecordWriter::SaveCarriedSheet(TZozUnsupportedSheet& sheet, '),
        qualify(['sBOF', 'FutureRecords'], 'sheet'),
    ]),
]

# Bodies that go without a successor: the sections' overrides, which only
# forwarded to the bodies above.
DROPS = [
    (KINDS, 'void TWorkSheet::SaveToStream(IDataStream& dataStream, TSaveData& saveData) {\n'),
    (KINDS, 'void TWorkSheet::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,\n'),
    (KINDS, 'int64_t TZozUnsupportedSheet::TotalSize(TSaveData& saveData) {\n'),
    (KINDS, 'int64_t TZozUnsupportedSheet::TotalRangeSize(int32_t, const TXlsCellRange&, TSaveData& saveData) {\n'),
    (KINDS, 'void TZozUnsupportedSheet::SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,\n'),
]

TARGET_HEAD = '''// The record order of each section the .xls writer writes: the globals,
// and a worksheet, dialog sheet or macro sheet, BOF to EOF, every record
// writing its own bytes; a sheet of a kind this library does not read is
// written back as read, and a chart sheet as its chart substream. A
// section's size is measured by running the same writer over a counting
// stream, so the offsets stored in the sheet entries before a save always
// point at the sheets' BOF records, and every limit a part checks while
// writing is met in the size pass, before any byte of the file is written.

#include "spreadsheet/xls/record_writer.h"

#include "spreadsheet/condfmt/xls_cond_fmt.h"
#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/formats/border_fill_lists.h"
#include "spreadsheet/formats/dxf_record.h"
#include "spreadsheet/formats/font_record.h"
#include "spreadsheet/formats/format_record.h"
#include "spreadsheet/formats/palette_record.h"
#include "spreadsheet/formats/style_record.h"
#include "spreadsheet/formats/table_style_records.h"
#include "spreadsheet/formats/theme_record.h"
#include "spreadsheet/formats/xf_record_list.h"
#include "spreadsheet/model/chart_sheet.h"
#include "spreadsheet/model/references.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/sheet_kinds.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_globals.h"
#include "spreadsheet/objects/drawing_group.h"
#include "spreadsheet/objects/sheet_drawing.h"
#include "spreadsheet/records/calc_option_records.h"
#include "spreadsheet/records/counting_stream.h"
#include "spreadsheet/records/data_stream.h"
#include "spreadsheet/records/name_list.h"
#include "spreadsheet/records/page_setup_records.h"
#include "spreadsheet/records/record_guid.h"
#include "spreadsheet/records/save_data.h"
#include "spreadsheet/records/sst.h"

namespace dedodiv {

namespace {

'''

TARGET_MIDDLE = '''}  // namespace

// --- The globals ---

'''

TARGET_SHEETS = '''// --- The sheets ---

void TXlsRecordWriter::SaveSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData,
                                 const TXlsCellRange& range) {
  if (auto* chart = dynamic_cast<TZozChart*>(&sheet)) {
    chart->SaveRangeToStream(dataStream, saveData, -1, range);
    return;
  }
  if (auto* carried = dynamic_cast<TZozUnsupportedSheet*>(&sheet)) {
    SaveCarriedSheet(*carried, dataStream, saveData);
    return;
  }
  SaveGenericSheet(sheet, dataStream, saveData, range);
}

'''

# The writer's declarations of the section writers, after its Pocket Excel walk.
HEADER_ANCHOR = '  void SavePxl(TPxlStream& pxlStream);\n'
HEADER_SECTIONS = '''
  // The globals section; sheetIndex < 0 writes the whole workbook's, any
  // other the one-sheet form. Without BOF or EOF: ErrSectionNotLoaded; a
  // sheet index past the last sheet: ErrInvalidSheetNo, before any byte.
  static void SaveGlobals(TWorkbookGlobals& globals, IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex);
  static int64_t GlobalsSize(TWorkbookGlobals& globals, TSaveData& saveData, int32_t sheetIndex);
  // A sheet's section, BOF to EOF, in the record order of its kind. A null
  // range writes the whole sheet; any other range limits the cells, rows,
  // columns, merged cells, hyperlinks, validations and page breaks to it
  // and leaves out drawings and notes. A chart sheet writes its chart
  // substream; a sheet of a kind not read, its BOF and the records read
  // (its final EOF among them). Without BOF (or EOF where one is written):
  // ErrSectionNotLoaded.
  static void SaveSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  // The bytes SaveSheet writes, measured with the sheet as the one saved.
  static int64_t SheetSize(TSheet& sheet, TSaveData& saveData, const TXlsCellRange& range);
'''
HEADER_PRIVATE_ANCHOR = '  void FixBoundSheetsOffset(TSaveData& saveData);\n'
HEADER_PRIVATE = '''  static void SaveGenericSheet(TSheet& sheet, IDataStream& dataStream, TSaveData& saveData,
                               const TXlsCellRange& range);
  static void SaveCarriedSheet(TZozUnsupportedSheet& sheet, IDataStream& dataStream, TSaveData& saveData);
'''
HEADER_FORWARDS = [('class TPxlStream;\n', 'class TSheet;\n'), ('class TWorkbookGlobals;\n', 'class TZozUnsupportedSheet;\n')]
HEADER_COMMENT = (
    '// the fix-ups every save makes (TWorkbook::PrepareToSave). Each section\n'
    '// writes its records in their order, and each record its own bytes.\n',
    '// the fix-ups every save makes (TWorkbook::PrepareToSave). The writer\n'
    '// holds each section\'s record order; each record writes its own bytes.\n')

# file: [(old text, new text)], each applied where the old text stands.
TEXTS = {
    'spreadsheet/model/base_section.h': [
        ('// BOF record and closed by an EOF record. Sizes are the bytes the section\'s\n'
         '// writer produces, record headers and CONTINUE records included; the\n'
         '// workbook places every sheet by them, so they must match the writer.\n',
         '// BOF record and closed by an EOF record. The .xls writer (xls/) writes\n'
         '// each section in its record order.\n'),
        ('''  // The save context carries the encryption and repeatable options.
  virtual int64_t TotalSize(TSaveData& saveData) = 0;
  virtual int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, TSaveData& saveData) = 0;
  virtual void SaveToStream(IDataStream& dataStream, TSaveData& saveData) = 0;
  virtual void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                                 const TXlsCellRange& range) = 0;
''', ''),
    ],
    'spreadsheet/model/workbook_globals.h': [
        ('''  // The section; sheetIndex < 0 writes the whole workbook, otherwise the
  // one-sheet form. Without BOF or EOF: ErrSectionNotLoaded.
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex);
  int64_t TotalSize(TSaveData& saveData, int32_t sheetIndex);
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override { SaveToStream(dataStream, saveData, -1); }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                         const TXlsCellRange& /*range*/) override {
    SaveToStream(dataStream, saveData, sheetIndex);
  }
  int64_t TotalSize(TSaveData& saveData) override { return TotalSize(saveData, -1); }
  int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& /*range*/, TSaveData& saveData) override {
    return TotalSize(saveData, sheetIndex);
  }
''', ''),
        ('''  // FILEPASS of the engine that enciphers the stream, written unenciphered.
  static void SaveFilePass(IDataStream& dataStream, TSaveData& saveData);
''', ''),
    ],
    'spreadsheet/model/sheet.h': [
        ('''  // --- Saving ---
  // The section of a worksheet, dialog sheet or macro sheet, BOF to EOF. A
  // null range writes the whole sheet; any other range limits the cells,
  // rows, columns, merged cells, hyperlinks, validations and page breaks to
  // it and leaves out drawings and notes.
  void SaveGenericSheet(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range);
  // The bytes SaveGenericSheet writes for the range, BOF and EOF included.
  int64_t TotalSheetSize(TSaveData& saveData, const TXlsCellRange& range);
''', '''  // --- Saving ---
  // The bytes write puts out, counted with this sheet as the one being
  // saved (the cell list reads the sheet's parts from the save context).
  int64_t MeasureSection(TSaveData& saveData, const std::function<void(IDataStream&)>& write);
'''),
        ('''  int64_t TotalSize(TSaveData& saveData) override { return TotalSheetSize(saveData, TXlsCellRange::Null()); }
  int64_t TotalRangeSize(int32_t /*sheetIndex*/, const TXlsCellRange& range, TSaveData& saveData) override {
    return TotalSheetSize(saveData, range);
  }
''', ''),
        (''' protected:
  // The bytes write puts out, counted with this sheet as the one being
  // saved (the cell list reads the sheet's parts from the save context).
  int64_t MeasureSection(TSaveData& saveData, const std::function<void(IDataStream&)>& write);
''', ''' protected:
'''),
    ],
    'spreadsheet/model/sheet_kinds.h': [
        ('''// Worksheets and macro sheets are written by the generic sheet writer; the
// unsupported sheet writes its BOF and exactly the records it read.
''', '''// The .xls writer writes worksheets and macro sheets in the worksheet
// record order, and the unsupported sheet as its BOF and exactly the
// records it read.
'''),
        ('''  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override;
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                         const TXlsCellRange& range) override;
  // BOF, the default row height''', '''  // BOF, the default row height'''),
        ('''  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
  // The BOF and the records read, its final EOF included; no BOF raises
  // ErrSectionNotLoaded.
  int64_t TotalSize(TSaveData& saveData) override;
  int64_t TotalRangeSize(int32_t sheetIndex, const TXlsCellRange& range, TSaveData& saveData) override;
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override;
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t sheetIndex,
                         const TXlsCellRange& range) override;
''', '''  void LoadFromStream(TBaseRecordLoader& loader, std::unique_ptr<TBOFRecord> bof) override;
'''),
    ],
    'spreadsheet/model/chart_sheet.h': [
        ('''  int64_t TotalSize(TSaveData& saveData) override { return TotalChartSize(saveData, TXlsCellRange::Null()); }
  int64_t TotalRangeSize(int32_t, const TXlsCellRange& range, TSaveData& saveData) override {
    return TotalChartSize(saveData, range);
  }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override {
    Save(dataStream, saveData, TXlsCellRange::Null());
  }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,
                         const TXlsCellRange& range) override {
''', '''  // The chart substream, BOF to EOF: a chart sheet's section, and the bytes
  // of an embedded chart after its drawing object.
  int64_t TotalSize(TSaveData& saveData) { return TotalChartSize(saveData, TXlsCellRange::Null()); }
  int64_t TotalRangeSize(int32_t, const TXlsCellRange& range, TSaveData& saveData) {
    return TotalChartSize(saveData, range);
  }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) { Save(dataStream, saveData, TXlsCellRange::Null()); }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t, const TXlsCellRange& range) {
'''),
    ],
    WRITER: [
        ('FGlobals->TotalSize(saveData)', 'GlobalsSize(*FGlobals, saveData, -1)'),
        ('FSheets->Item(i).TotalSize(saveData)', 'SheetSize(FSheets->Item(i), saveData, TXlsCellRange::Null())'),
        ('FGlobals->SaveToStream(dataStream, saveData);', 'SaveGlobals(*FGlobals, dataStream, saveData, -1);'),
        ('sheet.SaveToStream(dataStream, saveData);', 'SaveSheet(sheet, dataStream, saveData, TXlsCellRange::Null());'),
        ('FGlobals->TotalRangeSize(sheetIndex, range, saveData)', 'GlobalsSize(*FGlobals, saveData, sheetIndex)'),
        ('FGlobals->SaveRangeToStream(dataStream, saveData, sheetIndex, range);',
         'SaveGlobals(*FGlobals, dataStream, saveData, sheetIndex);'),
        ('sheet.SaveRangeToStream(dataStream, saveData, sheetIndex, range);',
         'SaveSheet(sheet, dataStream, saveData, range);'),
    ],
    # What the sources keep once the section bodies are gone.
    GLOBALS: [
        ('// --- The section ---\n\nTWindow1Record& TWorkbookGlobals::WindowAt(',
         '// --- Windows, required records, sheet entries ---\n\nTWindow1Record& TWorkbookGlobals::WindowAt('),
    ],
    SHEET: [
        ('''// A worksheet, dialog sheet or macro sheet written as its section, and the
// sheet's own print options. The section's size is measured by running
// the same writer over a counting stream, so the offsets stored in the
// sheet entries before a save always point at the sheets' BOF records, and
// every limit a part checks while writing is met in the size pass, before
// any byte of the file is written.
//
// Every part of the section the model holds is written from it; records it
// does not interpret are written back as read.
''', '''// What a sheet does for the .xls writer: its own print options written in
// their order, its section measured with the sheet as the one saved, the
// fix-ups before a save; the copies of the records it carries and the
// parts of its custom views.
'''),
        ('// --- The section ---\n\nint64_t TSheet::MeasureSection(',
         '// --- Saving and copying ---\n\nint64_t TSheet::MeasureSection('),
    ],
    # Test sheets the writer writes by their kind.
    'tests/spreadsheet/model/sheet_kind_double.h': [
        ('''// A sheet of any kind that writes itself with the generic sheet writer, for
// tests that need a whole section before the sheet kinds exist; and a
''', '''// A sheet of any kind, which the .xls writer writes in the worksheet record
// order, for tests that need a whole section before the sheet kinds exist;
// and a
'''),
        ('''  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override {
    SaveGenericSheet(dataStream, saveData, TXlsCellRange::Null());
  }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,
                         const TXlsCellRange& range) override {
    SaveGenericSheet(dataStream, saveData, range);
  }
''', ''),
    ],
    'tests/spreadsheet/model/model_test_support.h': [
        ('''// A worksheet section of BOF, the column records, the cells and EOF; the
// sheet writers proper come with the sheet saving.
''', '''// A worksheet with BOF and EOF and no other required record.
'''),
        ('''  int64_t TotalSize(TSaveData& saveData) override { return Measure(saveData, TXlsCellRange::Null()); }
  int64_t TotalRangeSize(int32_t, const TXlsCellRange& range, TSaveData& saveData) override {
    return Measure(saveData, range);
  }
  void SaveToStream(IDataStream& dataStream, TSaveData& saveData) override {
    Write(dataStream, saveData, TXlsCellRange::Null());
  }
  void SaveRangeToStream(IDataStream& dataStream, TSaveData& saveData, int32_t,
                         const TXlsCellRange& range) override {
    Write(dataStream, saveData, range);
  }

 private:
  void Write(IDataStream& dataStream, TSaveData& saveData, const TXlsCellRange& range) {
    sBOF->SaveToStream(dataStream, saveData, 0);
    Columns->SaveToStream(dataStream, saveData, range);
    Cells->SaveToStream(dataStream, saveData, range);
    sEOF->SaveToStream(dataStream, saveData, 0);
  }
  int64_t Measure(TSaveData& saveData, const TXlsCellRange& range) {
    TPositionStream s;
    Write(s, saveData, range);
    return int64_t(s.Bytes.size());
  }
''', ''),
    ],
}

# Tests that write one section: file: [(pattern, replacement)].
SECTION_CALLS = {
    'tests/spreadsheet/model/sheet_save_test.cpp': [
        (re.compile(r'\bsheet\.TotalSheetSize\('), 'TXlsRecordWriter::SheetSize(sheet, '),
        (re.compile(r'\bsheet\.SaveGenericSheet\('), 'TXlsRecordWriter::SaveSheet(sheet, '),
        (re.compile(r'\bg\.TotalSize\(saveData\)'), 'TXlsRecordWriter::GlobalsSize(g, saveData, -1)'),
        (re.compile(r'\bg\.SaveToStream\(out, saveData\)'), 'TXlsRecordWriter::SaveGlobals(g, out, saveData, -1)'),
    ],
    'tests/spreadsheet/model/workbook_globals_test.cpp': [
        (re.compile(r'\b(G|fresh)\.SaveToStream\((\w+), SaveData\)'), r'TXlsRecordWriter::SaveGlobals(\1, \2, SaveData, -1)'),
        (re.compile(r'\b(G|fresh)\.SaveToStream\((\w+), SaveData, '), r'TXlsRecordWriter::SaveGlobals(\1, \2, SaveData, '),
        (re.compile(r'\bG\.TotalSize\(SaveData, '), 'TXlsRecordWriter::GlobalsSize(G, SaveData, '),
    ],
    'tests/spreadsheet/xls/workbook_load_test.cpp': [
        (re.compile(r'\bs\.SaveToStream\(out, saveData\)'),
         'TXlsRecordWriter::SaveSheet(s, out, saveData, TXlsCellRange::Null())'),
        (re.compile(r'\bs\.TotalSize\(saveData\)'), 'TXlsRecordWriter::SheetSize(s, saveData, TXlsCellRange::Null())'),
    ],
}


def block_end(text, start):
    """The end of the block that opens at start: past the first line that
    closes it, "}" alone."""
    close = '\n}\n'
    return text.index(close, start) + len(close)


def cut(text, first):
    """(text without the block, the block), the block's comment lines above
    it coming along; (text, None) when the block is not there."""
    if first not in text:
        return text, None
    start = text.index(first)
    while True:
        above = text.rfind('\n', 0, start - 1) + 1
        if start > 0 and text.startswith('//', above):
            start = above
        else:
            break
    stop = block_end(text, text.index(first))
    rest = text[:start].rstrip('\n') + '\n\n' + text[stop:].lstrip('\n')
    return rest, text[start:stop]


def empty_namespaces(text):
    return re.sub(r'\nnamespace \{\n\s*\}  // namespace\n', '\n', text)


def cut_bodies(root):
    """(the cut blocks, renamed, in the order of CUTS; {path: the text left})."""
    blocks = []
    sources = {}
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
    for path, text in sources.items():
        sources[path] = re.sub(r'\n{3,}', '\n\n', empty_namespaces(text))
    return blocks, sources


def write_target(root, blocks):
    if all(b is None for b in blocks):
        return 0
    if os.path.exists(os.path.join(root, TARGET)):
        sys.exit(f'{NAME}: {TARGET} exists and a section body stands in model/ again; merge them by hand')
    if any(b is None for b in blocks):
        missing = [CUTS[i][1].strip() for i, b in enumerate(blocks) if b is None]
        sys.exit(f'{NAME}: some section bodies are gone from model/ ({missing}); move the rest by hand')
    save_if, file_pass, globals_save, globals_size, position, sheet_save, sheet_size, carried = blocks
    parts = [TARGET_HEAD + save_if, file_pass, position, TARGET_MIDDLE + globals_save, globals_size,
             TARGET_SHEETS + sheet_save, sheet_size, carried]
    write(root, TARGET, '\n'.join(p.rstrip('\n') + '\n' for p in parts) + '\n' + END)
    return 1


def write_sources(root, sources):
    for path, text in sources.items():
        if text != read(root, path):
            write(root, path, text)


def declare(root):
    def change(text):
        if 'static void SaveGlobals(' not in text:
            text = text.replace(HEADER_ANCHOR, HEADER_ANCHOR + HEADER_SECTIONS, 1)
            text = text.replace(HEADER_PRIVATE_ANCHOR, HEADER_PRIVATE_ANCHOR + HEADER_PRIVATE, 1)
        for after, line in HEADER_FORWARDS:
            if line not in text:
                text = text.replace(after, after + line, 1)
        return text.replace(*HEADER_COMMENT)
    return int(rewrite(os.path.join(root, WRITER_HEADER), change))


def add_include(text):
    """text with the writer's include among its library includes, in name order."""
    if INCLUDE in text:
        return text
    lines = text.split('\n')
    includes = [i for i, line in enumerate(lines) if line.startswith('#include "spreadsheet/')]
    at = next((i for i in includes if lines[i] > INCLUDE.rstrip('\n')), includes[-1] + 1)
    lines.insert(at, INCLUDE.rstrip('\n'))
    return '\n'.join(lines)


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
    for path, patterns in SECTION_CALLS.items():
        full = os.path.join(root, path)
        if not os.path.exists(full):
            continue

        def change(text, patterns=patterns):
            new = text
            for pattern, replacement in patterns:
                new = pattern.sub(replacement, new)
            return add_include(new) if new != text else text
        changed += rewrite(full, change)
    return changed


def main():
    root = root_of(sys.argv)
    blocks, sources = cut_bodies(root)
    moved = write_target(root, blocks)
    write_sources(root, sources)
    declared = declare(root)
    changed = rewrite_texts(root)
    print(f'{NAME}: {moved} set(s) of section bodies moved, the writer declared in {declared} header(s), '
          f'{changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
