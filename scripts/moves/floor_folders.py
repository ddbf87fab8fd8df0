#!/usr/bin/env python3
"""Gives the files that stood on another floor than their folder a folder of
their own floor, so that every folder is one floor and the folders include
each other without a cycle:

- the record base of records/ (the base records and CONTINUE chains, BIFF
  strings, the data and counting streams, the save data, record lists, the
  value cache, the parsed record, the base record loader and the
  copied-record generator) to spreadsheet/recordbase/,
  beside the formats and the drawing that build on it;
- what the drawing asks of a workbook (objects/drawing_workbook.h), on the
  floor just above the formula engine, to spreadsheet/drawingrole/;
- the sheet parts of model/ that the objects, the charts and the conditional
  formats use (range lists, the quad tree, the page setup and the record
  clone) to spreadsheet/sheetparts/, on the floor of those folders.

usage: floor_folders.py [repository root]

Files are moved and references rewritten as file_moves.py says, and the
floor plan of spreadsheet/README.md (its floors and floor pairs) names the new
folders in place of the single files; the script may be run again after a
merge of a branch that still includes the old paths.
"""
import sys

from file_moves import read, root_of, run, table_moves, write

MOVES = {
    'records': {
        'recordbase': {
            'stems': [
                'base_record',
                'biff_string',
                'copied_gen',
                'core_base_record_loader',
                'counting_stream',
                'data_stream',
                'parsed_record',
                'record_list',
                'record_value_cache',
                'save_data',
            ],
            'tests': ['base_record_test.cpp', 'base_record_test_support.h', 'biff_string_test.cpp'],
        },
    },
    'objects': {
        'drawingrole': {'stems': ['drawing_workbook'], 'tests': []},
    },
    'model': {
        'sheetparts': {
            'stems': ['page_setup', 'quad_tree', 'range_list', 'record_clone'],
            'tests': ['page_setup_test.cpp', 'range_list_test.cpp'],
        },
    },
}


# The tests include their shared helpers by the path under tests/.
TEST_INCLUDES = [('spreadsheet/records/base_record_test_support.h', 'spreadsheet/recordbase/base_record_test_support.h')]


def pairs():
    return [pair for folder, table in MOVES.items() for pair in table_moves(folder, table)] + TEST_INCLUDES


def plan_names():
    """{single-file name of the floor plan: the folder it now stands in}."""
    names = {}
    for folder, table in MOVES.items():
        for new_folder, files in table.items():
            for stem in files['stems']:
                names[f'{folder}/{stem}'] = new_folder
    return names


def rewrite_plan(root):
    """The floors and floor pairs of spreadsheet/README.md with each moved
    file's name replaced by its folder, named once per line."""
    names = plan_names()
    text = read(root, 'spreadsheet/README.md')
    out = []
    block = None
    for line in text.split('\n'):
        if line in ('<!-- floors -->', '<!-- floor pairs -->'):
            block = 'open'
        elif block == 'open' and line.startswith('```'):
            block = 'in'
        elif block == 'in' and line.startswith('```'):
            block = None
        elif block == 'in' and line.strip():
            head, sep, rest = line.partition(':')
            words = []
            for word in rest.split():
                word = names.get(word, word)
                if word not in words and word != head.strip():
                    words.append(word)
            line = head + sep + ' ' + ' '.join(words)
        out.append(line)
    new_text = '\n'.join(out)
    if new_text != text:
        write(root, 'spreadsheet/README.md', new_text)
        return True
    return False


if __name__ == '__main__':
    result = run('floor_folders', pairs(), sys.argv)
    if rewrite_plan(root_of(sys.argv)):
        print('floor_folders: the floor plan of spreadsheet/README.md names the new folders')
    sys.exit(result)
