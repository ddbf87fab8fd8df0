#!/usr/bin/env python3
"""Moves the font and format values down to spreadsheet/values/, beside the
colours they hold (ui_colors.py, run first), and points every reference in the
tree at the new paths: the cell format with its font, border and fill
(`TZozFormat`, `TZozFont`), the gradient fill and the HTML tags a font writes.
The rich text of values/ then holds its runs' fonts without reaching up to
formats/. The font metrics (column widths and row heights from the default
font, measured through the graphics back-end when one is installed) move to
spreadsheet/drawing/, beside that back-end's slot, so drawing/ no longer
includes formats/.

usage: format_values.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old paths.
"""
import sys

from file_moves import run, table_moves

# Stems of spreadsheet/formats/ by the folder under spreadsheet/ they move to.
MOVES = {
    'values': {
        'stems': ['zoz_format', 'gradient', 'html_tag_creator'],
        'tests': [],
    },
    'drawing': {
        'stems': ['excel_metrics'],
        'tests': [],
    },
}


if __name__ == '__main__':
    sys.exit(run('format_values', table_moves('formats', MOVES), sys.argv))
