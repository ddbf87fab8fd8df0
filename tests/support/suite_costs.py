#!/usr/bin/env python3
"""Writes tests/support/suite_costs.txt from the log of a CTest run.

CTest runs a test program's GoogleTest suites in batches (gtest_suites.cmake);
a batch closes after ten suites or once the suites in it cost more than a
budget. The costs are the seconds each suite took in a sanitized run, read
from GoogleTest's "[----------] N tests from Suite (M ms total)" lines of
CTest's log. Only suites of a second or more are listed: the rest count as
nothing. Run it after a whole `ctest` of the sanitized build:

  python3 tests/support/suite_costs.py build/asan/Testing/Temporary/LastTest.log

The figures only need to be right relative to each other; a suite that is
missing (new since the last run) counts as nothing until the file is written
again.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
COMMAND = re.compile(r'^Command: "([^"]+)"')
SUITE = re.compile(r"^\[----------\] \d+ tests? from (\S+) \((\d+) ms total\)")


def read_costs(log_lines):
    costs = {}
    program = None
    for line in log_lines:
        match = COMMAND.match(line)
        if match:
            program = os.path.basename(match.group(1))
            continue
        match = SUITE.match(line)
        if match and program:
            key = (program, match.group(1))
            costs[key] = costs.get(key, 0) + int(match.group(2))
    return costs


def format_costs(costs):
    lines = ["# program suite seconds (see suite_costs.py; suites under a second are left out)"]
    for (program, suite), ms in sorted(costs.items()):
        if ms >= 1000:
            lines.append(f"{program} {suite} {round(ms / 1000)}")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8", errors="replace") as log:
        costs = read_costs(log)
    if not costs:
        sys.stderr.write(f"{argv[1]}: no GoogleTest suite totals found\n")
        return 1
    with open(os.path.join(HERE, "suite_costs.txt"), "w", encoding="utf-8") as out:
        out.write(format_costs(costs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
