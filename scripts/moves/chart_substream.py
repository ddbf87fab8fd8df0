#!/usr/bin/env python3
"""Moves the interface through which a sheet's drawing objects hold a chart
(`IChartSubstream`) from spreadsheet/chart/ to spreadsheet/objects/, whose
chart objects hold it and which the charts implementing it stand beside, and
points every reference in the tree at the new path, so objects/ no longer
includes chart/ for it.

usage: chart_substream.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script
may be run again after a merge of a branch that still includes the old path.
"""
import sys

from file_moves import run, stem_moves


if __name__ == '__main__':
    sys.exit(run('chart_substream', stem_moves('chart', 'objects', ['chart_substream'], []), sys.argv))
