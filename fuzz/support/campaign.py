#!/usr/bin/env python3
"""Runs libFuzzer targets of a fuzz build one after another on one core.

Each target runs until its time or its number of runs is spent (30 minutes
or 10^7 runs unless told), seeded from fuzz/corpus/<target> and from the
workbooks of tests/corpus up to a size, with a 10 s timeout per input and a
2560 MB memory limit. An input that fails (crash, timeout, leak, out of
memory) is saved under <out>/findings/<target>/ and the target starts again
on what is left of its budget, up to --max-findings times. New inputs the
fuzzer keeps go to <out>/corpus/<target>/, so a second campaign goes on from
there.

Every run is written to <out>/logs/<target>-<n>.log; one line a target goes
to <out>/campaign.log: runs, seconds, runs a second, new inputs kept and
findings. A campaign of one core, in the background:

  setsid nohup python3 fuzz/support/campaign.py --core 0 --out build/campaign/core0 \\
      --until 2026-12-15T02:25 chart_part xls_open ... >/dev/null 2>&1 &

A target whose cost grows with its input explores more with small inputs:
--seed-max-bytes 16384 --max-len 16384 (text_import runs 7 inputs a second on
128 KB seeds).

Every fuzzer's random seed is logged (libFuzzer's "Seed:" line and the
summary), and --seed fixes it for a run to be repeated.
"""
import argparse
import datetime as dt
import os
import re
import resource
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def utc_now():
    return dt.datetime.now(dt.timezone.utc)


def parse_until(text):
    if not text:
        return None
    stamp = dt.datetime.fromisoformat(text.rstrip("Z"))
    if stamp.tzinfo is None:
        stamp = stamp.replace(tzinfo=dt.timezone.utc)
    return stamp


def test_seeds(out, max_bytes):
    """A folder of links to the workbooks of tests/corpus no larger than max_bytes."""
    folder = os.path.join(out, "seeds-tests-corpus")
    os.makedirs(folder, exist_ok=True)
    corpus = os.path.join(ROOT, "tests", "corpus")
    for base, _, files in os.walk(corpus):
        for name in sorted(files):
            path = os.path.join(base, name)
            if name.endswith(".md") or os.path.getsize(path) > max_bytes:
                continue
            link = os.path.join(folder, os.path.relpath(path, corpus).replace(os.sep, "_"))
            if not os.path.lexists(link):
                os.symlink(path, link)
    return folder


# Sanitizer settings of one target. The picture decoder plays metafiles in a
# child process whose address space real builds cap at 1 GiB beyond its start
# (an allocation past it fails at once and the picture keeps its bytes); a
# sanitized build cannot cap it (the shadow memory), so the sanitizer's own
# allocation cap stands in for it here, else the fuzzer's malloc limit reports
# the child's failed allocations as findings.
TARGET_ENV = {
    "picture_decode": {"ASAN_OPTIONS": "max_allocation_size_mb=1024:allocator_may_return_null=1"},
}


def stat(text, name):
    found = re.findall(r"^stat::%s:\s*(\d+)" % name, text, re.M)
    return int(found[-1]) if found else 0


