#!/usr/bin/env python3
"""Points the format records at the workbook's format lists instead of the
workbook globals: every file of spreadsheet/formats/ names `TStyleStore`
(formats/style_store.h: fonts, number formats, XFs, styles, borders, fills,
differential formats and palette), which the globals derive from, in place
of `TWorkbookGlobals` (model/workbook_globals.h). Run after style_workbook.py.

usage: style_store.py [repository root]

Rewrites the include of model/workbook_globals.h into one of
formats/style_store.h (once a file; a file that is style_store itself drops
it), a forward declaration of TWorkbookGlobals into one of TStyleStore
(dropped where the file declares both), and the name TWorkbookGlobals into
TStyleStore. The script may be run again after a merge of a branch that
adds such files or includes: it changes only what still names the old.
"""
import os
import re
import sys

from file_moves import rewrite, root_of, swap_include

FOLDER = 'spreadsheet/formats'

OLD_INCLUDE = '#include "spreadsheet/model/workbook_globals.h"'
NEW_INCLUDE = '#include "spreadsheet/formats/style_store.h"'
OLD_DECLARATION = re.compile(r'^class TWorkbookGlobals;\n', re.M)
NEW_DECLARATION = 'class TStyleStore;\n'
NAME = re.compile(r'\bTWorkbookGlobals\b')


def files(root):
    paths = []
    for dirpath, _, names in os.walk(os.path.join(root, FOLDER)):
        for name in sorted(names):
            if name.endswith(('.h', '.cpp', '.inc')):
                paths.append(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/'))
    return sorted(paths)


def change(text, own):
    text = swap_include(text, OLD_INCLUDE, NEW_INCLUDE, drop=own)
    if OLD_DECLARATION.search(text):
        if re.search(r'^' + re.escape(NEW_DECLARATION), text, re.M):
            text = OLD_DECLARATION.sub('', text)
        else:
            text = OLD_DECLARATION.sub(NEW_DECLARATION, text, count=1)
            text = OLD_DECLARATION.sub('', text)
    return NAME.sub('TStyleStore', text)


def main():
    root = root_of(sys.argv)
    changed = sum(rewrite(os.path.join(root, p), lambda text, p=p: change(text, 'style_store.' in p))
                  for p in files(root))
    print(f'style_store: {changed} file(s) rewritten')
    return 0


if __name__ == '__main__':
    sys.exit(main())
