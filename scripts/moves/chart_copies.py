#!/usr/bin/env python3
"""Puts the copies of charts between the BIFF8 chart records of an .xls and
the chart spaces of a package (`TLentXlsxCharts`, `TLentXlsCharts`) with the
.xls format, spreadsheet/xls/: they build and read BIFF8 chart records, and
ask the workbook only through the model's role `IChartCopyWorkbook`.
api/xls_charts_for_xlsx.h and .cpp move, and every include follows.

usage: chart_copies.py [repository root]

Files are moved and references rewritten as file_moves.py says; the script may
be run again after a merge of a branch that still includes the old path. A
branch that still hands the copies the workbook object (`DAziZada&`) in new
code of the moved file: give it `IChartCopyWorkbook&` and ask the role.
"""
import sys

from file_moves import run, table_moves

MOVES = {'xls': {'stems': ['xls_charts_for_xlsx'], 'tests': []}}


if __name__ == '__main__':
    sys.exit(run('chart_copies', table_moves('api', MOVES), sys.argv))
