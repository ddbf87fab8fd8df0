# Reads an xlsx package with openpyxl and prints the autofilter and sort state of every Excel table, tables in
# sheet order, then by name: one line "<table> autofilter=<ref or -> sort=<sortState ref or ->" (the sort state of
# the table or of its autofilter) with, for a sort state, " case=<0|1> method=<sortMethod or ->" and one
# " by=<ref>[ desc][ list=<customList>][ on=<sortBy>]" per condition, then one line per filter column:
#   <table> column=<colId> hidden=<0|1> [values=<val,...> blank=<0|1>] [custom=<and|or>:<operator> <val>;...]
#       [other]
# "other" for a top ten, dynamic, colour or icon filter.
import sys

from openpyxl_tables import tables, text


def describe(path):
    lines = []
    for _ws, t in tables(path):
        af = t.autoFilter
        sort = t.sortState if t.sortState is not None else (af.sortState if af is not None else None)
        line = "%s autofilter=%s sort=%s" % (text(t.displayName), af.ref if af is not None else "-",
                                             sort.ref if sort is not None else "-")
        if sort is not None:
            line += " case=%d method=%s" % (1 if sort.caseSensitive else 0, sort.sortMethod or "-")
            for c in sort.sortCondition:
                line += " by=%s%s%s%s" % (c.ref, " desc" if c.descending else "",
                                          " list=" + c.customList if c.customList else "",
                                          " on=" + c.sortBy if c.sortBy else "")
        lines.append(line)
        if af is None:
            continue
        for fc in af.filterColumn:
            fields = ["%s column=%d hidden=%d" % (text(t.displayName), fc.colId, 1 if fc.hiddenButton else 0)]
            if fc.filters is not None:
                fields.append("values=%s blank=%d" % (",".join(fc.filters.filter), 1 if fc.filters.blank else 0))
            if fc.customFilters is not None:
                fields.append("custom=%s:%s" % ("and" if fc.customFilters._and else "or", ";".join(
                    "%s %s" % (c.operator or "equal", text(c.val)) for c in fc.customFilters.customFilter)))
            if any(x is not None for x in (fc.top10, fc.dynamicFilter, fc.colorFilter, fc.iconFilter)):
                fields.append("other")
            lines.append(" ".join(fields))
    return lines


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    for line in describe(sys.argv[1]):
        print(line)
