#!/usr/bin/env python3
"""Points the records' questions to their workbook at the interface the
records own (`IRecordWorkbook`, recordbase/record_workbook.h) in place of the
free functions of `namespace RecordWorkbook` that only the model defined:
every `RecordWorkbook::Name(` of the tree becomes `RecordWorkbook().Name(`,
the call of the answers the model installs.

usage: record_workbook_answers.py [repository root]

The script may be run again after a merge of a branch that still calls the
free functions: only those calls are rewritten.
"""
import re
import sys

from file_moves import rewrite, root_of, text_files

CALL = re.compile(r'\bRecordWorkbook::(\w+)\(')


def main(argv):
    root = root_of(argv)
    changed = sum(rewrite(path, lambda text: CALL.sub(r'RecordWorkbook().\1(', text))
                  for path in text_files(root) if '/scripts/moves/' not in path.replace('\\', '/'))
    print(f'record_workbook_answers: calls rewritten in {changed} file(s)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
