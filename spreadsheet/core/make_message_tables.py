#!/usr/bin/env python3
"""Writes message_codes.h and message_tables.cpp from message_catalogue.txt.

Usage: make_message_tables.py [--check]
  --check  writes nothing; fails when either file differs from what the
           catalogue gives (CTest runs this).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_catalogue(path):
    """The tables in file order: (table, enum or None, type or None, {code: (member, text)})."""
    tables = []
    with open(path, encoding='utf-8', newline='\n') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            if line.startswith('['):
                words = line.strip('[]').split()
                if len(words) not in (1, 3):
                    sys.exit(f'{path}:{number}: a section is [Table] or [Table Enum Type]')
                tables.append((words[0], words[1] if len(words) == 3 else None,
                               words[2] if len(words) == 3 else None, {}))
                continue
            parts = line.split('\t', 2)
            if not tables or len(parts) != 3 or not parts[0].isdigit():
                sys.exit(f'{path}:{number}: expected code<TAB>member<TAB>text inside a section')
            code = int(parts[0])
            if code in tables[-1][3]:
                sys.exit(f'{path}:{number}: code {code} given twice')
            tables[-1][3][code] = (parts[1], parts[2])
    return tables


def codes_header(tables):
    out = ['#pragma once',
           '// Generated from the message catalogue; do not edit by hand.',
           "// Codes of the library's message tables. The numbers are fixed: stored",
           '// diagnostics and callers rely on them.',
           '',
           '#include <cstdint>',
           '',
           'namespace dedodiv {',
           '']
    for _, enum, kind, entries in tables:
        if enum is None:
            continue
        out.append(f'enum class {enum} : {kind} {{')
        out.extend(f'  {member} = {code},' for code, (member, _) in sorted(entries.items()))
        out.append('};')
        out.append('')
    out.append('}  // namespace dedodiv')
    return '\n'.join(out) + '\n'


def c_string(text):
    return 'u"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def tables_source(tables):
    out = ['// Generated from the message catalogue; do not edit by hand.',
           '// The default-language texts of every message code, exactly as the library',
           '// shows them (inner quotes, trailing blanks and spelling included).',
           '',
           '#include "spreadsheet/core/message_tables.h"',
           '',
           'namespace dedodiv::message_tables {',
           '']
    for table, _, _, entries in tables:
        size = max(entries) + 1
        out.append(f'const TMessageEntry {table}[{size}] = {{')
        for code in range(size):
            if code in entries:
                member, text = entries[code]
                out.append(f'    {{{c_string(member)}, {c_string(text)}}},')
            else:
                out.append('    {nullptr, nullptr},  // no code')
        out.append('};')
        out.append('')
    out.append('}  // namespace dedodiv::message_tables')
    return '\n'.join(out) + '\n'


def main():
    tables = read_catalogue(os.path.join(HERE, 'message_catalogue.txt'))
    wanted = {'message_codes.h': codes_header(tables), 'message_tables.cpp': tables_source(tables)}
    stale = []
    for name, text in wanted.items():
        path = os.path.join(HERE, name)
        with open(path, encoding='utf-8', newline='\n') as f:
            current = f.read()
        if current == text:
            continue
        if '--check' in sys.argv:
            stale.append(name)
        else:
            with open(path, 'w', encoding='utf-8', newline='\n') as f:
                f.write(text)
            print(f'wrote {name}')
    if stale:
        print('out of date with message_catalogue.txt: ' + ', '.join(stale) +
              ' (run python3 spreadsheet/core/make_message_tables.py)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
