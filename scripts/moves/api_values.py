#!/usr/bin/env python3
"""Moves the records of spreadsheet/values/ that stand on a higher floor than the
plain values to the folder of their floor, with their tests, and points every
reference in the tree at the new paths: the public value records of the
workbook API (object, image, comment and control properties, page-setup values,
number-format rendering) to spreadsheet/apivalues/, above formula/, whose
workbook services their bodies ask; the client anchor, which shape properties
hold and which measures columns with the formats' metrics, to spreadsheet/drawing/.

usage: api_values.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old paths.
"""
import sys

from file_moves import run, table_moves

# Files of spreadsheet/values/ that move, by stem (every .h, .cpp and .inc of
# the stem that exists moves), with their tests under tests/spreadsheet/values/,
# by the folder under spreadsheet/ they move to.
MOVES = {
    'apivalues': {
        'stems': [
            'comment_properties',
            'control_definition',
            'header_footer_image_properties',
            'image_properties',
            'legacy_info',
            'number_format',
            'number_format_dates',
            'number_format_digits',
            'number_format_internal',
            'number_format_locale',
            'number_format_value',
            'object_properties',
            'page_setup_values',
        ],
        'tests': [
            'control_definition_test.cpp',
            'header_footer_image_properties_test.cpp',
            'number_format_peer_test.cpp',
            'number_format_test.cpp',
            'number_format_value_test.cpp',
            'object_properties_test.cpp',
            'page_setup_values_test.cpp',
        ],
    },
    'drawing': {
        'stems': ['client_anchor'],
        'tests': ['client_anchor_test.cpp'],
    },
}


if __name__ == '__main__':
    sys.exit(run('api_values', table_moves('values', MOVES), sys.argv))
