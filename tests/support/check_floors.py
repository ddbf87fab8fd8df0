#!/usr/bin/env python3
"""Checks that every #include between the library's folders goes down the floors.

The floors are read from spreadsheet/README.md (the fenced block that follows
the line "<!-- floors -->"): one floor a line, ground first, each line the
folders standing on it. A folder is a name under spreadsheet/ ("formula"), the
repository's "platform", or a single file stem inside a folder
("records/base_record") where a folder's files stand on two floors. A file may
include headers of the floors below its own, of its own folder, and of another
folder of its own floor only where the plan lists the pair: the fenced block
that follows "<!-- floor pairs -->", one line a folder, "name: the names of its
floor it may include". Anything else is reported, unless it is listed in
STILL_TO_MOVE below (includes that the floor plan already knows about and that
the folder reorganisation has yet to remove; the list only ever shrinks).
The folders must also include each other without a cycle: the listed pairs may
not form one, and the includes the check lets through (every one but those
of STILL_TO_MOVE) may not close one either.

Some folders write no file markup of their own and may not include the
writers of it, whatever their floor: neither the XML part writer nor any
header of xlsx/ (MARKUP_FREE). Those are every folder but the package that
holds the writer, the writers of the formats (xlsx/, drawingml/, xls/) and
the API that saves through them: a record or the model can never write its
own xlsx markup again; the xlsx writer writes what they hold, and the model
edits the markup it keeps as read through the kept-markup helper
(package/kept_xml_text.h).

A method body stands on the floor of its class or below it, never above:
a file that defines `TClass::Method(...)` at the start of a line, where the
class is defined in a header of a lower floor, is reported (a newcomer who
looks beside the class misses the body), unless the file and the class are
listed in BODIES_STILL_TO_MOVE. A class defined in more than one header is
left alone.

A free function stands on the floor of its declaration: a file that defines
at namespace level a function declared (once) in a header of a lower floor
is reported, unless listed in SEAMS_STILL_TO_MOVE: a lower floor that needs
a higher one asks through an interface it owns, which the higher floor
implements, never through a declaration that only links when the higher
floor is there. Nor does a file forward-declare a class of a higher floor
(at namespace level; FORWARD_STILL_TO_MOVE lists those the plan knows of):
what a lower floor holds of a higher one, it holds as its own interface.

Usage: check_floors.py [repository root] [--list | --self-test]
  --list       prints, for every folder, the folders of other floors below it
               and of its own floor it may include.
  --self-test  runs the check on small made-up trees and fails unless it
               catches what it must.
"""
import os
import re
import sys
import tempfile

# (including file, included header), both relative to spreadsheet/.
STILL_TO_MOVE = set()

# (file defining the bodies, class), the file relative to spreadsheet/.
BODIES_STILL_TO_MOVE = set()

# (file defining the function, its name with its namespaces), the file
# relative to spreadsheet/.
SEAMS_STILL_TO_MOVE = set()

# (file, class it forward-declares), the file relative to spreadsheet/.
FORWARD_STILL_TO_MOVE = set()

# Folder: the headers (a path, or a folder ending in "/", relative to
# spreadsheet/) of the markup writers its files may not include.
MARKUP_WRITERS = ('package/open_xml_writer.h', 'xlsx/')
MARKUP_FREE = {folder: MARKUP_WRITERS
               for folder in ('core', 'values', 'formats', 'drawing', 'records', 'formula', 'apivalues', 'objects',
                              'condfmt', 'chart', 'functions', 'model', 'render')}

INCLUDE = re.compile(r'^\s*#\s*include\s+"(spreadsheet|platform)/([^"]+)"')


# A class or struct definition (not a forward declaration).
CLASS_DEF = re.compile(r'^\s*(?:class|struct)\s+(?:[A-Z_]+\s+)?([A-Za-z_]\w*)\b(?:\s+final)?\s*(?:[:{]|$)')
# A method body at the start of a line: a return type, then Class::Method( ;
# the last qualifier before the method is its class.
BODY = re.compile(r'^(?!return\b|using\b|typedef\b)(?:[A-Za-z_][\w:<>,*& ]*?[ *&])?'
                  r'(?:\w+::)*([A-Za-z_]\w*)::(~?[A-Za-z_]\w*)\s*\(')


