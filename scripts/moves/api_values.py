#!/usr/bin/env python3
"""Moves the records of spreadsheet/values/ that stand on a higher floor than the
plain values to the folder of their floor, with their tests, and points every
reference in the tree at the new paths: the public value records of the
workbook API (object, image, comment and control properties, page-setup values,
number-format rendering) to spreadsheet/apivalues/, above formula/, whose
workbook services their bodies ask; the client anchor, which shape properties
hold and which measures columns with the formats' metrics, to spreadsheet/drawing/.

usage: api_values.py [repository root]

Files are moved with `git mv`. Every text file of the tree (sources, headers,
CMake lists, scripts, Markdown) then has its "spreadsheet/values/<file>" and
"tests/spreadsheet/values/<file>" paths of the moved files rewritten. The
script may be run again on a tree that already had the move (after a merge of
a branch that still includes the old paths): the moves already made are
skipped and only the references are rewritten. A file found at both its old
and its new path stops the script (someone added the old file again; merge it
by hand).
"""
import os
import re
import subprocess
import sys

OLD = 'spreadsheet/values'

# Files of spreadsheet/values/ that move, by stem (every .h, .cpp and .inc of
# the stem that exists moves), with their tests under tests/spreadsheet/values/,
# by the folder under spreadsheet/ they move to.
MOVES = {
    'apivalues': {
        'stems': [
            'comment_properties',
            'control_definition',
            'header_footer_image_properties',
            'image_properties',
            'legacy_info',
            'number_format',
            'number_format_dates',
            'number_format_digits',
            'number_format_internal',
            'number_format_locale',
            'number_format_value',
            'object_properties',
            'page_setup_values',
        ],
        'tests': [
            'control_definition_test.cpp',
            'header_footer_image_properties_test.cpp',
            'number_format_peer_test.cpp',
            'number_format_test.cpp',
            'number_format_value_test.cpp',
            'object_properties_test.cpp',
            'page_setup_values_test.cpp',
        ],
    },
    'drawing': {
        'stems': ['client_anchor'],
        'tests': ['client_anchor_test.cpp'],
    },
}
EXTENSIONS = ('.h', '.cpp', '.inc')

# Where references are rewritten: text files by name or extension, outside
# build trees, the fixtures' data and version control.
TEXT_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inc', '.cmake', '.txt', '.py', '.md', '.sh')
SKIP_DIRS = {'.git', 'fixtures', 'corpus', 'crashes', 'resources'}


def moves(root):
    """(old path, new path) pairs relative to root."""
    pairs = []
    for folder, files in MOVES.items():
        new = f'spreadsheet/{folder}'
        for stem in files['stems']:
            for ext in EXTENSIONS:
                pairs.append((f'{OLD}/{stem}{ext}', f'{new}/{stem}{ext}'))
        for name in files['tests']:
            pairs.append((f'tests/{OLD}/{name}', f'tests/{new}/{name}'))
    return pairs


def move_files(root):
    moved = 0
    for old, new in moves(root):
        old_there = os.path.exists(os.path.join(root, old))
        new_there = os.path.exists(os.path.join(root, new))
        if old_there and new_there:
            sys.exit(f'api_values: both {old} and {new} exist; merge them by hand and run again')
        if not old_there:
            continue
        os.makedirs(os.path.dirname(os.path.join(root, new)), exist_ok=True)
        subprocess.run(['git', 'mv', old, new], cwd=root, check=True)
        moved += 1
    return moved


def reference_pattern(root):
    names = []
    for old, _ in moves(root):
        names.append(re.escape(old))
    # Longest first, so number_format_internal.h is never read as number_format.
    names.sort(key=len, reverse=True)
    return re.compile(r'(?<![\w.-])(' + '|'.join(names) + r')(?!\w)')


def rewrite_references(root):
    table = dict(moves(root))
    pattern = reference_pattern(root)
    changed = 0
    for dirpath, dirnames, files in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, '/')
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not (rel_dir == '.' and d.startswith('build')))
        for name in sorted(files):
            if not (name.endswith(TEXT_SUFFIXES) or name == 'CMakeLists.txt'):
                continue
            path = os.path.join(dirpath, name)
            if os.path.abspath(path) == os.path.abspath(__file__):
                continue
            try:
                with open(path, encoding='utf-8') as f:
                    text = f.read()
            except (UnicodeDecodeError, OSError):
                continue
            new_text = pattern.sub(lambda m: table[m.group(1)], text)
            if new_text != text:
                with open(path, 'w', encoding='utf-8', newline='') as f:
                    f.write(new_text)
                changed += 1
    return changed


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..', '..'))
    moved = move_files(root)
    changed = rewrite_references(root)
    print(f'api_values: {moved} file(s) moved, references rewritten in {changed} file(s)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
