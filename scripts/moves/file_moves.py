"""What the move scripts share: moving files of the library with `git mv` and
pointing every reference in the tree at their new paths.

A move script names its moves as (old path, new path) pairs relative to the
repository root and calls run(). Files are moved with `git mv`; every text
file of the tree (sources, headers, CMake lists, scripts, Markdown) then has
the old paths of the moved files rewritten. A script may be run again on a
tree that already had the move (after a merge of a branch that still includes
the old paths): the moves already made are skipped and only the references are
rewritten. A file found at both its old and its new path stops the script
(someone added the old file again; merge it by hand).
"""
import os
import re
import subprocess
import sys

EXTENSIONS = ('.h', '.cpp', '.inc')

# Where references are rewritten: text files by name or extension, outside
# build trees, the fixtures' data and version control.
TEXT_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.inc', '.cmake', '.txt', '.py', '.md', '.sh')
SKIP_DIRS = {'.git', 'fixtures', 'corpus', 'crashes', 'resources'}


def stem_moves(old_folder, new_folder, stems, tests):
    """(old path, new path) pairs for every .h, .cpp and .inc of each stem of
    spreadsheet/<old_folder>/ and each named test of tests/spreadsheet/<old_folder>/."""
    pairs = []
    for stem in stems:
        for ext in EXTENSIONS:
            pairs.append((f'spreadsheet/{old_folder}/{stem}{ext}', f'spreadsheet/{new_folder}/{stem}{ext}'))
    for name in tests:
        pairs.append((f'tests/spreadsheet/{old_folder}/{name}', f'tests/spreadsheet/{new_folder}/{name}'))
    return pairs


def table_moves(old_folder, table):
    """(old path, new path) pairs for a table {new folder: {'stems': [...],
    'tests': [...]}} of files of spreadsheet/<old_folder>/."""
    pairs = []
    for folder, files in table.items():
        pairs += stem_moves(old_folder, folder, files['stems'], files['tests'])
    return pairs


def move_files(root, pairs, name):
    moved = 0
    for old, new in pairs:
        old_there = os.path.exists(os.path.join(root, old))
        new_there = os.path.exists(os.path.join(root, new))
        if old_there and new_there:
            sys.exit(f'{name}: both {old} and {new} exist; merge them by hand and run again')
        if not old_there:
            continue
        os.makedirs(os.path.dirname(os.path.join(root, new)), exist_ok=True)
        subprocess.run(['git', 'mv', old, new], cwd=root, check=True)
        moved += 1
    return moved


def text_files(root, skip=()):
    """Paths of the text files of the tree where references are rewritten,
    sorted, without the files in skip (absolute paths)."""
    skip = {os.path.abspath(p) for p in skip}
    for dirpath, dirnames, files in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root).replace(os.sep, '/')
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_DIRS and not (rel_dir == '.' and d.startswith('build')))
        for name in sorted(files):
            if not (name.endswith(TEXT_SUFFIXES) or name == 'CMakeLists.txt'):
                continue
            path = os.path.join(dirpath, name)
            if os.path.abspath(path) not in skip:
                yield path


def swap_include(text, old, new, drop=False):
    """The include line old replaced by new, or taken out where new is already there (or drop is set)."""
    if old not in text:
        return text
    if new in text or drop:
        return re.sub(r'^' + re.escape(old) + r'\n', '', text, flags=re.M)
    return text.replace(old, new)


def add_include(text, include, path=''):
    """text with include among its library includes, in name order; a
    source's own header, which stands first, stays first."""
    if include in text:
        return text
    stem = os.path.splitext(os.path.basename(path))[0]
    lines = text.split('\n')
    includes = [i for i, line in enumerate(lines) if line.startswith('#include "spreadsheet/')]
    if not includes:
        includes = [i for i, line in enumerate(lines) if line.startswith('#include')]
    others = [i for i in includes if not lines[i].endswith(f'/{stem}.h"')] or includes
    at = next((i for i in others if lines[i] > include.rstrip('\n')), others[-1] + 1)
    lines.insert(at, include.rstrip('\n'))
    return '\n'.join(lines)


def block_end(text, start):
    """The end of a block that starts at start: its first "}" alone on a line."""
    close = '\n}\n'
    return text.index(close, start) + len(close)


def cut(text, first, end=block_end):
    """(text without the block, the block), the block's comment lines above
    it coming along; (text, None) when the block is not there."""
    at = re.search(r'^' + re.escape(first), text, re.M)
    if at is None:
        return text, None
    start = at.start()
    while True:
        above = text.rfind('\n', 0, start - 1) + 1
        if start > 0 and text.startswith('//', above):
            start = above
        else:
            break
    stop = end(text, at.start())
    rest = text[:start].rstrip('\n') + '\n\n' + text[stop:].lstrip('\n')
    return rest, text[start:stop]


def struct_end(text, start):
    """The end of a class or struct that starts at start: its first "};" alone on a line."""
    close = '\n};\n'
    return text.index(close, start) + len(close)


def rewrite(path, change):
    """Writes change(text) back to path when it differs; whether it did."""
    try:
        with open(path, encoding='utf-8') as f:
            text = f.read()
    except (UnicodeDecodeError, OSError):
        return False
    new_text = change(text)
    if new_text == text:
        return False
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(new_text)
    return True


def rewrite_references(root, pairs, skip=()):
    table = dict(pairs)
    # Longest first, so number_format_internal.h is never read as number_format.
    names = sorted((re.escape(old) for old in table), key=len, reverse=True)
    pattern = re.compile(r'(?<![\w.-])(' + '|'.join(names) + r')(?!\w)')
    here = os.path.abspath(os.path.dirname(__file__))
    skip = list(skip) + [os.path.join(here, n) for n in os.listdir(here) if n.endswith('.py')]
    return sum(rewrite(path, lambda text: pattern.sub(lambda m: table[m.group(1)], text))
               for path in text_files(root, skip))


def read(root, path):
    """The text of a file of the tree (path from the root)."""
    with open(os.path.join(root, path), encoding='utf-8') as f:
        return f.read()


def write(root, path, text):
    """Writes a file of the tree as it stands, line ends untouched."""
    with open(os.path.join(root, path), 'w', encoding='utf-8', newline='') as f:
        f.write(text)


def root_of(argv):
    return os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..'))


def run(name, pairs, argv):
    root = root_of(argv)
    moved = move_files(root, pairs, name)
    changed = rewrite_references(root, pairs)
    print(f'{name}: {moved} file(s) moved, references rewritten in {changed} file(s)')
    return 0
