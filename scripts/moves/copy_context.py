#!/usr/bin/env python3
"""Puts the copy context of records (`TSheetInfo`: the source and destination
workbooks and sheets of a copy, which every record's copy takes) on the
record base, spreadsheet/recordbase/, the floor of the base record that names
it: records/sheet_info.h and .cpp move, and every include follows.

usage: copy_context.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script may
be run again after a merge of a branch that still includes the old path.
"""
import sys

from file_moves import run, table_moves

MOVES = {'recordbase': {'stems': ['sheet_info'], 'tests': []}}


if __name__ == '__main__':
    sys.exit(run('copy_context', table_moves('records', MOVES), sys.argv))
