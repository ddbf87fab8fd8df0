# Recalculates the workbooks of tests/corpus that the spreadsheet program saved in LibreOffice headless
# (calculateAll, a hard recalculation, after loading through python3-uno) and in gnumeric (ssconvert
# --recalc to an xlsx package, whose cells carry the results it computed), and compares the cells that
# tests/spreadsheet/api/corpus_recalc_test.cpp compares with the results the program saved, by that test's
# rule: numbers within 1e-9 relative or both below 1e-12 in magnitude, texts exactly (an empty result
# and an empty text alike), errors by their name. An error a peer names otherwise (LibreOffice's
# "Err:502") differs. LibreOffice keeps no logical kind of result: a saved TRUE or FALSE matches its 1
# or 0; gnumeric keeps one and is held to it.
#
#   python3 tests/peers/peers_corpus_recalc.py --tests build/asan/tests/dedodiv_tests
# runs the test to list the cells (MARKVANE_CORPUS_RECALC_CELLS), then the peers;
#   python3 tests/peers/peers_corpus_recalc.py --cells <list the test wrote>
# uses a list written before. Prints, for us and each peer, the cells compared, the equal ones and their
# share, the differences by function, and the cells where a peer gives the saved result and we do not.
# --jobs bounds the peer processes running at once (4); --details writes every cell with each result.
import argparse
import collections
import concurrent.futures
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import zipfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CORPUS = os.path.join(ROOT, "tests", "corpus")
TEST = "CorpusRecalc.FormulasGiveTheResultsTheirFilesCarry"
PEERS = ("LibreOffice", "gnumeric")

# held: the functions it reads that the library does not calculate, so that it keeps its saved result.
Cell = collections.namedtuple("Cell", "file sheet_no sheet ref row col formula saved ours held functions")


def unescaped(field):
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            out.append({"t": "\t", "n": "\n", "r": "\r"}.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


def decoded(field):
    """A result as the test writes it: ("n", float), ("s", text), ("b", bool), ("e", name) or ("empty",)."""
    if field == "empty":
        return ("empty",)
    kind, text = field[:1], unescaped(field[2:])
    if kind == "n":
        return ("n", float(text))
    if kind == "b":
        return ("b", text == "TRUE")
    return (kind, text)


def row_col(ref):
    letters = ref.rstrip("0123456789")
    col = 0
    for ch in letters:
        col = col * 26 + ord(ch) - ord("A") + 1
    return int(ref[len(letters):]) - 1, col - 1


def read_cells(path):
    cells = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 9:
                sys.exit("%s: not a line of the cells list: %r" % (path, line))
            row, col = row_col(parts[3])
            cells.append(Cell(unescaped(parts[0]), int(parts[1]), unescaped(parts[2]), parts[3], row, col,
                              unescaped(parts[4]), decoded(parts[5]), decoded(parts[6]),
                              [f for f in parts[7].split(",") if f], [f for f in parts[8].split(",") if f]))
    return cells


def same(saved, got, logical_as_number=False):
    if logical_as_number:
        saved = ("n", 1.0 if saved[1] else 0.0) if saved[0] == "b" else saved
        got = ("n", 1.0 if got[1] else 0.0) if got[0] == "b" else got
    if saved[0] == "n" and got[0] == "n":
        x, y = saved[1], got[1]
        return x == y or abs(x - y) <= 1e-9 * max(abs(x), abs(y)) or (abs(x) < 1e-12 and abs(y) < 1e-12)
    empty = (("empty",), ("s", ""))
    if saved in empty and got in empty:
        return True
    return saved == got


def shown(v):
    if v[0] == "n":
        return repr(v[1])
    if v[0] == "s":
        return json.dumps(v[1], ensure_ascii=False)
    if v[0] == "b":
        return "TRUE" if v[1] else "FALSE"
    if v[0] == "empty":
        return "(empty)"
    return v[1] if v[0] == "e" else "(%s)" % v[1]


# LibreOffice: a child process per workbook, so that an office that hangs is ended with its workbook only.

def libreoffice_child():
    """Reads {"path", "cells": [[sheet name, row, col], ...]} from stdin, prints the results as JSON."""
    from libreoffice_uno import prop, with_libreoffice
    request = json.load(sys.stdin)
    reply = {}

    def job(uno, desktop):
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(request["path"]), "_blank", 0,
                                           (prop("Hidden", True),))
        if doc is None:
            reply["error"] = "not loaded"
            return
        try:
            doc.calculateAll()
            reply["results"] = libreoffice_results(doc, request["cells"])
        finally:
            doc.close(True)

    with_libreoffice(job)
    print(json.dumps(reply))