def source_files(root):
    """Paths relative to the root of the library's sources and headers."""
    for top in ('spreadsheet', 'platform'):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def class_homes(root, paths):
    """{class name: the headers that define it}."""
    homes = {}
    for path in paths:
        if not path.endswith('.h'):
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for line in f:
                m = CLASS_DEF.match(line)
                if m:
                    homes.setdefault(m.group(1), set()).add(path)
    return homes


def body_faults(root, floors, paths, bodies_still_to_move, quiet):
    """Method bodies defined a floor above their class, as lines."""
    faults, used = [], set()
    homes = class_homes(root, paths)
    for path in paths:
        own = floor_of(floors, path)
        if own is None:
            continue
        reported = set()
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = BODY.match(line)
                if not m or line.rstrip().endswith(';'):
                    continue
                home = homes.get(m.group(1), set())
                if len(home) != 1:
                    continue
                header = next(iter(home))
                theirs = floor_of(floors, header)
                if theirs is None or theirs >= own:
                    continue
                key = (path.split('/', 1)[1], m.group(1))
                if key in bodies_still_to_move:
                    used.add(key)
                    continue
                if key in reported:
                    continue
                reported.add(key)
                faults.append(f'{path}:{number}: defines {m.group(1)}::{m.group(2)}, a method of a class of '
                              f'{header} (floor {theirs}), above it on floor {own}: move the body beside its '
                              'class or the class to the floor of its bodies')
    for key in sorted(set(bodies_still_to_move) - used):
        if not quiet:
            print(f'note: {key[0]} no longer defines bodies of {key[1]}: take the line out of BODIES_STILL_TO_MOVE')
    return faults


NAMESPACE_OPEN = re.compile(r'^namespace\s*([\w:]*)\s*\{')
NAMESPACE_CLOSE = re.compile(r'^\}\s*//\s*namespace')
# A free function declared or defined at namespace level (no indentation):
# a return type, then the name, maybe behind one qualifier.
FREE_FUNCTION = re.compile(r'^(?!return\b|using\b|typedef\b|class\b|struct\b|enum\b|union\b|namespace\b|template\b|'
                           r'friend\b|extern\b|static_assert\b|static\b|case\b|default\b|public\b|private\b|'
                           r'protected\b)(?:[A-Za-z_][\w:<>,*&]*[ *&]+)+(?:(\w+)::)?(~?[A-Za-z_]\w*)\s*\(')
FORWARD = re.compile(r'^(?:class|struct)\s+([A-Za-z_]\w*)\s*;')


def free_functions(root, path):
    """(line, name with its namespaces and qualifier as a tuple, qualifier,
    'decl' or 'def') of the functions a file declares or defines at the level
    of a named namespace (an anonymous namespace's are its own)."""
    stack = []
    lines = open(os.path.join(root, path), encoding='utf-8', errors='replace').read().split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        m = NAMESPACE_OPEN.match(line)
        if m:
            stack.append(m.group(1).split('::') if m.group(1) else [''])
            i += 1
            continue
        if NAMESPACE_CLOSE.match(line):
            if stack:
                stack.pop()
            i += 1
            continue
        m = FREE_FUNCTION.match(line)
        if m and not any('' in names for names in stack):
            j, text = i, line
            while ';' not in text and '{' not in text and j + 1 < len(lines) and j - i < 12:
                j += 1
                text += ' ' + lines[j]
            semi, brace = text.find(';'), text.find('{')
            kind = 'decl' if semi >= 0 and (brace < 0 or semi < brace) else 'def'
            if '= delete' in text or '= default' in text:
                kind = 'decl'
            names = tuple(n for names in stack for n in names)
            qualifier = m.group(1)
            yield i + 1, names + ((qualifier,) if qualifier else ()) + (m.group(2),), qualifier, kind
            i = j + 1
            continue
        i += 1


