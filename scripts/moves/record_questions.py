#!/usr/bin/env python3
"""Puts what records ask of the workbook beyond the globals, the reference
table and the sheet (`IRecordWorkbook`: the cell store, the workbook's names
and function cache) back among the records, spreadsheet/records/: since the
globals, references and sheets have roles of the record base, nothing below
the records asks these questions, and on the records' floor the interface
names the formula engine's and the records' own classes without reaching up.
recordbase/record_workbook.h and .cpp move, and every include follows.

usage: record_questions.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script may
be run again after a merge of a branch that still includes the old path.
"""
import sys

from file_moves import run, table_moves

MOVES = {'records': {'stems': ['record_workbook'], 'tests': []}}


if __name__ == '__main__':
    sys.exit(run('record_questions', table_moves('recordbase', MOVES), sys.argv))
