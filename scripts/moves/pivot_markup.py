#!/usr/bin/env python3
"""Puts the xlsx markup of the pivot caches and pivot tables into xlsx/: the
`SaveToXlsx` bodies of model/pivot_tables.cpp (a worksheet source with its
attributes, a consolidation's range set, a consolidation, a cache source
record, a pivot table's location record, and a definition part's root with
its records) become free functions of xlsx/xlsx_pivot_writer.cpp, which
writes a part through `WritePivotPart` and each record through one dispatch
on its kind (`WritePivotRecord`: the cache source, the location, or any
other record as it was read). The classes of model/ lose their `SaveToXlsx`
and model/pivot_tables.* no longer name the XML part writer.

usage: pivot_markup.py [repository root]

Each body is cut by its first line up to the first line that closes it
("}" alone), as the file then stands, so a branch's change inside a body
comes along; in the cut text the object's members are asked of the object
the function is given. The script may be run again after a merge: a body a
merged branch brought back to model/ replaces the one of xlsx/ and is
reported; declarations and calls a branch brought in are rewritten again.
"""
import os
import re
import sys

from file_moves import cut, read, rewrite, root_of, write

NAME = 'pivot_markup'

SOURCE = 'spreadsheet/model/pivot_tables.cpp'
HEADER = 'spreadsheet/model/pivot_tables.h'
TARGET = 'spreadsheet/xlsx/xlsx_pivot_writer.cpp'

WRITER_INCLUDE = '#include "spreadsheet/package/open_xml_writer.h"\n'
WRITER_DECLARATION = 'class TOpenXmlWriter;\n'


def head(first, new):
    """(pattern, replacement): the first line(s) of a body, up to its
    opening brace, become new."""
    return (re.compile(r'^' + re.escape(first) + r'[^{]*\{', re.M), new)


def members(names, owner):
    """(pattern, replacement): a member named bare, as a body of its class
    names it (not in a string), asked of owner."""
    return (re.compile(r'(?<![\w.>:"*])(' + '|'.join(names) + r')\b(?![:"])'), owner + r'.\1')


def deref_members(names, owner):
    """(pattern, replacement): a member dereferenced bare ("*Member"), asked of owner."""
    return (re.compile(r'(?<=\*)(' + '|'.join(names) + r')\b'), owner + r'.\1')


