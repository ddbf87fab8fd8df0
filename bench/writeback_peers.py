#!/usr/bin/python3
"""The workbench's main job done by this library and by the programs a user
would otherwise pick, on the same input, side by side:

  open a 100,000-row x 10-column xlsx, insert a column before D over the used
  rows, write one text per row into it, save the copy as xlsx.

Each job runs as its own process; the table gives its wall time, the CPU
time of all its threads, its peak resident memory (for LibreOffice, the
office process's own) and the minor page faults, and each wall time as a
multiple of the floor's: writeback_floor_bench, which inflates
every member, scans it once and deflates it again with zlib on one thread.
Our program also runs on two cores (taskset), and the sizes of the copies
are compared with the floor's (zlib at the package writer's level). The
load average is printed before and after, as other work on the machine
skews every figure: on a loaded machine a process gets less than a core,
and the CPU column shows the work done apart from the waiting. With
--repeat N every program runs N times in turn and the table gives medians.
Our program also runs with glibc's heap on transparent huge pages
(GLIBC_TUNABLES=glibc.malloc.hugetlb=1), which shows what the page faults
of first-touched memory cost it.

With --xls the input is the 65,000 x 10 .xls of make_big_xls.py (made by
LibreOffice), every copy is an .xls, openpyxl sits out (it reads no .xls)
and the floor reads the file, walks its record headers and writes its bytes.

Usage (from the repository root, after building the Release bench tree as
the README says):
  bench/writeback_peers.py [--input IN.xlsx | --rows 10000,100000,400000 | --xls]
                           [--bench-dir build/bench/bench]
                           [--skip openpyxl,libreoffice,two-cores,huge-pages] [--repeat N]
"""
import argparse
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

OPENPYXL_JOB = r"""
import sys, openpyxl
src, dst = sys.argv[1], sys.argv[2]
wb = openpyxl.load_workbook(src)
ws = wb.worksheets[0]
rows = ws.max_row
ws.insert_cols(4)
for r in range(1, rows + 1):
    ws.cell(row=r, column=4, value="Score %d: reviewed" % (r % 11))
wb.save(dst)
"""

LIBREOFFICE_JOB = r"""
import sys, time, uno
from com.sun.star.beans import PropertyValue
RIGHT = uno.Enum("com.sun.star.sheet.CellInsertMode", "RIGHT")

def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p

src, dst, pipe = sys.argv[1], sys.argv[2], sys.argv[3]
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
for _ in range(600):
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        break
    except Exception:
        time.sleep(0.1)
else:
    sys.exit("LibreOffice did not answer")
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0, (prop("Hidden", True),))
sheet = doc.Sheets.getByIndex(0)
cursor = sheet.createCursor()
cursor.gotoEndOfUsedArea(False)
rows = cursor.RangeAddress.EndRow + 1
column = sheet.getCellRangeByName("D1:D%d" % rows)
sheet.insertCells(column.RangeAddress, RIGHT)
column = sheet.getCellRangeByName("D1:D%d" % rows)
column.setDataArray(tuple(("Score %d: reviewed" % (r % 11),) for r in range(1, rows + 1)))
doc.storeToURL(uno.systemPathToFileUrl(dst),
               (prop("FilterName", "MS Excel 97" if dst.endswith(".xls") else "Calc MS Excel 2007 XML"),))
doc.close(True)
"""


def run_child(cmd, env=None):
    """Runs cmd; returns (wall seconds, CPU seconds, peak MiB, minor faults, stdout)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        proc = subprocess.Popen(cmd, stdout=out, stderr=err, env=env)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.monotonic() - start
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        text, problem = out.read().decode(), err.read().decode()
    if proc.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (cmd[0], proc.returncode, problem.strip()[-500:]))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, usage.ru_minflt, text


def cpu_and_faults(pid):
    """User and system seconds and minor faults of a running process."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks, int(fields[7])
    except (OSError, ValueError, IndexError):
        return 0.0, 0


def vm_hwm_mib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return float("nan")


