#!/usr/bin/env python3
"""Gives the text of a list of cell ranges ("A1:B2 C3", as a "ref" or
"sqref" value holds it) one home below the model, in the kept-markup helper
(package/kept_xml_text.*, `KeptXml::RangeText` and `KeptXml::RangeListText`),
so that the model edits the ranges of the elements it keeps as read without
naming the XML part writer. The writer's `GetOneWriteRangeAtt` and
`GetSeriesOfRanges` keep their names for the writers of xlsx/ and call the
helper; the files of the folders that write no markup call the helper
instead of the writer and lose the writer's include.

usage: kept_range_text.py [repository root]

The two bodies are cut from package/open_xml_writer.cpp by their first line
up to the first line that closes them ("}" alone), so a branch's change
inside a body comes along. The script may be run again after a merge: a body
a merged branch brought back to the writer replaces the one of the helper
and is reported; a call of the writer a branch brought into a folder that
writes no markup is rewritten again.
"""
import importlib.util
import os
import re
import sys

from file_moves import add_include, cut, read, rewrite, root_of, write

NAME = 'kept_range_text'

SOURCE = 'spreadsheet/package/open_xml_writer.cpp'
HELPER_HEADER = 'spreadsheet/package/kept_xml_text.h'
HELPER = 'spreadsheet/package/kept_xml_text.cpp'

WRITER_INCLUDE = '#include "spreadsheet/package/open_xml_writer.h"\n'
HELPER_INCLUDE = '#include "spreadsheet/package/kept_xml_text.h"\n'

# The floor check, which names the folders whose files write no markup
# (MARKUP_FREE): those the writer's calls are taken out of.
FLOOR_CHECK = 'tests/support/check_floors.py'

# (first line in the writer, the helper's name, its head, the delegating body left in the writer).
BODIES = [
    ('UString TOpenXmlWriter::GetOneWriteRangeAtt(', 'RangeText',
     'UString RangeText(const TXlsCellRange& r, bool RIsOneBased) {',
     'UString TOpenXmlWriter::GetOneWriteRangeAtt(const TXlsCellRange& r, bool RIsOneBased) {\n'
     '  return KeptXml::RangeText(r, RIsOneBased);\n}\n'),
    ('UString TOpenXmlWriter::GetSeriesOfRanges(', 'RangeListText',
     'UString RangeListText(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased) {',
     'UString TOpenXmlWriter::GetSeriesOfRanges(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased) {\n'
     '  return KeptXml::RangeListText(ranges, RIsOneBased);\n}\n'),
]

DECLARATIONS = '''// The text of cell ranges in a range attribute ("ref", "sqref") as the
// writer writes it: a range as "A1" or "A1:B2", ranges one space apart,
// null ranges left out. The rows and columns count from 1 when RIsOneBased,
// else from 0.
UString RangeText(const TXlsCellRange& r, bool RIsOneBased);
UString RangeListText(const std::vector<TXlsCellRange>& ranges, bool RIsOneBased);

'''
DECLARATIONS_ANCHOR = '}  // namespace KeptXml\n'
HEADER_INCLUDE = '#include "spreadsheet/values/cell_range.h"\n'
HEADER_INCLUDE_ANCHOR = '\nnamespace dedodiv {\n'
HELPER_INCLUDES = ['#include "spreadsheet/values/cell_address.h"\n']

CALLS = [
    (re.compile(r'\bTOpenXmlWriter::GetSeriesOfRanges\('), 'KeptXml::RangeListText('),
    (re.compile(r'\bTOpenXmlWriter::GetOneWriteRangeAtt\('), 'KeptXml::RangeText('),
]


def helper_body(block, head):
    """The writer's body as the helper's: its first line up to the brace
    becomes head, and a call of the other body calls the helper's."""
    block = re.sub(r'^UString TOpenXmlWriter::\w+\([^{]*\{', head, block, count=1, flags=re.M)
    return re.sub(r'(?<![\w:.>])GetOneWriteRangeAtt\(', 'RangeText(', block)


def move_bodies(root):
    """Cuts the writer's bodies that are more than a call of the helper and
    puts them into the helper (in place of the ones there after a merge);
    the number moved."""
    text = read(root, SOURCE)
    helper = read(root, HELPER)
    moved = 0
    for first, name, head, delegate in BODIES:
        rest, block = cut(text, first)
        if block is None:
            sys.exit(f'{NAME}: {first.strip()} is gone from {SOURCE}; see what became of it by hand')
        if block.strip() == delegate.strip():
            continue
        body = helper_body(block, head)
        there_rest, there = cut(helper, head.split('(')[0] + '(')
        if there is not None:
            helper = helper.replace(there, body)
            print(f'{NAME}: {name} came back to {SOURCE}; its body there replaces the one of the helper')
        else:
            if DECLARATIONS_ANCHOR not in helper:
                sys.exit(f'{NAME}: {DECLARATIONS_ANCHOR.strip()} is not in {HELPER}; place the bodies by hand')
            helper = helper.replace(DECLARATIONS_ANCHOR, body + '\n' + DECLARATIONS_ANCHOR, 1)
        text = text.replace(block, delegate)
        moved += 1
    if moved:
        for include in HELPER_INCLUDES:
            helper = add_include(helper, include, HELPER)
        write(root, HELPER, helper)
        write(root, SOURCE, add_include(text, HELPER_INCLUDE, SOURCE))
    return moved


def declare(text):
    """The helper's header with the declarations and the include they need."""
    if 'UString RangeListText(' not in text:
        text = text.replace(DECLARATIONS_ANCHOR, DECLARATIONS + DECLARATIONS_ANCHOR, 1)
    if HEADER_INCLUDE not in text:
        text = text.replace(HEADER_INCLUDE_ANCHOR, '\n' + HEADER_INCLUDE + HEADER_INCLUDE_ANCHOR, 1)
    return text


def call_helper(path):
    def change(text):
        new = text
        for pattern, replacement in CALLS:
            new = pattern.sub(replacement, new)
        if new == text:
            return text
        new = add_include(new, HELPER_INCLUDE, path)
        if WRITER_INCLUDE in new and 'TOpenXmlWriter' not in new.replace(WRITER_INCLUDE, ''):
            new = new.replace(WRITER_INCLUDE, '')
        return new
    return change


def markup_free_folders(root):
    spec = importlib.util.spec_from_file_location('check_floors', os.path.join(root, FLOOR_CHECK))
    check_floors = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(check_floors)
    return sorted(check_floors.MARKUP_FREE)


def markup_free_files(root):
    for folder in markup_free_folders(root):
        top = os.path.join(root, 'spreadsheet', folder)
        for dirpath, _, files in os.walk(top):
            for name in sorted(files):
                if name.endswith(('.h', '.cpp', '.inc')):
                    yield os.path.join(dirpath, name)


def main():
    root = root_of(sys.argv)
    moved = move_bodies(root)
    changed = rewrite(os.path.join(root, HELPER_HEADER), declare)
    changed += sum(rewrite(path, call_helper(path)) for path in markup_free_files(root))
    print(f'{NAME}: {moved} bod(ies) moved, {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