# Each cut: (first line, the function's name in xlsx/, [(pattern, replacement)] for the cut text).
CUTS = [
    ('void TWorksheetSource::SaveAttsToXlsx(', 'WriteSourceAtts', [
        head('void TWorksheetSource::SaveAttsToXlsx(',
             'void WriteSourceAtts(TOpenXmlWriter& w, const TWorksheetSource& source) {'),
        members(['Refe', 'Name', 'Sheet'], 'source'),
    ]),
    ('void TWorksheetSource::SaveToXlsx(', 'WriteWorksheetSource', [
        head('void TWorksheetSource::SaveToXlsx(',
             'void WriteWorksheetSource(TOpenXmlWriter& w, const TWorksheetSource& source) {'),
        (re.compile(r'(?<![\w.>:])SaveAttsToXlsx\(w\)'), 'WriteSourceAtts(w, source)'),
    ]),
    ('void TRangeSet::SaveToXlsx(', 'WriteRangeSet', [
        head('void TRangeSet::SaveToXlsx(', 'void WriteRangeSet(TOpenXmlWriter& w, const TRangeSet& set) {'),
        (re.compile(r'(?<![\w.>:])Source\.SaveAttsToXlsx\(w\)'), 'WriteSourceAtts(w, set.Source)'),
        members(['ix'], 'set'),
    ]),
    ('void TConsolidation::SaveToXlsx(', 'WriteConsolidation', [
        head('void TConsolidation::SaveToXlsx(',
             'void WriteConsolidation(TOpenXmlWriter& w, const TConsolidation& consolidation) {'),
        (re.compile(r'\b(\w+)\.SaveToXlsx\(w\)'), r'WriteRangeSet(w, \1)'),
        members(['AutoPage', 'Pages', 'RangeSets'], 'consolidation'),
    ]),
    ('void TCacheSourceRecord::SaveToXlsx(', 'WriteCacheSource', [
        head('void TCacheSourceRecord::SaveToXlsx(',
             'void WriteCacheSource(TOpenXmlWriter& w, const TCacheSourceRecord& record) {'),
        (re.compile(r'(?<![\w.>:])WorksheetSource->SaveToXlsx\(w\)'), 'WriteWorksheetSource(w, *WorksheetSource)'),
        (re.compile(r'(?<![\w.>:])Consolidation->SaveToXlsx\(w\)'), 'WriteConsolidation(w, *Consolidation)'),
        members(['SourceType', 'ConnectionId', 'WorksheetSource', 'Consolidation', 'FutureStorage'], 'record'),
        deref_members(['WorksheetSource', 'Consolidation'], 'record'),
    ]),
    ('void TXlsxPivotLocationRecord::SaveToXlsx(', 'WriteLocation', [
        head('void TXlsxPivotLocationRecord::SaveToXlsx(',
             'void WriteLocation(TOpenXmlWriter& w, const TXlsxPivotLocationRecord& location) {'),
        members(['Refe', 'firstHeaderRow', 'firstDataRow', 'firstDataCol', 'rowPageCount', 'colPageCount'],
                'location'),
    ]),
    ('void TXlsxPivot::SaveToXlsx(', 'WritePivotPart', [
        head('void TXlsxPivot::SaveToXlsx(',
             'void WritePivotPart(TOpenXmlWriter& w, const TXlsxPivot& pivot, std::u16string_view rootName, '
             'bool refresh,\n                    const UString& recordsUri = UString()) {'),
        (re.compile(r'(?<![\w.>:])(\w+)->SaveToXlsx\(w\)'), r'WritePivotRecord(w, *\1)'),
        members(['Attributes', 'Get_CacheId', 'FRecords'], 'pivot'),
        deref_members(['Attributes'], 'pivot'),
    ]),
]
# What the part's body says of itself, from the declaration it leaves.
PART_COMMENT = '''// The part's root with the kept attributes ("cacheId" as Get_CacheId),
// the refresh flags when asked, then every record.
// With a records part name, the root refers to it ("r:id").
'''

# The names the cut bodies alone use, moved with them when nothing left
# in model/ uses them.
CONSTANTS = ['constexpr char16_t XmlnsNamespace[] = u"http://www.w3.org/2000/xmlns/";\n',
             'constexpr char16_t MarkupCompatibility[] = '
             'u"http://schemas.openxmlformats.org/markup-compatibility/2006";\n']

DISPATCH = '''// A record of a definition: the ones the reader interprets by their kind,
// any other as it was read.
void WritePivotRecord(TOpenXmlWriter& w, const TXlsxPivotRecord& record) {
  if (const auto* source = dynamic_cast<const TCacheSourceRecord*>(&record))
    WriteCacheSource(w, *source);
  else if (const auto* location = dynamic_cast<const TXlsxPivotLocationRecord*>(&record))
    WriteLocation(w, *location);
  else
    record.WriteFutureStorage(w);
}
'''

BLOCK_OPEN = '''// The markup of a cache or pivot table definition part, from what the
// reader kept and interpreted (model/pivot_tables.h).
namespace {

'''
BLOCK_ANCHOR = 'void TXlsxRecordWriter::WritePivotCaches() {\n'

# header: [(old text, new text)], each applied where the old text stands.
HEADER_TEXTS = [
    ('''// One child element of a cache or pivot table definition. The base keeps the
// element as read and writes it back unchanged; the range operations do
// nothing here.
''', '''// One child element of a cache or pivot table definition. The base keeps the
// element as read, which the xlsx writer writes back unchanged; the range
// operations do nothing here.
'''),
    ('  virtual void SaveToXlsx(TOpenXmlWriter& DataStream) const { WriteFutureStorage(DataStream); }\n', ''),
    ('  void SaveAttsToXlsx(TOpenXmlWriter& DataStream) const;\n', ''),
    ('  // "worksheetSource" (lazy) with the attributes.\n  void SaveToXlsx(TOpenXmlWriter& DataStream) const;\n', ''),
    ('  void SaveToXlsx(TOpenXmlWriter& DataStream) const;\n', ''),
    ('  void SaveToXlsx(TOpenXmlWriter& DataStream) const override;\n', ''),
    ('''  // The part's root with the kept attributes ("cacheId" as Get_CacheId),
  // the refresh flags when asked, then every record.
  // With a records part name, the root refers to it ("r:id").
  void SaveToXlsx(TOpenXmlWriter& DataStream, std::u16string_view rootName, bool refresh,
                  const UString& recordsUri = UString()) const;
''', ''),
]