def seam_faults(root, floors, paths, homes, seams_still_to_move, quiet):
    """Free functions defined a floor above their declaration, as lines."""
    declared = {}
    for path in paths:
        if path.endswith('.h'):
            for _, name, qualifier, kind in free_functions(root, path):
                if kind == 'decl' and (qualifier is None or qualifier not in homes):
                    declared.setdefault(name, set()).add(path)
    faults, used = [], set()
    for path in paths:
        own = floor_of(floors, path)
        if own is None:
            continue
        for number, name, qualifier, kind in free_functions(root, path):
            if kind != 'def' or (qualifier is not None and qualifier in homes):
                continue
            headers = declared.get(name, set())
            if len(headers) != 1:
                continue
            header = next(iter(headers))
            theirs = floor_of(floors, header)
            if theirs is None or theirs >= own:
                continue
            key = (path.split('/', 1)[1], '::'.join(name))
            if key in seams_still_to_move:
                used.add(key)
                continue
            faults.append(f'{path}:{number}: defines {"::".join(name)}, declared in {header} (floor {theirs}), above '
                          f'it on floor {own}: the lower floor asks through an interface of its own that this floor '
                          'implements')
    for key in sorted(set(seams_still_to_move) - used):
        if not quiet:
            print(f'note: {key[0]} no longer defines {key[1]}: take the line out of SEAMS_STILL_TO_MOVE')
    return faults


def forward_faults(root, floors, paths, homes, forward_still_to_move, quiet):
    """Forward declarations of a higher floor's class, as lines."""
    faults, used = [], set()
    for path in paths:
        own = floor_of(floors, path)
        if own is None:
            continue
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = FORWARD.match(line)
                if not m:
                    continue
                headers = homes.get(m.group(1), set())
                if len(headers) != 1:
                    continue
                header = next(iter(headers))
                theirs = floor_of(floors, header)
                if theirs is None or theirs <= own:
                    continue
                key = (path.split('/', 1)[1], m.group(1))
                if key in forward_still_to_move:
                    used.add(key)
                    continue
                faults.append(f'{path}:{number}: declares {m.group(1)}, a class of {header} (floor {theirs}), above '
                              f'its own floor {own}: hold it as an interface of this floor that the class implements')
    for key in sorted(set(forward_still_to_move) - used):
        if not quiet:
            print(f'note: {key[0]} no longer declares {key[1]}: take the line out of FORWARD_STILL_TO_MOVE')
    return faults


def read_floors(root):
    floors = {}
    text = open(os.path.join(root, 'spreadsheet', 'README.md'), encoding='utf-8').read()
    m = re.search(r'<!-- floors -->\s*```[a-z]*\n(.*?)```', text, re.S)
    if not m:
        sys.exit('check_floors: no floor block ("<!-- floors -->" and a fenced block) in spreadsheet/README.md')
    for number, line in enumerate(l for l in m.group(1).splitlines() if l.strip()):
        for name in line.split(':', 1)[-1].split():
            floors[name.strip(',')] = number
    return floors


def read_pairs(root, floors):
    """The listed same-floor pairs, as {name: set of names it may include}, and
    the faults of the list itself."""
    pairs, faults = {}, []
    text = open(os.path.join(root, 'spreadsheet', 'README.md'), encoding='utf-8').read()
    m = re.search(r'<!-- floor pairs -->\s*```[a-z]*\n(.*?)```', text, re.S)
    if not m:
        return pairs, faults
    for line in m.group(1).splitlines():
        if not line.strip():
            continue
        name, _, others = line.partition(':')
        name = name.strip()
        for other in others.split():
            other = other.strip(',')
            if name not in floors or other not in floors:
                faults.append(f'floor pairs: "{name}: {other}" names a folder that stands on no floor')
            elif floors[name] != floors[other]:
                faults.append(f'floor pairs: {name} and {other} stand on different floors')
            else:
                pairs.setdefault(name, set()).add(other)
    cycle = find_cycle(pairs)
    if cycle:
        faults.append(f'floor pairs: {" -> ".join(cycle)} form a cycle; the folders of a floor include '
                      'each other one way')
    return pairs, faults


def find_cycle(graph):
    """A cycle of the graph {name: names it leads to}, as the list of names
    from its start back to it ([a, b, a]), or None; the walk goes in name
    order, so the same graph always gives the same cycle."""
    state = {}

    def walk(name, trail):
        state[name] = 'open'
        trail.append(name)
        for other in sorted(graph.get(name, ())):
            if state.get(other) == 'open':
                return trail[trail.index(other):] + [other]
            if other not in state:
                cycle = walk(other, trail)
                if cycle:
                    return cycle
        trail.pop()
        state[name] = 'done'
        return None

    for name in sorted(graph):
        if name not in state:
            cycle = walk(name, [])
            if cycle:
                return cycle
    return None


