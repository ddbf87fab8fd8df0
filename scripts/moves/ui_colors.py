#!/usr/bin/env python3
"""Moves the colour values down to spreadsheet/values/, and points every
reference in the tree at the new paths: the UI colour with its table of known
colours (`TUIColor`), the theme's colour slots, the drawing colour with its
transformations (`TDrawingColor`), the cell-format colour (`TExcelColor`) and
the HTML colour texts. A font carries colours, and the runs of rich text in
values/ carry fonts, so the colours stand on the floor of the values that
hold them; what they ask of a workbook (palette and theme) is the style role
of values/style_workbook.h.

usage: ui_colors.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old paths.
"""
import sys

from file_moves import run, stem_moves

MOVES = (stem_moves('drawing', 'values', ['ui_color', 'theme_colors', 'drawing_color'], []) +
         stem_moves('formats', 'values', ['excel_color', 'html_colors'], []))


if __name__ == '__main__':
    sys.exit(run('ui_colors', MOVES, sys.argv))
