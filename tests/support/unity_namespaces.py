#!/usr/bin/env python3
"""Wrap each test source's file-level anonymous namespaces in a namespace named
by MARKVANE_UNITY_ID, so test sources joined into one unity translation unit
keep their file-local helpers apart.

    namespace {                 ->  namespace { namespace MARKVANE_UNITY_ID {
    ...                             ...
    }  // namespace             ->  } }  // namespace

Only column-0 `namespace {` lines are touched, each paired with the next
column-0 `}  // namespace` line. Lines already converted are left alone, so the
script is idempotent and may be re-run after merges.

usage: unity_namespaces.py [repo_root] [folder ...]   (default folders: tests/spreadsheet)
Files under tests/spreadsheet/render are skipped (not part of dedodiv_tests).

There is no `using namespace MARKVANE_UNITY_ID;`: it would show a file's helpers
to the files after it in the batch. Code outside the anonymous namespace that
needs a helper names it MARKVANE_UNITY_ID::Helper (hand mend).

Second pass (sources and headers): the test tree has namespaces dedodiv::testing
and dedodiv::testing_support besides GoogleTest's ::testing and the shared
::testing_support (tests/support). Once an earlier file of the batch opened the
dedodiv ones, an unqualified `testing::Test` or `testing_support::UniqueTempPath`
inside namespace dedodiv finds the wrong one, so references to the global
namespaces' names listed below are qualified with a leading `::`.
"""
import os
import re
import sys

OPEN_RE = re.compile(r'^namespace \{\s*(//.*)?$')
CLOSE_RE = re.compile(r'^\}\s*// namespace\s*$')
OPEN_NEW = 'namespace { namespace MARKVANE_UNITY_ID {'
CLOSE_NEW = '} }  // namespace'
SKIP_DIRS = ('tests/spreadsheet/render',)


GTEST_NAMES = ('Test', 'TestWithParam', 'WithParamInterface', 'TempDir', 'Values', 'ValuesIn', 'Bool',
               'Combine', 'Range', 'TestParamInfo', 'PrintToString', 'Message', 'Environment', 'UnitTest',
               'TestInfo', 'AddGlobalTestEnvironment', 'AssertionResult', 'AssertionSuccess',
               'AssertionFailure', 'Eq', 'Ne', 'ElementsAre', 'ElementsAreArray', 'HasSubstr', 'StartsWith',
               'EndsWith', 'Contains', 'IsEmpty', 'SizeIs', 'Not', 'UnorderedElementsAre', 'Pointwise',
               'DoubleEq', 'FloatEq', 'DoubleNear', 'Field', 'Property', 'AllOf', 'AnyOf', 'Each', 'Optional',
               'Pair', 'FieldsAre', 'Return', 'NiceMock', 'StrictMock', 'Matcher', 'MatchesRegex',
               'ContainsRegex', 'Ge', 'Gt', 'Le', 'Lt', 'IsNull', 'NotNull', 'Truly', 'internal')
SUPPORT_NAMES = ('UniqueTempPath', 'RunPeerScript', 'PythonHasModule', 'ScopedCLocale', 'Utf16Hex')
QUALIFY = [
    (re.compile(r'(?<![:\w])testing::(%s)\b' % '|'.join(GTEST_NAMES)), r'::testing::\1'),
    (re.compile(r'(?<![:\w])testing_support::(%s)\b' % '|'.join(SUPPORT_NAMES)), r'::testing_support::\1'),
]


def qualify(text):
    for pattern, repl in QUALIFY:
        text = pattern.sub(repl, text)
    return text


def convert(text):
    lines = text.split('\n')
    out = []
    pending = None  # index in out of an unconverted opener
    changed = 0
    problems = []
    for i, line in enumerate(lines):
        if OPEN_RE.match(line):
            if pending is not None:
                problems.append('line %d: namespace { opened before line %d was closed' % (i + 1, pending[1] + 1))
            pending = (len(out), i)
            out.append(line)
        elif CLOSE_RE.match(line) and pending is not None:
            out[pending[0]] = OPEN_NEW
            out.append(CLOSE_NEW)
            pending = None
            changed += 1
        else:
            out.append(line)
    if pending is not None:
        problems.append('line %d: namespace { without a closing "}  // namespace"' % (pending[1] + 1))
    return '\n'.join(out), changed, problems


def main(argv):
    root = argv[1] if len(argv) > 1 else '.'
    folders = argv[2:] or ['tests/spreadsheet']
    total = 0
    bad = False
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            rel = os.path.relpath(dirpath, root)
            if any(rel == s or rel.startswith(s + '/') for s in SKIP_DIRS):
                dirnames[:] = []
                continue
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding='utf-8') as f:
                    text = f.read()
                if name.endswith('.cpp'):
                    new, changed, problems = convert(qualify(text))
                else:
                    new, changed, problems = qualify(text), 0, []
                for p in problems:
                    print('%s: %s' % (path, p), file=sys.stderr)
                    bad = True
                if problems:
                    continue
                if new != text:
                    with open(path, 'w', encoding='utf-8') as f:
                        f.write(new)
                    total += 1
    print('converted %d files' % total)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