CALLS = [
    (re.compile(r'\b(\w+)\.SaveToXlsx\(DataStream, (u"pivot\w*Definition")'), r'WritePivotPart(DataStream, \1, \2'),
    (re.compile(r'\b(\w+)->SaveToXlsx\(DataStream, (u"pivot\w*Definition")'), r'WritePivotPart(DataStream, *\1, \2'),
]


def function_first_line(name):
    return f'void {name}('


def cut_bodies(text):
    """(text without the bodies, [(name, body) of the bodies found])."""
    found = []
    for first, name, renames in CUTS:
        text, block = cut(text, first)
        if block is None:
            continue
        for pattern, replacement in renames:
            block = pattern.sub(replacement, block)
        if name == 'WritePivotPart' and not block.startswith('//'):
            block = PART_COMMENT + block
        found.append((name, block))
    return text, found


def move_constants(text, moved):
    """(text, constants taken out of it): those the bodies used that nothing left uses."""
    taken = []
    for line in CONSTANTS:
        name = re.match(r'constexpr char16_t (\w+)', line).group(1)
        if line in text and name in moved and len(re.findall(r'\b' + name + r'\b', text)) == 1:
            text = text.replace(line, '')
            taken.append(line)
    return text, taken


def tidy(text):
    text = re.sub(r'\nnamespace \{\n\s*\}  // namespace\n', '\n', text)
    return re.sub(r'\n{3,}', '\n\n', text)


def write_target(root, found, constants):
    """Puts the bodies into the writer, or replaces there the ones a merge
    brought back to model/; the number of bodies written."""
    if not found:
        return 0
    text = read(root, TARGET)
    if BLOCK_OPEN in text:
        for name, block in found:
            old, now = cut(text, function_first_line(name))
            if now is None:
                sys.exit(f'{NAME}: {name} stands in model/ and not in {TARGET}; move it by hand')
            text = text.replace(now, block)
            print(f'{NAME}: {name} came back to model/; the body of model/ replaces the one of xlsx/')
        write(root, TARGET, text)
        return len(found)
    if len(found) != len(CUTS):
        missing = [name for _, name, _ in CUTS if name not in dict(found)]
        sys.exit(f'{NAME}: some bodies are gone from model/ ({missing}); move the rest by hand')
    bodies = dict(found)
    parts = [''.join(constants)] if constants else []
    parts += [bodies[name] for _, name, _ in CUTS[:-1]] + [DISPATCH, bodies['WritePivotPart']]
    block = BLOCK_OPEN + '\n'.join(p.rstrip('\n') + '\n' for p in parts) + '\n}  // namespace\n\n'
    if BLOCK_ANCHOR not in text:
        sys.exit(f'{NAME}: {BLOCK_ANCHOR.strip()} is not in {TARGET}; place the bodies by hand')
    write(root, TARGET, text.replace(BLOCK_ANCHOR, block + BLOCK_ANCHOR, 1))
    return len(found)


def without_writer(text):
    """The include or declaration of the XML part writer taken out when nothing names it."""
    for line in (WRITER_INCLUDE, WRITER_DECLARATION):
        if line in text and 'TOpenXmlWriter' not in text.replace(line, ''):
            text = text.replace(line, '')
    return text


def rewrite_header(text):
    for old, new in HEADER_TEXTS:
        text = text.replace(old, new)
    return without_writer(text)


def rewrite_calls(text):
    for pattern, replacement in CALLS:
        text = pattern.sub(replacement, text)
    return text


def main():
    root = root_of(sys.argv)
    text, found = cut_bodies(read(root, SOURCE))
    text, constants = move_constants(text, ''.join(block for _, block in found))
    moved = write_target(root, found, constants)
    if moved:
        write(root, SOURCE, tidy(without_writer(text)))
    changed = rewrite(os.path.join(root, HEADER), rewrite_header)
    changed += rewrite(os.path.join(root, SOURCE), without_writer)
    changed += rewrite(os.path.join(root, TARGET), rewrite_calls)
    print(f'{NAME}: {moved} bod(ies) moved, {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