def run_libreoffice(src, dst, work):
    soffice = shutil.which("soffice")
    if not soffice:
        raise RuntimeError("soffice is not installed (scripts/install-deps.sh installs it)")
    pipe = "markvane_bench_%d" % os.getpid()
    profile = os.path.join(work, "lo_profile")
    start = time.monotonic()
    office = subprocess.Popen([soffice, "--headless", "--invisible", "--norestore", "--nologo",
                               "-env:UserInstallation=" + uno_url(profile),
                               "--accept=pipe,name=%s;urp;" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        job = subprocess.run(["/usr/bin/python3", "-c", LIBREOFFICE_JOB, src, dst, pipe],
                             capture_output=True, text=True)
        wall = time.monotonic() - start
        pids = office_pids(office.pid)
        peak = max(vm_hwm_mib(p) for p in pids)
        counts = [cpu_and_faults(p) for p in pids]
        if job.returncode != 0:
            raise RuntimeError("LibreOffice job failed: " + job.stderr.strip()[-500:])
        return wall, sum(c for c, _ in counts), peak, sum(f for _, f in counts)
    finally:
        office.terminate()
        try:
            office.wait(timeout=30)
        except subprocess.TimeoutExpired:
            office.kill()


def descendant_pids(root):
    """The processes under root, children and theirs, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def office_pids(root):
    """The office launcher and the processes under it."""
    return [root] + descendant_pids(root)


def uno_url(path):
    return "file://" + os.path.abspath(path)


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def one_size(args, skip, work, src, label):
    """Runs every program on src (args.repeat times, in turn); prints and
    returns the table's rows, medians of the runs."""
    ours = os.path.join(args.bench_dir, "writeback_bench")
    floor = os.path.join(args.bench_dir, "writeback_floor_bench")
    ext = ".xls" if src.endswith(".xls") else ".xlsx"
    out_ours = os.path.join(work, "ours" + ext)
    out_floor = os.path.join(work, "floor" + ext)
    out_openpyxl = os.path.join(work, "openpyxl.xlsx")
    out_office = os.path.join(work, "libreoffice" + ext)
    jobs = [("floor (1 thread)", out_floor, lambda: run_child([floor, src, out_floor])),
            ("this program", out_ours, lambda: run_child([ours, src, out_ours]))]
    # The first two of the cores this script may use: a script pinned to some
    # cores keeps its children on them.
    cores = sorted(os.sched_getaffinity(0))
    if "two-cores" not in skip and shutil.which("taskset") and len(cores) >= 2:
        pair = "%d,%d" % (cores[0], cores[1])
        jobs.append(("this program, 2 cores", out_ours,
                     lambda: run_child(["taskset", "-c", pair, ours, src, out_ours])))
    if "huge-pages" not in skip:
        huge = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.hugetlb=1")
        jobs.append(("this program, huge pages", out_ours, lambda: run_child([ours, src, out_ours], huge)))
    if "openpyxl" not in skip and ext == ".xlsx":
        jobs.append(("openpyxl", out_openpyxl,
                     lambda: run_child(["/usr/bin/python3", "-c", OPENPYXL_JOB, src, out_openpyxl])))
    if "libreoffice" not in skip:
        jobs.append(("LibreOffice headless", out_office,
                     lambda: run_libreoffice(src, out_office, work) + ("",)))
    runs = {name: [] for name, _, _ in jobs}
    ours_out = ""
    for _ in range(args.repeat):
        for name, path, run in jobs:
            if os.path.exists(path):
                os.remove(path)
            wall, cpu, peak, faults, out = run()
            runs[name].append((wall, cpu, peak, faults))
            if name == "this program":
                ours_out = out
    # The copies of the last round stay for the size comparison; the two-core
    # run wrote ours again, the same bytes.
    print(ours_out.strip())
    rows = int(re.search(r"rows (\d+)", ours_out).group(1))
    results = [(name,) + tuple(statistics.median(r[k] for r in runs[name]) for k in range(4))
               for name, _, _ in jobs]

    floor_wall = results[0][1]
    ours_wall = results[1][1]
    print()
    print("%s: %d rows, %s, load average %s" % (
        label, rows, "median of %d runs" % args.repeat if args.repeat > 1 else "one run", load_average()))
    print("%-26s %8s %8s %9s %9s %8s %8s" % ("program", "wall s", "CPU s", "peak MiB", "faults", "x floor", "x ours"))
    for name, wall, cpu, peak, faults in results:
        print("%-26s %8.2f %8.2f %9.1f %9d %8.2f %8.2f" % (name, wall, cpu, peak, faults, wall / floor_wall,
                                                           wall / ours_wall))
    cells = rows * 11
    print("stored cells %d: %.0f bytes per cell at the peak" % (cells, results[1][3] * 1048576.0 / cells))
    print("copy %d bytes, floor's %d bytes (%+.1f %%)" % (
        os.path.getsize(out_ours), os.path.getsize(out_floor),
        100.0 * (os.path.getsize(out_ours) / os.path.getsize(out_floor) - 1)))
    return results


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--input")
    ap.add_argument("--rows", default="100000", help="comma-separated row counts of made inputs")
    ap.add_argument("--bench-dir", default="build/bench/bench")
    ap.add_argument("--skip", default="")
    ap.add_argument("--xls", action="store_true", help="the 65,000 x 10 .xls of make_big_xls.py")
    ap.add_argument("--repeat", type=int, default=1, help="runs of every program, in turn; medians")
    args = ap.parse_args()
    skip = set(filter(None, args.skip.split(",")))

    print("load average %s, %d cores" % (load_average(), os.cpu_count()))
    work = tempfile.mkdtemp(prefix="markvane_writeback_")
    try:
        if args.input:
            one_size(args, skip, work, args.input, os.path.basename(args.input))
        elif args.xls:
            src = os.path.join(work, "big.xls")
            subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_big_xls.py"), src], check=True)
            one_size(args, skip, work, src, "made .xls input")
        else:
            for rows in [int(r) for r in args.rows.split(",")]:
                src = os.path.join(work, "big_%d.xlsx" % rows)
                subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_big_sheet.py"), src, str(rows)],
                               check=True)
                one_size(args, skip, work, src, "made input")
                print()
        print("load average %s" % load_average())
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