def folder_of(path):
    """The folder of a path relative to the repository root ("platform", "records")."""
    parts = path.split('/')
    return 'platform' if parts[0] == 'platform' else parts[1]


def unit_of(floors, path):
    """The name the plan gives the folder (or single file) of a path relative
    to the repository root: "platform", "formula", "records/base_record"."""
    parts = path.split('/')
    if parts[0] == 'platform':
        return 'platform'
    stem = parts[1] + '/' + os.path.splitext(parts[-1])[0]
    return stem if stem in floors else parts[1]


def floor_of(floors, path):
    """The floor of a path relative to the repository root, or None."""
    parts = path.split('/')
    if parts[0] != 'platform' and (parts[0] != 'spreadsheet' or len(parts) < 3):
        return None
    return floors.get(unit_of(floors, path))


def check(root, still_to_move=None, quiet=False, bodies_still_to_move=None, markup_free=None,
          seams_still_to_move=None, forward_still_to_move=None):
    """The faults of the tree at root, as lines."""
    seams_still_to_move = SEAMS_STILL_TO_MOVE if seams_still_to_move is None else seams_still_to_move
    forward_still_to_move = FORWARD_STILL_TO_MOVE if forward_still_to_move is None else forward_still_to_move
    markup_free = MARKUP_FREE if markup_free is None else markup_free
    still_to_move = STILL_TO_MOVE if still_to_move is None else still_to_move
    bodies_still_to_move = BODIES_STILL_TO_MOVE if bodies_still_to_move is None else bodies_still_to_move
    floors = read_floors(root)
    pairs, faults = read_pairs(root, floors)
    used = set()
    used_pairs = set()
    edges = {}  # (folder, folder it includes): the first include that does it
    for top in ('spreadsheet', 'platform'):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cpp')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')
                own = floor_of(floors, path)
                if own is None:
                    faults.append(f'{path}: its folder stands on no floor (spreadsheet/README.md)')
                    continue
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1) + '/' + m.group(2)
                        theirs = floor_of(floors, target)
                        writers = markup_free.get(folder_of(path), ())
                        if m.group(1) == 'spreadsheet' and m.group(2).startswith(writers):
                            faults.append(f'{path}:{number}: includes {target}, a writer of markup, and '
                                          f'{folder_of(path)}/ writes none: the writer of the format (xlsx/) '
                                          'writes what its records hold')
                        key = (path.split('/', 1)[1], target.split('/', 1)[1])
                        if theirs is not None and folder_of(path) != folder_of(target) \
                                and key not in still_to_move:
                            edges.setdefault((unit_of(floors, path), unit_of(floors, target)),
                                             f'{path}:{number}')
                        if theirs is None:
                            faults.append(f'{path}:{number}: {target} stands on no floor')
                        elif theirs == own and folder_of(path) != folder_of(target):
                            mine, other = unit_of(floors, path), unit_of(floors, target)
                            if other in pairs.get(mine, ()):
                                used_pairs.add((mine, other))
                                continue
                            key = (path.split('/', 1)[1], target.split('/', 1)[1])
                            if key in still_to_move:
                                used.add(key)
                                continue
                            faults.append(f'{path}:{number}: includes {target}, of another folder of its floor '
                                          f'({other}), and the plan lists no "{mine}: {other}" pair')
                        elif theirs > own:
                            key = (path.split('/', 1)[1], target.split('/', 1)[1])
                            if key in still_to_move:
                                used.add(key)
                                continue
                            faults.append(f'{path}:{number}: includes {target}, which stands on floor {theirs}, '
                                          f'above its own floor {own}')
    paths = list(source_files(root))
    faults += body_faults(root, floors, paths, bodies_still_to_move, quiet)
    homes = class_homes(root, paths)
    faults += seam_faults(root, floors, paths, homes, seams_still_to_move, quiet)
    faults += forward_faults(root, floors, paths, homes, forward_still_to_move, quiet)
    graph = {}
    for mine, other in edges:
        graph.setdefault(mine, set()).add(other)
    cycle = find_cycle(graph)
    if cycle:
        steps = ', '.join(edges[(a, b)] for a, b in zip(cycle, cycle[1:]))
        faults.append(f'include cycle between folders: {" -> ".join(cycle)} ({steps})')
    for key in sorted(set(still_to_move) - used):
        if not quiet:
            print(f'note: {key[0]} no longer includes {key[1]}: take the line out of STILL_TO_MOVE')
    for mine, others in sorted(pairs.items()):
        for other in sorted(others - {o for m, o in used_pairs if m == mine}):
            if not quiet:
                print(f'note: {mine} no longer includes {other}: take the pair out of the floor pairs')
    return faults


