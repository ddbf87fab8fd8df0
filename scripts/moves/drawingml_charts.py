#!/usr/bin/env python3
"""Moves the chart-part reader and writer (and the chart XML they keep as read)
from spreadsheet/xlsx/ to spreadsheet/drawingml/, with their tests, and points
every reference in the tree at the new paths: only the graphic frames and user
shapes of drawingml/ read and write chart parts, so drawingml/ no longer
includes xlsx/.

usage: drawingml_charts.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old paths.
"""
import sys

from file_moves import run, stem_moves

STEMS = ['xlsx_chart_kept_xml', 'xlsx_chart_reader', 'xlsx_chart_writer']
TESTS = ['xlsx_chart_part_test.cpp', 'xlsx_chart_point_counts_test.cpp']


if __name__ == '__main__':
    sys.exit(run('drawingml_charts', stem_moves('xlsx', 'drawingml', STEMS, TESTS), sys.argv))