def libreoffice_results(doc, wanted):
    results = [None] * len(wanted)
    by_sheet = collections.defaultdict(list)
    for i, (name, row, col) in enumerate(wanted):
        by_sheet[name].append((row, col, i))
    for name, cells in by_sheet.items():
        if not doc.Sheets.hasByName(name):
            for _, _, i in cells:
                results[i] = ["x", "no such sheet"]
            continue
        sheet = doc.Sheets.getByName(name)
        cells.sort()
        # Blocks of up to 256 rows read as one range, unless its cells are few in it.
        start = 0
        while start < len(cells):
            end = start
            while end < len(cells) and cells[end][0] - cells[start][0] < 256:
                end += 1
            block = cells[start:end]
            top, bottom = block[0][0], block[-1][0]
            left, right = min(c for _, c, _ in block), max(c for _, c, _ in block)
            if (bottom - top + 1) * (right - left + 1) <= 64 * len(block):
                data = sheet.getCellRangeByPosition(left, top, right, bottom).getDataArray()
                for row, col, i in block:
                    results[i] = libreoffice_value(sheet, row, col, data[row - top][col - left])
            else:
                for row, col, i in block:
                    data = sheet.getCellRangeByPosition(col, row, col, row).getDataArray()
                    results[i] = libreoffice_value(sheet, row, col, data[0][0])
            start = end
    return results


def libreoffice_value(sheet, row, col, raw):
    # The data array gives a formula's number or unformatted text, and nothing for an error.
    if isinstance(raw, float):
        return ["n", raw]
    if isinstance(raw, str):
        return ["s", raw]
    cell = sheet.getCellByPosition(col, row)
    if cell.getError():
        return ["e", cell.getString()]
    return ["x", "no result"]


def run_libreoffice(path, cells, timeout):
    request = json.dumps({"path": path, "cells": [[c.sheet, c.row, c.col] for c in cells]})
    # The child and the office it starts share a process group of their own, ended as one on a time-out.
    child = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--libreoffice-child"],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, start_new_session=True)
    try:
        out, err = child.communicate(request, timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(child.pid, signal.SIGKILL)
        child.communicate()
        return "timed out after %d s" % timeout
    lines = [line for line in out.splitlines() if line.startswith("{")]
    if child.returncode != 0 or not lines:
        return "failed: " + (err.strip().splitlines() or ["exit %d" % child.returncode])[-1]
    reply = json.loads(lines[-1])
    if "error" in reply:
        return reply["error"]
    return [("n", v[1]) if v[0] == "n" else tuple(v) for v in reply["results"]]


# gnumeric: ssconvert --recalc to an xlsx package, read back here part by part.

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "p": "http://schemas.openxmlformats.org/package/2006/relationships"}


def package_sheets(package):
    """{sheet name: part name} of an xlsx package."""
    book = ET.fromstring(package.read("xl/workbook.xml"))
    rels = ET.fromstring(package.read("xl/_rels/workbook.xml.rels"))
    targets = {r.get("Id"): r.get("Target") for r in rels.findall("p:Relationship", NS)}
    sheets = {}
    for s in book.findall("m:sheets/m:sheet", NS):
        target = targets.get(s.get("{%s}id" % NS["r"]), "")
        sheets[s.get("name")] = target.lstrip("/") if target.startswith("/") else "xl/" + target
    return sheets


def shared_strings(package):
    if "xl/sharedStrings.xml" not in package.namelist():
        return []
    root = ET.fromstring(package.read("xl/sharedStrings.xml"))
    return ["".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])) for si in root.findall("m:si", NS)]


