#!/usr/bin/env python3
"""Moves the parts of spreadsheet/values/ whose bodies ask the workbook services
up to the formula floor, with their tests, and points every reference in the
tree at the new paths: the defined-name description (`TXlsNamedRange`, whose
definition is parsed into tokens against the workbook) and the reading of
reference text with a workbook and a span of sheets (`TCellAddressHelper`).
What the lower floors use of them stays in values/: the reference text of one
sheet (values/reference_text.h).

usage: values_split.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old paths.
"""
import sys

from file_moves import run, stem_moves

STEMS = ['named_range', 'cell_address_helper']
TESTS = ['named_range_test.cpp']


if __name__ == '__main__':
    sys.exit(run('values_split', stem_moves('values', 'formula', STEMS, TESTS), sys.argv))
