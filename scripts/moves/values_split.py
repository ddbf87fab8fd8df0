#!/usr/bin/env python3
"""Moves the parts of spreadsheet/values/ that belong to another floor to the
folder of their floor, with their tests, and points every reference in the
tree at the new paths: up to formula/, whose workbook services their bodies
ask, the defined-name description (`TXlsNamedRange`, whose definition is
parsed into tokens against the workbook) and the reading of reference text
with a workbook and a span of sheets (`TCellAddressHelper`; what the lower
floors use of it stays in values/reference_text.h); to package/, whose
relationships it holds, the tree of kept package parts
(`TPartsAndRelationships`).

usage: values_split.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old paths.
"""
import sys

from file_moves import run, table_moves

# Stems of spreadsheet/values/ and tests of tests/spreadsheet/values/, by the
# folder under spreadsheet/ they move to.
MOVES = {
    'formula': {
        'stems': ['named_range', 'cell_address_helper'],
        'tests': ['named_range_test.cpp'],
    },
    'package': {
        'stems': ['parts_and_relationships'],
        'tests': ['parts_and_relationships_test.cpp'],
    },
}


if __name__ == '__main__':
    sys.exit(run('values_split', table_moves('values', MOVES), sys.argv))