def package_value(c, strings):
    kind = c.get("t", "n")
    v = c.find("m:v", NS)
    text = v.text if v is not None and v.text is not None else None
    if kind == "inlineStr":
        return ("s", "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"])))
    if kind == "str":
        return ("s", text or "")
    if text is None:
        return ("empty",)
    if kind == "s":
        return ("s", strings[int(text)])
    if kind == "b":
        return ("b", text.strip() == "1")
    if kind == "e":
        return ("e", text)
    return ("n", float(text))


def run_gnumeric(path, cells, timeout):
    with tempfile.TemporaryDirectory() as work:
        target = os.path.join(work, "recalculated.xlsx")
        child = subprocess.Popen(["ssconvert", "--recalc", path, target], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, text=True, start_new_session=True)
        try:
            _, err = child.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.communicate()
            return "timed out after %d s" % timeout
        if child.returncode != 0 or not os.path.exists(target):
            return "failed: " + (err.strip().splitlines() or ["exit %d" % child.returncode])[-1]
        with zipfile.ZipFile(target) as package:
            sheets = package_sheets(package)
            strings = shared_strings(package)
            wanted = collections.defaultdict(dict)
            for i, c in enumerate(cells):
                wanted[c.sheet][c.ref] = i
            results = [("x", "no such cell")] * len(cells)
            for name, refs in wanted.items():
                if name not in sheets or sheets[name] not in package.namelist():
                    for i in refs.values():
                        results[i] = ("x", "no such sheet")
                    continue
                with package.open(sheets[name]) as part:
                    for _, element in ET.iterparse(part):
                        if element.tag == "{%s}c" % NS["m"]:
                            i = refs.get(element.get("r"))
                            if i is not None:
                                results[i] = package_value(element, strings)
                            element.clear()
            return results


# The self-test: a package whose formulas carry results that are not theirs (kept from before an edit),
# read through both peers, must give the recalculated results, unformatted.

STALE_SHEETS = (
    ("S", '<c r="A1"><v>2</v></c>'
          '<c r="B1"><f>A1*3</f><v>99</v></c>'
          '<c r="C1" s="1" t="str"><f>"x"&amp;A1</f><v>stale</v></c>'
          '<c r="D1" t="b"><f>A1&gt;1</f><v>0</v></c>'
          '<c r="E1" t="e"><f>1/0</f><v>#N/A</v></c>'
          '<c r="F1"><f>A1/3</f><v>0</v></c>'
          '<c r="G1" t="str"><f>""&amp;""</f><v>old</v></c>'),
    ("Two 2", '<c r="A1"><f>S!A1+1</f><v>0</v></c>'),
)
STALE_RESULTS = (("S", "B1", ("n", 6.0)), ("S", "C1", ("s", "x2")), ("S", "D1", ("b", True)),
                 ("S", "E1", ("e", "#DIV/0!")), ("S", "F1", ("n", 2.0 / 3.0)), ("S", "G1", ("s", "")),
                 ("Two 2", "A1", ("n", 3.0)))


def stale_package(path):
    main = NS["m"]
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = {
        "[Content_Types].xml":
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.styles+xml"/>' +
            "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.'
                    'openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
                    for i in range(len(STALE_SHEETS))) + "</Types>",
        "_rels/.rels":
            '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/>'
            "</Relationships>" % (NS["p"], rel),
        "xl/workbook.xml":
            '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets><calcPr calcId="191029"/></workbook>' % (
                main, rel, "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i + 1, i + 1)
                                   for i, (name, _) in enumerate(STALE_SHEETS))),
        "xl/_rels/workbook.xml.rels":
            '<Relationships xmlns="%s">%s<Relationship Id="rIdS" Type="%s/styles" Target="styles.xml"/>'
            "</Relationships>" % (NS["p"], "".join(
                '<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, rel, i + 1)
                for i in range(len(STALE_SHEETS))), rel),
        # Format 1 shows a text with a prefix, which the results read must not carry.
        "xl/styles.xml":
            '<styleSheet xmlns="%s"><numFmts count="1"><numFmt numFmtId="164" formatCode="&quot;pre &quot;@"/>'
            '</numFmts><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill '
            'patternType="gray125"/></fill></fills><borders count="1"><border/></borders>'
            '<cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs count="2"><xf/>'
            '<xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>' % main,
    }
    for i, (_, cells) in enumerate(STALE_SHEETS):
        parts["xl/worksheets/sheet%d.xml" % (i + 1)] = (
            '<worksheet xmlns="%s"><sheetData><row r="1">%s</row></sheetData></worksheet>' % (main, cells))
    with zipfile.ZipFile(path, "w") as package:
        for name, text in parts.items():
            package.writestr(name, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + text)


