#!/usr/bin/env python3
"""Floorplan quality and run time of `floorplanner` on the GSRC circuits.

Every run happens in a fresh temporary directory with the circuit copied in under the base name
"n100", a "fl.prm" (the chosen parameter file with the tier count appended), and a fixed
FLOORPLANNER_SEED. The figures are recomputed from the run's files (fpcheck.py): the outline of
every tier, the dead space against the total block area, the half-perimeter wire length (block
pins at block centres, pads at their fraction of the floorplan), the inter-tier vias, whether the
floorplan fits the fixed outline, and the legality of the floorplan (no overlap, every block its
size, the result table's row for the floorplan of cell.dat, written before the white-space pass,
reporting the recomputed outline, wire length and vias, and the row after the pass keeping that
outline). The user CPU time is that of the whole program run. One table with medians and ranges
goes to standard output (Markdown).

  bench/quality/run_quality.py [--bin build/floorplanner] [--prm examples/fl.prm.fast]
                               [--circuits n100,n200] [--tiers 1,2,4] [--seeds 1,2,3,4,5]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fpcheck  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DATA = os.path.join(ROOT, "tests", "data", "gsrc")


def prm_value(text, key, default):
    """Last integer value of a keyword in a parameter file (comments and "end" respected)."""
    value = default
    words = []
    for line in text.splitlines():
        s = line.strip()
        if s.startswith("*"):
            continue
        words += s.split("*")[0].split()
    for k in range(0, len(words) - 1, 2):
        if words[k] == "end":
            break
        if words[k] == key:
            value = int(words[k + 1])
    return value


def run_one(binary, prm_text, circuit, tiers, seed, keep=None):
    d = tempfile.mkdtemp(prefix="fpq.")
    try:
        for ext in (".blocks", ".pl", ".nets"):
            shutil.copy(os.path.join(DATA, circuit + ext), os.path.join(d, "n100" + ext))
        os.mkdir(os.path.join(d, "n100-fp"))
        os.mkdir(os.path.join(d, "data"))
        body = re.sub(r"(?m)^\s*end\b.*$", "", prm_text)
        with open(os.path.join(d, "fl.prm"), "w") as f:
            f.write(body + "\nlayers %d\nend\n" % tiers)
        env = dict(os.environ, FLOORPLANNER_SEED=str(seed))
        wall = time.time()
        with open(os.path.join(d, "stdout.txt"), "wb") as log:
            p = subprocess.Popen([binary], cwd=d, env=env, stdout=log, stderr=subprocess.STDOUT)
            _, status, usage = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
        wall = time.time() - wall
        cpu = usage.ru_utime
        with open(os.path.join(d, "stdout.txt"), "rb") as log:
            out = log.read().decode("utf-8", "replace")
        if p.returncode != 0 or not out.endswith(" *** normally terminated.\n"):
            return {"failed": "exit %d: %s" % (p.returncode, out[-300:])}
        ar = prm_value(prm_text, "aspect_ratio", 100) / 100.0
        spare = prm_value(prm_text, "sparearea", 20)
        r = fpcheck.analyse(d, tiers, ar, spare)
        r["errors"] += fpcheck.table_errors(r, fpcheck.reported_rows(d, ar))
        r["cpu"] = cpu
        r["wall"] = wall
        if keep:
            shutil.copytree(d, keep, dirs_exist_ok=True)
        return r
    finally:
        shutil.rmtree(d, ignore_errors=True)


def med_range(values, fmt):
    if not values:
        return "-"
    return (fmt % statistics.median(values)) + " (" + (fmt % min(values)) + "-" + (fmt % max(values)) + ")"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "floorplanner"))
    ap.add_argument("--prm", default=os.path.join(ROOT, "examples", "fl.prm.fast"))
    ap.add_argument("--circuits", default="n100,n200,n300,ami33,ami49")
    ap.add_argument("--tiers", default="1,2,4")
    ap.add_argument("--seeds", default="1,2,3,4,5")
    ap.add_argument("--jobs", type=int, default=1, help="runs at a time (CPU times stay per run)")
    ap.add_argument("--set", action="append", default=[], metavar="KEY=VALUE",
                    help="override one fl.prm keyword (repeatable)")
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)
    args.prm = os.path.abspath(args.prm)

    with open(args.prm) as f:
        prm_text = f.read()
    extra = "".join("\n%s %s" % tuple(kv.split("=", 1)) for kv in args.set)
    prm_text = re.sub(r"(?m)^\s*end\b.*$", "", prm_text) + extra + "\nend\n"
    seeds = [int(s) for s in args.seeds.split(",")]

    print("Binary: `%s`; parameters: `%s`%s; seeds %s." % (
        os.path.relpath(args.bin, ROOT), os.path.relpath(args.prm, ROOT),
        (" with " + ", ".join("`%s`" % s for s in args.set)) if args.set else "", ",".join(map(str, seeds))))
    print()
    print("| circuit | tiers | outline W x H | dead space % | HPWL | inter-tier vias | fits | legal | CPU s |")
    print("|---|---|---|---|---|---|---|---|---|")
    for circuit in args.circuits.split(","):
        for tiers in [int(t) for t in args.tiers.split(",")]:
            with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
                res = list(pool.map(lambda s: run_one(args.bin, prm_text, circuit, tiers, s), seeds))
            bad = [r["failed"] for r in res if "failed" in r]
            ok = [r for r in res if "failed" not in r]
            if bad:
                print("| %s | %d | failed: %s |" % (circuit, tiers, bad[0].replace("\n", " ")[:120]), file=sys.stderr)
            outline = "%s x %s" % (med_range([r["W"] for r in ok], "%.0f"), med_range([r["H"] for r in ok], "%.0f"))
            print("| %s | %d | %s | %s | %s | %s | %d/%d | %d/%d | %s |" % (
                circuit, tiers, outline,
                med_range([100 * r["dead_space"] for r in ok], "%.1f"),
                med_range([r["hpwl"] for r in ok], "%.0f"),
                med_range([r["vias"] for r in ok], "%d") if tiers > 1 else "-",
                sum(1 for r in ok if r["fits"]), len(res),
                sum(1 for r in ok if not r["errors"]), len(res),
                med_range([r["cpu"] for r in ok], "%.2f")))
            for r in ok:
                for e in r["errors"][:3]:
                    print("  %s %d tiers: %s" % (circuit, tiers, e), file=sys.stderr)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