def run_target(args, target, out, seeds_folder, log):
    binary = os.path.join(args.build, "fuzz", target + "_fuzz")
    if not os.path.exists(binary):
        log("%-26s not built (%s)" % (target, binary))
        return
    work = os.path.join(out, "corpus", target)
    findings = os.path.join(out, "findings", target)
    os.makedirs(work, exist_ok=True)
    os.makedirs(findings, exist_ok=True)
    seed_dirs = [d for d in (os.path.join(ROOT, "fuzz", "corpus", target), seeds_folder) if os.path.isdir(d)]

    runs_left, found, total_runs, total_seconds, new_units, attempt = args.runs, [], 0, 0.0, 0, 0
    started = time.monotonic()
    while runs_left > 0 and len(found) < args.max_findings:
        seconds_left = args.seconds - (time.monotonic() - started)
        if args.until is not None:
            seconds_left = min(seconds_left, (args.until - utc_now()).total_seconds())
        if seconds_left < 5:
            break
        attempt += 1
        before = set(os.listdir(findings))
        command = ["taskset", "-c", str(args.core), binary,
                   "-timeout=%d" % args.timeout, "-rss_limit_mb=%d" % args.rss_limit_mb,
                   "-max_total_time=%d" % int(seconds_left), "-runs=%d" % runs_left,
                   "-print_final_stats=1", "-artifact_prefix=%s/" % findings]
        if args.seed is not None:
            command.append("-seed=%d" % args.seed)
        if args.max_len is not None:
            command.append("-max_len=%d" % args.max_len)
        command += [work] + seed_dirs
        log_path = os.path.join(out, "logs", "%s-%d.log" % (target, attempt))
        with open(log_path, "w") as f:
            f.write(" ".join(command) + "\n")
            f.flush()
            t0 = time.monotonic()
            env = dict(os.environ)
            for key, value in TARGET_ENV.get(target, {}).items():
                env[key] = (env[key] + ":" + value) if env.get(key) else value
            code = subprocess.call(command, stdout=f, stderr=subprocess.STDOUT, cwd=ROOT, env=env,
                                   preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_STACK,
                                                                         (64 << 20, 64 << 20)))
            elapsed = time.monotonic() - t0
        with open(log_path, errors="replace") as f:
            text = f.read()
        runs = stat(text, "number_of_executed_units")
        seed = re.search(r"Seed: (\d+)", text)
        total_runs += runs
        total_seconds += elapsed
        new_units += stat(text, "new_units_added")
        runs_left -= max(runs, 1)
        fresh = sorted(set(os.listdir(findings)) - before)
        found += fresh
        log("%-26s run %d: exit %d, %d runs in %.0f s, seed %s%s" % (
            target, attempt, code, runs, elapsed, seed.group(1) if seed else "?",
            (", found " + " ".join(fresh)) if fresh else ""))
        if code == 0 or not fresh:
            # Done, or stopped for a reason of its own (the log says which).
            break
    rate = total_runs / total_seconds if total_seconds else 0
    log("SUMMARY %-26s runs %d  seconds %.0f  exec/s %.0f  new %d  findings %d%s" % (
        target, total_runs, total_seconds, rate, new_units, len(found),
        (" (" + " ".join(found) + ")") if found else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("targets", nargs="+", help="target names (fuzz/<name>_fuzz.cpp), run in this order")
    parser.add_argument("--core", type=int, required=True, help="the one core the fuzzers run on")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "fuzz"), help="the fuzz build folder")
    parser.add_argument("--out", required=True, help="folder of logs, corpora and findings")
    parser.add_argument("--seconds", type=int, default=1800, help="time of each target")
    parser.add_argument("--runs", type=int, default=10_000_000, help="runs of each target")
    parser.add_argument("--until", type=parse_until, help="UTC time the campaign stops (ISO 8601)")
    parser.add_argument("--timeout", type=int, default=10, help="seconds one input may take")
    parser.add_argument("--rss-limit-mb", type=int, default=2560)
    parser.add_argument("--seed-max-bytes", type=int, default=128 * 1024,
                        help="largest workbook of tests/corpus taken as a seed")
    parser.add_argument("--max-findings", type=int, default=4,
                        help="findings after which a target gives up the rest of its budget")
    parser.add_argument("--seed", type=int, help="libFuzzer's random seed (logged when not given)")
    parser.add_argument("--max-len", type=int,
                        help="longest input the fuzzer makes; a target whose time grows with its input "
                             "(text_import reads whole workbooks as text) explores more with a small one")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    out = os.path.abspath(args.out)
    os.makedirs(os.path.join(out, "logs"), exist_ok=True)
    os.environ.update({"TZ": "UTC", "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "offscreen",
                       "LSAN_OPTIONS": "suppressions=" + os.path.join(ROOT, "tests", "support", "lsan.supp")})
    campaign_log = open(os.path.join(out, "campaign.log"), "a", buffering=1)

    def log(line):
        campaign_log.write("%s %s\n" % (utc_now().strftime("%Y-%m-%dT%H:%M:%SZ"), line))

    head = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True)
    log("campaign on core %d, tree %s, targets: %s" % (args.core, head.stdout.strip(), " ".join(args.targets)))
    seeds_folder = test_seeds(out, args.seed_max_bytes)
    for target in args.targets:
        if args.until is not None and utc_now() >= args.until:
            log("stopped at %s before %s" % (args.until.isoformat(), target))
            break
        run_target(args, target, out, seeds_folder, log)
    log("campaign done")


if __name__ == "__main__":
    sys.exit(main())