def self_test():
    faults = []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "stale.xlsx")
        stale_package(path)
        sheets = [name for name, _ in STALE_SHEETS]
        cells = [Cell(path, sheets.index(sheet) + 1, sheet, ref, *row_col(ref), "", want, want, [], [])
                 for sheet, ref, want in STALE_RESULTS]
        for peer, runner in (("LibreOffice", run_libreoffice), ("gnumeric", run_gnumeric)):
            results = runner(path, cells, 600)
            if isinstance(results, str):
                faults.append("%s: %s" % (peer, results))
                continue
            for c, v in zip(cells, results):
                if not same(c.saved, v, logical_as_number=peer == "LibreOffice"):
                    faults.append("%s: %s!%s gave %s, not %s" % (peer, c.sheet, c.ref, shown(v), shown(c.saved)))
    print("\n".join(faults) if faults else "both peers recalculated every cell")
    return 1 if faults else 0


# The run.

def cells_from_test(binary):
    handle, path = tempfile.mkstemp(suffix=".tsv")
    os.close(handle)
    env = dict(os.environ, MARKVANE_CORPUS_RECALC_CELLS=path)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
    env.setdefault("LSAN_OPTIONS", "suppressions=" + os.path.join(ROOT, "tests", "support", "lsan.supp"))

    def big_stack():  # as the suite runs it (ulimit -s 65536)
        hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
        resource.setrlimit(resource.RLIMIT_STACK, (64 << 20 if hard == resource.RLIM_INFINITY else min(64 << 20, hard),
                                                   hard))

    done = subprocess.run([binary, "--gtest_filter=" + TEST], env=env, preexec_fn=big_stack,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in done.stdout.splitlines():
        if line.startswith(("workbooks the program saved:", "differences:")):
            print("test: " + line)
    if done.returncode != 0:
        print("test: failed (exit %d); its list of cells is used as written" % done.returncode)
    return path


def main():
    parser = argparse.ArgumentParser()
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--tests", help="the test binary, run to list the cells")
    source.add_argument("--cells", help="a list of cells the test wrote")
    source.add_argument("--self-test", action="store_true",
                        help="checks that both peers recalculate a workbook whose results are stale")
    source.add_argument("--libreoffice-child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--jobs", type=int, default=4, help="peer processes at once")
    parser.add_argument("--timeout", type=int, default=900, help="seconds a peer may take on one workbook")
    parser.add_argument("--details", help="writes every cell with the saved result and each one's")
    args = parser.parse_args()
    if args.libreoffice_child:
        sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
        return libreoffice_child()
    if args.self_test:
        return self_test()
    if args.cells:
        cells = read_cells(args.cells)
    else:
        listed = cells_from_test(args.tests)
        try:
            cells = read_cells(listed)
        finally:
            os.remove(listed)
    by_file = collections.defaultdict(list)
    for c in cells:
        by_file[c.file].append(c)
    got = {peer: {} for peer in PEERS}  # peer -> {(file, index in by_file[file]): value}
    failures = []
    runners = {"LibreOffice": run_libreoffice, "gnumeric": run_gnumeric}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        # The large workbooks first, so that they do not finish last.
        order = sorted(by_file, key=lambda f: -os.path.getsize(os.path.join(CORPUS, f)))
        futures = {pool.submit(runners[peer], os.path.join(CORPUS, f), by_file[f], args.timeout): (peer, f)
                   for f in order for peer in PEERS}
        for future in concurrent.futures.as_completed(futures):
            peer, f = futures[future]
            results = future.result()
            if isinstance(results, str):
                results = [("x", "could not recalculate it: " + results)] * len(by_file[f])
            missing = collections.Counter(v[1] for v in results if v[0] == "x")
            for reason, n in sorted(missing.items()):
                failures.append("%s found no result for %d cells of %s: %s" % (peer, n, f, reason))
            for i, value in enumerate(results):
                got[peer][(f, i)] = value
    report(cells, by_file, got, failures, args.details)


def report(cells, by_file, got, failures, details):
    rows = []  # (cell, ours equal, {peer: (value, equal)})
    for f in sorted(by_file):
        for i, c in enumerate(by_file[f]):
            peers = {}
            for peer in PEERS:
                v = got[peer][(f, i)]
                peers[peer] = (v, same(c.saved, v, logical_as_number=peer == "LibreOffice"))
            rows.append((c, same(c.saved, c.ours), peers))
    held = sum(1 for c, _, _ in rows if c.held)
    print("cells compared: %d in %d workbooks, of which %d call a function the library does not calculate "
          "and keep their saved result" % (len(rows), len(by_file), held))
    print("%-12s %8s %9s %19s" % ("", "equal", "", "without those"))
    differences = {}
    for who in ("ours",) + PEERS:
        equal = [r for r in rows if (r[1] if who == "ours" else r[2][who][1])]
        calculated = [r for r in equal if not r[0].held]
        print("%-12s %8d %8.3f%% %10d %7.3f%%" % (
            who, len(equal), 100.0 * len(equal) / max(1, len(rows)), len(calculated),
            100.0 * len(calculated) / max(1, len(rows) - held)))
        counts = collections.Counter()
        for c, ours, peers in rows:
            if not (ours if who == "ours" else peers[who][1]):
                counts.update(c.functions or ["(no function)"])
        differences[who] = counts
    for line in failures:
        print(line)
    print("\ndifferences by function (a cell counts under each function it reads):")
    print("  %-24s %6s %12s %9s" % ("function", "ours", "LibreOffice", "gnumeric"))
    functions = set().union(*differences.values())
    for f in sorted(functions, key=lambda f: (-sum(d[f] for d in differences.values()), f)):
        print("  %-24s %6d %12d %9d" % (f, differences["ours"][f], differences["LibreOffice"][f],
                                         differences["gnumeric"][f]))
    print("\nthe cells that keep their saved result, by the function not calculated, and those a peer computes:")
    print("  %-24s %6s %12s %9s" % ("function", "cells", "LibreOffice", "gnumeric"))
    kept = collections.defaultdict(lambda: [0, 0, 0])
    for c, _, peers in rows:
        for f in c.held:
            kept[f][0] += 1
            kept[f][1] += peers["LibreOffice"][1]
            kept[f][2] += peers["gnumeric"][1]
    for f, (n, lo, gn) in sorted(kept.items(), key=lambda item: (-item[1][0], item[0])):
        print("  %-24s %6d %12d %9d" % (f, n, lo, gn))
    print("\ncells where a peer gives the saved result and we do not:")
    ahead = [(c, peers) for c, ours, peers in rows if not ours and any(equal for _, equal in peers.values())]
    for c, peers in ahead:
        print("  %s|%s!%s %s saved %s ours %s LibreOffice %s gnumeric %s" % (
            c.file, c.sheet, c.ref, c.formula, shown(c.saved), shown(c.ours), shown(peers["LibreOffice"][0]),
            shown(peers["gnumeric"][0])))
    if not ahead:
        print("  none")
    if details:
        with open(details, "w", encoding="utf-8") as out:
            out.write("\t".join(("file", "sheet", "cell", "formula", "saved", "ours") + PEERS) + "\n")
            for c, _, peers in rows:
                fields = [c.file, c.sheet, c.ref, c.formula, shown(c.saved), shown(c.ours)]
                fields += [shown(peers[p][0]) for p in PEERS]
                out.write("\t".join(f.translate({9: " ", 10: " ", 13: " "}) for f in fields) + "\n")


if __name__ == "__main__":
    sys.exit(main())
