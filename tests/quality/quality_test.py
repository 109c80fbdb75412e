#!/usr/bin/env python3
"""The quality script's legality check (bench/quality).

fpcheck.table_errors is held to a table of result rows that agree or disagree with the figures
recomputed from cell.dat; run_quality.py runs the program on GSRC n100 with one and two tiers,
seeds 1-5, and every run must count as legal (the program's floorplans are, and its result table
describes the floorplan of cell.dat in its first row).

  quality_test.py FLOORPLANNER
"""
import os
import subprocess
import sys

sys.dont_write_bytecode = True
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "bench", "quality"))
import fpcheck  # noqa: E402


def table_cases():
    """Messages of table_errors against the expected message starts, one failure line per case."""
    row = {"W": 320.0, "H": 321.0, "hpwl": 153599.25, "vias": 272}
    recomputed = {"W": 320.0, "H": 321.0, "hpwl": 153599.2467, "vias": 272}
    cases = [
        ("rows agree", [row, row], []),
        ("the pass shrinks the outline and moves blocks", [row, dict(row, W=319.0, hpwl=150873.61)], []),
        ("first row's net length", [dict(row, hpwl=153699.25), row], ["reported "]),
        ("first row's via count", [dict(row, vias=273), row], ["reported "]),
        ("first row's height", [dict(row, H=322.0), dict(row, H=322.0)], ["reported "]),
        ("wider after the pass", [row, dict(row, W=322.0)], ["outline 322 x 321 after the white-space pass"]),
        ("one row", [row], ["result table holds 1 rows"]),
        ("no row", [], ["result table holds 0 rows"]),
    ]
    failures = []
    for what, rows, want in cases:
        got = fpcheck.table_errors(recomputed, rows)
        if len(got) != len(want) or any(not g.startswith(w) for g, w in zip(got, want)):
            failures.append("table_errors, %s: %s, expected messages starting %s" % (what, got, want))
    return failures


def real_runs(binary):
    """run_quality.py on n100 with one and two tiers: every row 5/5 legal, nothing on stderr."""
    p = subprocess.run([sys.executable, os.path.join(ROOT, "bench", "quality", "run_quality.py"), "--bin", binary,
                        "--circuits", "n100", "--tiers", "1,2", "--jobs", "5"],
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
    failures = []
    if p.returncode != 0 or p.stderr:
        failures.append("run_quality.py: status %d, stderr:\n%s" % (p.returncode, p.stderr))
    lines = p.stdout.splitlines()
    header = next((line for line in lines if line.startswith("| circuit |")), None)
    if header is None:
        return failures + ["run_quality.py printed no table header:\n%s" % p.stdout]
    # The columns by their header, so that a new column does not shift the check.
    column = {name.strip(): k for k, name in enumerate(header.split("|"))}
    if "legal" not in column or "tiers" not in column:
        return failures + ["run_quality.py's header has no legal or tiers column: %s" % header]
    rows = [line.split("|") for line in lines if line.startswith("| n100 |")]
    if len(rows) != 2:
        failures.append("run_quality.py printed %d rows for n100:\n%s" % (len(rows), p.stdout))
    for cells in rows:
        legal, tiers = cells[column["legal"]].strip(), cells[column["tiers"]].strip()
        if legal != "5/5":
            failures.append("n100 on %s tiers: legal %s" % (tiers, legal))
    return failures


def main():
    failures = table_cases() + real_runs(os.path.abspath(sys.argv[1]))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
