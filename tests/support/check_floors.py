#!/usr/bin/env python3
"""Checks that every #include between the library's folders goes down the floors.

The floors are read from spreadsheet/README.md (the fenced block that follows
the line "<!-- floors -->"): one floor a line, ground first, each line the
folders standing on it. A folder is a name under spreadsheet/ ("formula"), the
repository's "platform", or a single file stem inside a folder
("records/base_record") where a folder's files stand on two floors. A file may
include headers of its own floor and of the floors below; anything else is
reported, unless it is listed in STILL_TO_MOVE below (includes that the floor
plan already knows about and that the folder reorganisation has yet to remove;
the list only ever shrinks).

Usage: check_floors.py [repository root] [--list]
  --list prints, for every folder, the folders it may include.
"""
import os
import re
import sys

# (including file, included header), both relative to spreadsheet/.
STILL_TO_MOVE = {
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"(spreadsheet|platform)/([^"]+)"')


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


def floor_of(floors, path):
    """The floor of a path relative to the repository root, or None."""
    parts = path.split('/')
    if parts[0] == 'platform':
        return floors.get('platform')
    if parts[0] != 'spreadsheet' or len(parts) < 3:
        return None
    stem = parts[1] + '/' + os.path.splitext(parts[-1])[0]
    if stem in floors:
        return floors[stem]
    return floors.get(parts[1])


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..'))
    floors = read_floors(root)
    if '--list' in sys.argv:
        by_floor = sorted(floors.items(), key=lambda kv: kv[1])
        for name, number in by_floor:
            below = [n for n, f in by_floor if f <= number and n != name and '/' not in n]
            print(f'{number:2} {name}: may include {" ".join(below) or "nothing else"}')
        return 0
    faults = []
    used = set()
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
                        if theirs is None:
                            faults.append(f'{path}:{number}: {target} stands on no floor')
                        elif theirs > own:
                            key = (path.split('/', 1)[1], target.split('/', 1)[1])
                            if key in STILL_TO_MOVE:
                                used.add(key)
                                continue
                            faults.append(f'{path}:{number}: includes {target}, which stands on floor {theirs}, '
                                          f'above its own floor {own}')
    for key in sorted(set(STILL_TO_MOVE) - used):
        print(f'note: {key[0]} no longer includes {key[1]}: take the line out of STILL_TO_MOVE')
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) reach up a floor; move the class down or declare an interface on '
              'the lower floor (see spreadsheet/README.md, "Floors")')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