def faults_of(files, readme, *args, **kwargs):
    """The faults check() finds in a made-up tree of files {path: text} under
    a README holding the floor plan readme."""
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'spreadsheet'))
        with open(os.path.join(root, 'spreadsheet', 'README.md'), 'w', encoding='utf-8') as f:
            f.write(readme)
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                f.write(text)
        return check(root, *args, **kwargs)


def self_test():
    """Made-up trees: a downward and a same-folder include pass; an upward one,
    a file of a folder on no floor and one of the record-base files reaching
    up fail; a listed include passes; an include between two folders of one
    floor passes only in the direction the plan lists, and a listed pair of
    folders on two floors is a fault of the plan, as are listed pairs that
    form a cycle; includes that close a cycle fail, unless one of them is
    listed in STILL_TO_MOVE. A method body a floor above its class fails
    (once per file and class) unless listed in BODIES_STILL_TO_MOVE; calls,
    declarations, and classes defined in two headers are left alone."""
    floors = '<!-- floors -->\n```text\n0: platform\n1: core\n2: low low/base side\n3: high\n```\n'
    readme = '# x\n\n' + floors + '\n<!-- floor pairs -->\n```text\nside: low\n```\n'
    both_ways = '# x\n\n' + floors + '\n<!-- floor pairs -->\n```text\nside: low\nlow: side\n```\n'
    round_three = ('# x\n\n' + floors.replace('2: low low/base side', '2: low low/base side third') +
                   '\n<!-- floor pairs -->\n```text\nside: low\nlow: third\nthird: side\n```\n')
    cases = [
        ({'spreadsheet/high/a.cpp': '#include "spreadsheet/low/b.h"\n#include "platform/c.h"\n'}, 0, None),
        ({'spreadsheet/low/a.h': '#include "spreadsheet/low/b.h"\n'}, 0, None),
        ({'spreadsheet/low/a.cpp': '  #  include "spreadsheet/high/b.h"\n'}, 1, None),
        ({'spreadsheet/core/a.cpp': '#include "spreadsheet/low/b.h"\n#include "spreadsheet/high/c.h"\n'}, 2, None),
        ({'spreadsheet/stray/a.h': '\n'}, 1, None),
        ({'spreadsheet/low/base.cpp': '#include "spreadsheet/high/b.h"\n'}, 1, None),
        ({'spreadsheet/high/base.cpp': '#include "spreadsheet/low/x.h"\n'}, 0, None),
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/high/b.h"\n'}, 0, {('low/a.cpp', 'high/b.h')}),
        ({'platform/a.cpp': '#include "spreadsheet/core/b.h"\n#include "platform/b.h"\n'}, 1, None),
        ({'spreadsheet/side/a.cpp': '#include "spreadsheet/low/b.h"\n#include "spreadsheet/low/base.h"\n'}, 1, None),
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/side/b.h"\n'}, 1, None),
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/side/b.h"\n'}, 0, {('low/a.cpp', 'side/b.h')}),
        ({'spreadsheet/low/base.cpp': '#include "spreadsheet/low/b.h"\n'}, 0, None),
        ({'spreadsheet/low/a.cpp': '\n'}, 1, None, '# x\n\n' + floors + '\n<!-- floor pairs -->\n```\nhigh: low\n```\n'),
        # Pairs listed both ways, or round three folders, form a cycle even when no include uses them.
        ({'spreadsheet/low/a.cpp': '\n'}, 1, None, both_ways),
        ({'spreadsheet/low/a.cpp': '\n'}, 1, None, round_three),
        # Includes that use both listed ways close a cycle as well.
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/side/b.h"\n',
          'spreadsheet/side/b.cpp': '#include "spreadsheet/low/a.h"\n'}, 2, None, both_ways),
        # A cycle closed by an include still to move is known and let through.
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/high/b.h"\n',
          'spreadsheet/high/b.cpp': '#include "spreadsheet/low/a.h"\n'}, 0, {('low/a.cpp', 'high/b.h')}),
    ]
    failed = 0
    # Method bodies: (files, faults expected, (file, class) pairs listed as still to move).
    low_class = {'spreadsheet/low/thing.h': 'class TThing {\n public:\n  void Go();\n};\n'}
    body_cases = [
        # A body a floor above its class, once per file and class however many bodies it holds.
        ({**low_class, 'spreadsheet/high/thing_io.cpp': 'void TThing::Go() {}\nint TThing::Put(int a) {\n}\n'},
         1, set()),
        # Listed as still to move, it passes.
        ({**low_class, 'spreadsheet/high/thing_io.cpp': 'void TThing::Go() {}\n'}, 0, {('high/thing_io.cpp', 'TThing')}),
        # Beside its class, or in another folder of its floor, it passes.
        ({**low_class, 'spreadsheet/low/thing.cpp': 'void TThing::Go() {}\n',
          'spreadsheet/side/thing_more.cpp': 'std::unique_ptr<TThing> TThing::Make(\n    int a) {}\n'}, 0, set()),
        # A nested qualifier names the class of its last part; a return type that names the class too.
        ({**low_class, 'spreadsheet/high/a.cpp': 'const TThing& dedodiv::TThing::Self() const {}\n'}, 1, set()),
        ({**low_class, 'spreadsheet/high/a.cpp': 'TThing::TInner TThing::Inner() {}\n'}, 1, set()),
        # Calls inside a body, declarations and a class defined in two headers are no bodies of it.
        ({**low_class, 'spreadsheet/high/a.cpp': 'void Run() {\n  TThing::Go();\n}\nint TThing::Count(int);\n'
          'return TThing::Go();\n'}, 0, set()),
        ({**low_class, 'spreadsheet/high/thing.h': 'struct TThing final {\n};\n',
          'spreadsheet/high/a.cpp': 'void TThing::Go() {}\n'}, 0, set()),
        # A forward declaration is no home of the class (one below the class's floor is a fault of its own).
        ({**low_class, 'spreadsheet/core/fwd.h': 'class TThing;\n',
          'spreadsheet/high/a.cpp': 'void TThing::Go() {}\n'}, 2, set()),
        ({**low_class, 'spreadsheet/high/fwd.h': 'class TThing;\n',
          'spreadsheet/high/a.cpp': 'void TThing::Go() {}\n'}, 1, set()),
    ]
    for files, expected, listed in body_cases:
        faults = faults_of(files, readme, set(), quiet=True, bodies_still_to_move=listed, seams_still_to_move=set(),
                           forward_still_to_move=set())
        if len(faults) != expected:
            failed += 1
            print(f'self-test: bodies of {sorted(files)} gave {len(faults)} fault(s), expected {expected}: {faults}')
    # Free functions and forward declarations: (files, faults expected, listed seams, listed declarations).
    low_seam = {'spreadsheet/low/ask.h': 'namespace x {\nnamespace Ask {\n\nint Size(const TThing& t);\n'
                                         'void Put(int a,\n         int b);\n\n}  // namespace Ask\n}  // namespace x\n'}
    seam_cases = [
        # Defined above its declaration: by qualifier or inside the namespace, once per function.
        ({**low_seam, 'spreadsheet/high/ask.cpp': 'namespace x {\nint Ask::Size(const TThing& t) { return 1; }\n'
          '}  // namespace x\n'}, 1, set(), set()),
        ({**low_seam, 'spreadsheet/high/ask.cpp': 'namespace x::Ask {\nint Size(const TThing& t) {\n  return 1;\n}\n'
          'void Put(int a,\n         int b) {}\n}  // namespace x::Ask\n'}, 2, set(), set()),
        ({**low_seam, 'spreadsheet/high/ask.cpp': 'namespace x::Ask {\nint Size(const TThing& t) { return 1; }\n'
          '}  // namespace x::Ask\n'}, 0, {('high/ask.cpp', 'x::Ask::Size')}, set()),
        # Beside its declaration, a function of its own anonymous namespace, or of another namespace, passes.
        ({**low_seam, 'spreadsheet/low/ask.cpp': 'namespace x::Ask {\nint Size(const TThing& t) { return 1; }\n'
          '}  // namespace x::Ask\n',
          'spreadsheet/high/b.cpp': 'namespace x {\nnamespace {\nint Size(const TThing& t) { return 2; }\n'
          '}  // namespace\nint Other::Size(const TThing& t) { return 3; }\n}  // namespace x\n'}, 0, set(), set()),
        # A class of a higher floor declared at namespace level, unless listed; one of a lower floor passes.
        ({'spreadsheet/high/big.h': 'class TBig {\n};\n', 'spreadsheet/low/a.h': 'class TBig;\nstruct TBig;\n'},
         2, set(), set()),
        ({'spreadsheet/high/big.h': 'class TBig {\n};\n', 'spreadsheet/low/a.h': 'class TBig;\n'},
         0, set(), {('low/a.h', 'TBig')}),
        ({'spreadsheet/low/small.h': 'class TSmall {\n};\n', 'spreadsheet/high/a.h': 'class TSmall;\n'},
         0, set(), set()),
    ]
    for files, expected, seams, forwards in seam_cases:
        faults = faults_of(files, readme, set(), quiet=True, bodies_still_to_move=set(), seams_still_to_move=seams,
                           forward_still_to_move=forwards)
        if len(faults) != expected:
            failed += 1
            print(f'self-test: seams of {sorted(files)} gave {len(faults)} fault(s), expected {expected}: {faults}')
    graphs = [
        ({'a': {'b'}, 'b': {'c'}, 'c': {'a'}, 'd': {'a'}}, ['a', 'b', 'c', 'a']),
        ({'a': {'b', 'c'}, 'b': {'c'}, 'c': set()}, None),
        ({'b': {'a'}, 'a': {'c'}, 'c': {'b', 'd'}}, ['a', 'c', 'b', 'a']),
    ]
    for graph, expected in graphs:
        if find_cycle(graph) != expected:
            failed += 1
            print(f'self-test: cycle of {graph} found as {find_cycle(graph)}, expected {expected}')
    # Markup writers: (files, faults expected); "low" may include no writer of core/.
    markup_cases = [
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/core/writer.h"\n'}, 1),
        ({'spreadsheet/low/base.h': '#include "spreadsheet/core/writer.h"\n'}, 1),
        # An upward include of a writer fails twice: above its floor, and a writer.
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/high/x.h"\n'}, 2),
        ({'spreadsheet/low/a.cpp': '#include "spreadsheet/core/reader.h"\n',
          'spreadsheet/high/a.cpp': '#include "spreadsheet/core/writer.h"\n'}, 0),
    ]
    for files, expected in markup_cases:
        faults = faults_of(files, readme, set(), quiet=True, bodies_still_to_move=set(),
                           markup_free={'low': ('core/writer.h', 'high/')}, seams_still_to_move=set(),
                           forward_still_to_move=set())
        if len(faults) != expected:
            failed += 1
            print(f'self-test: markup writers of {sorted(files)} gave {len(faults)} fault(s), '
                  f'expected {expected}: {faults}')
    for files, expected, listed, *own_readme in cases:
        faults = faults_of(files, own_readme[0] if own_readme else readme, listed or set(), quiet=True,
                           bodies_still_to_move=set(), seams_still_to_move=set(), forward_still_to_move=set())
        if len(faults) != expected:
            failed += 1
            print(f'self-test: {sorted(files)} gave {len(faults)} fault(s), expected {expected}: {faults}')
    return 1 if failed else 0


def main():
    if '--self-test' in sys.argv:
        return self_test()
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..'))
    if '--list' in sys.argv:
        floors = read_floors(root)
        pairs, _ = read_pairs(root, floors)
        by_floor = sorted(floors.items(), key=lambda kv: kv[1])
        for name, number in by_floor:
            below = [n for n, f in by_floor if f < number and '/' not in n] + sorted(pairs.get(name, ()))
            print(f'{number:2} {name}: may include {" ".join(below) or "nothing else"}')
        return 0
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} fault(s) of the floors: move the class down or declare an interface on '
              'the lower floor (see spreadsheet/README.md, "Floors")')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
