#!/usr/bin/env python3
"""Fuzz harness of the floorplanner: runs the program on mutated inputs and judges every run.

Each case is a run directory built by an input class (a module of classes/, one per kind of input;
README.md lists them). Every case runs in a fresh temporary directory with a fixed FLOORPLANNER_SEED
and a time limit, and its outcome is one of:

  normal         status 0 and output that passes the legality check: the last line is
                 " *** normally terminated.", cell.dat holds every block on a tier 0..8 without an
                 overlap within a tier (bench/quality/fpcheck.py), no output holds NaN, an
                 infinity or a wrapped (hugely negative) coordinate, and no output was put on a
                 full device
  clean error    a non-zero status whose last line names the file (or keyword) at fault
  unclear error  a non-zero status whose last line names none of them
  bad error      a non-zero status that breaks a rule of failed runs: after an input read in part
                 (a LEF/DEF reader's "Reader returns bad status."), rejected by its reader (the
                 repair graph) or not read (a bookshelf .pl or .nets that cannot be opened; or an
                 input the case lists as incomplete), the status is not 1 or the closing lines do
                 not name each such input (only the lost files' line may follow them; with
                 standard output on a full device, on standard error); or a class's check of
                 failed runs fails
  long as asked  beyond the time limit, for an input that asks for a long run (a huge
                 "iterations")
  bad status 0   status 0 with output that fails the legality check, or after such an input
  hang           beyond the time limit otherwise
  crash          ended by a signal
  sanitizer      an AddressSanitizer or UndefinedBehaviorSanitizer report
  memory         more resident memory than the limit (--memory-limit): the run is stopped there

It prints a table of counts per input class and outcome, then the reproducer of every case that is
neither normal nor a clean error. The exit status is 1 when any case is a bad status 0, a bad error,
a hang, a crash, a sanitizer report or beyond the memory limit.

  bench/robustness/fuzz.py                  # full run on build/floorplanner
  bench/robustness/fuzz.py --sanitize       # builds build-sanitize (-DFP_SANITIZE=ON) and runs on it
  bench/robustness/fuzz.py --smoke          # a few hundred cases (what CI runs)
  bench/robustness/fuzz.py --only 'prm:' --keep /tmp/cases   # some cases, run directories kept
"""
import argparse
import collections
import concurrent.futures
import glob
import os
import re
import runpy
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import types

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "bench", "quality"))
import fpcheck  # noqa: E402
import fuzzlib  # noqa: E402

OUTCOMES = ["normal", "clean error", "unclear error", "long as asked", "bad status 0", "bad error", "hang", "crash",
            "sanitizer", "memory"]
FAILING = {"bad status 0", "bad error", "hang", "crash", "sanitizer", "memory"}
CIRCUITS = ["n10", "n30", "ami33", "ami49"]
# A short two-tier annealing: four temperatures of 0.3n - 1 moves.
BASE_PRM = (b"* fuzz base run\naspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 2\n"
            b"start_tempe 1000\nend_tempe 100\ncooling_ratio 50\niterations 30\nidle_g 20\nend\n")
# Words that name an input or output of the run in an error message.
RUN_NAMES = ("n100.blocks", "n100.pl", "n100.nets", "fl.prm", "n100-fp", "FLOORPLANNER_SEED",
             "standard output", "layer_partition.txt", "n100_", "n100.hg", "celpos")
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|UndefinedBehaviorSanitizer|"
                       r"AddressSanitizer:DEADLYSIGNAL")
NOT_A_NUMBER = re.compile(r"(?<![A-Za-z0-9_])[-+]?(nan|inf)(?![A-Za-z0-9_])", re.I)
INTEGER = re.compile(r"-?\d+")
# The lines that end a run after inputs read in part, rejected or not read (one per input), and
# the lost files' line, which may follow them.
INCOMPLETE_INPUT = re.compile(r"Error: (.+?) (was read only up to line \d+, where its reader stopped; |"
                              r"was rejected at line \d+; |could not be read; )")
LOST_FILES = "Error: the run could not write "
# Where standard output could not be written, standard error says so before those lines.
STDOUT_LOST = "floorplanner: cannot write standard output: "
# Reader messages on standard output of an input that the run goes on without, in part or whole:
# a repair graph rejected ("data/G_2/G_1.txt: line 2: Source 6 outside 0..5"), a bookshelf .pl or
# .nets that cannot be opened. Group 1 is the file.
GRAPH_REJECTED = re.compile(r"^(data/G_[12]/G_-?\d+\.txt): line \d+: ", re.M)
NOTED_ON_STDOUT = [GRAPH_REJECTED, re.compile(r"^Cannot open \.pl file (.+) for read!$", re.M),
                   re.compile(r"^Cannot open \.nets file (.+)$", re.M)]
# A LEF or DEF reader that stopped part-way, on standard error: the line naming the file and where
# it stopped, then "Reader returns bad status.".
READER_STOPPED = "Reader returns bad status."
READER_ERROR = re.compile(r"^ERROR \((?:LEF|DEF)\): (.+?):\d+: ")
PRM_ECHO = re.compile(r"^( \S+ \?)?\( ")


# The class checks of a case: of runs that ended with status 0, and of runs that did not.
Checks = collections.namedtuple("Checks", "normal error")


def load_classes():
    """Every module of classes/, in name order: each gives cases(ctx), and may give check() (runs
    with status 0) and check_error() (runs with another status)."""
    modules = []
    for path in sorted(glob.glob(os.path.join(HERE, "classes", "*.py"))):
        modules.append(types.SimpleNamespace(**runpy.run_path(path)))
    return modules


def load_circuits():
    data = os.path.join(ROOT, "tests", "data", "gsrc")
    circuits = {}
    for c in CIRCUITS:
        circuits[c] = {}
        for ext in (".blocks", ".pl", ".nets"):
            with open(os.path.join(data, c + ext), "rb") as f:
                circuits[c][ext] = f.read()
    return circuits


def materialise(run_dir, files):
    """Writes the files of a case into run_dir (parents first)."""
    for path in sorted(files, key=lambda p: (p.count("/"), p)):
        v = files[path]
        full = os.path.join(run_dir, path)
        if v is fuzzlib.MISSING:
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if v is fuzzlib.DIRECTORY:
            os.makedirs(full, exist_ok=True)
        elif isinstance(v, fuzzlib.Link):
            os.symlink(v.target, full)
        else:
            with open(full, "wb") as f:
                f.write(v)


# Read-only paths stop no root process, so a case with read-only paths runs as this user when the
# harness runs as root (its run directory handed over to it first).
UNPRIVILEGED = 65534
SETPRIV = shutil.which("setpriv")


def readonly_supported():
    """Whether the read-only cases can run here: as a user other than root, or as root through
    setpriv as UNPRIVILEGED."""
    return os.geteuid() != 0 or SETPRIV is not None


def as_user(case):
    """The command prefix that runs a case (none unless it has read-only paths and we are root)."""
    if case.readonly and os.geteuid() == 0:
        return [SETPRIV, "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED, "--clear-groups"]
    return []


def make_readonly(work, run_dir, case):
    """Hands the case's directory to the user it runs as, and takes write permission from its
    read-only paths (directories keep search permission)."""
    if not case.readonly:
        return
    if os.geteuid() == 0:
        for dirpath, dirs, names in os.walk(work):
            for n in [dirpath] + [os.path.join(dirpath, x) for x in dirs + names]:
                os.lchown(n, UNPRIVILEGED, UNPRIVILEGED)
    for path in case.readonly:
        full = os.path.normpath(os.path.join(run_dir, path))
        os.chmod(full, 0o555 if os.path.isdir(full) else 0o444)


def restore_writable(run_dir, case):
    for path in case.readonly:
        full = os.path.normpath(os.path.join(run_dir, path))
        if os.path.exists(full) and not os.path.islink(full):
            os.chmod(full, 0o755 if os.path.isdir(full) else 0o644)


def command(binary, case):
    """The shell command that runs the case in its run directory (standard output to "stdout")."""
    redirect = {"file": ">../stdout", "full": ">/dev/full", "closed": ">&-"}[case.stdout]
    closes = "".join(" %d<&-" % fd if fd == 0 else " %d>&-" % fd for fd in case.close_fds)
    args = "".join(" " + shlex.quote(a) for a in case.args)
    return "exec %s%s %s 2>../stderr%s" % (shlex.quote(binary), args, redirect, closes)


def read_text(path, limit=1 << 24):
    try:
        with open(path, "rb") as f:
            return f.read(limit).decode("latin-1")
    except OSError:
        return ""


def noted_inputs(case, out, err):
    """The inputs that the run could not read whole: those the case says so of, and those its
    readers report (on standard output, which a case may lose, or standard error). Returns their
    names and whether a reader stopped without naming its file."""
    names = list(case.incomplete)
    for pattern in NOTED_ON_STDOUT:
        names += pattern.findall(out)
    unnamed = False
    lines = err.split("\n")
    for k, line in enumerate(lines):
        if line == READER_STOPPED:
            m = READER_ERROR.match(lines[k - 1]) if k > 0 else None
            if m:
                names.append(m.group(1))
            else:
                unnamed = True
    return list(dict.fromkeys(names)), unnamed


def closing_problems(case, status, out, err):
    """Problems of a failed run after inputs it could not read whole: it must end with status 1 and
    a closing block with a line naming each of them (only the lost files' line may follow), on
    standard output, or when standard output is lost (on a full device) on standard error below
    the line that says so."""
    names, unnamed = noted_inputs(case, out, err)
    if not names and not unnamed or case.stdout not in ("file", "full"):
        return []
    what = "an input read in part, rejected or not read%s" % (" (%s)" % ", ".join(names) if names else "")
    problems = []
    if status != 1:
        problems.append("status %d after %s" % (status, what))
    lines = (out if case.stdout == "file" else err).rstrip("\n").split("\n")
    last = lines[-1]
    if len(lines) > 1 and lines[-1].startswith(LOST_FILES):
        lines.pop()
    block = []
    while lines and INCOMPLETE_INPUT.match(lines[-1]):
        block.append(INCOMPLETE_INPUT.match(lines.pop()).group(1))
    unnamed_in_block = not block or any(n not in block for n in names)
    if case.stdout == "file":
        if unnamed_in_block:
            problems.append("%s, and the last line is %r" % (what, last[:120]))
    elif unnamed_in_block or not (lines and lines[-1].startswith(STDOUT_LOST)):
        problems.append("standard output lost after %s, and standard error ends %r" % (what, last[:120]))
    return problems


def legality(case, run_dir, out, err, checks):
    """Problems of a run that ended with status 0; empty when the output is legal."""
    problems = []
    names, unnamed = noted_inputs(case, out, err)
    if names or unnamed:
        problems.append("status 0 after an input read in part, rejected or not read%s"
                        % (" (%s)" % ", ".join(names) if names else ""))
    for path, entry in case.files.items():
        if entry == fuzzlib.Link("/dev/full"):
            problems.append("%s is on a full device" % path)
    for path in case.readonly:
        problems.append("%s is read-only" % ("the working directory" if path == "." else path))
    lines = out.rstrip("\n").split("\n")
    if case.stdout == "file" and lines[-1] != " *** normally terminated.":
        problems.append("last line %r" % lines[-1][:80])
    m = re.search(r"^ Cell = (\d+), ExtCells = \d+, Nets = \d+$", out, re.M)
    cells = os.path.join(run_dir, "n100-fp", "cell.dat")
    try:
        if not os.path.isfile(cells):  # never read a device the case put there
            raise ValueError("not a regular file")
        boxes = fpcheck.read_cells(cells)
        if m and len(boxes) != int(m.group(1)):
            problems.append("cell.dat holds %d blocks, the run %s" % (len(boxes), m.group(1)))
        for k, b in enumerate(boxes, start=1):
            if not 0 <= b[4] < 9:
                problems.append("block %d on tier %d" % (k, b[4]))
            if b[0] < 0 or b[1] < 0:
                problems.append("block %d below the origin" % k)
        problems += fpcheck.overlap_errors({k: b for k, b in enumerate(boxes, start=1)})[:3]
    except (OSError, ValueError) as e:
        problems.append("cell.dat: %s" % e)
    if m is not None:
        report = out[m.end():]
        if NOT_A_NUMBER.search(report):
            problems.append("standard output holds %r" % NOT_A_NUMBER.search(report).group(0))
    for path in written_files(case, run_dir):
        text = read_text(path)
        rel = os.path.relpath(path, run_dir)
        bad = NOT_A_NUMBER.search(text)
        if bad:
            problems.append("%s holds %r" % (rel, bad.group(0)))
        # Block corners (pads and nets of the pictures may lie anywhere the input puts them).
        if rel.endswith(("cell.dat", ".plt")):
            low = min((int(x) for x in INTEGER.findall(text)), default=0)
            if low < -10:
                problems.append("%s holds the wrapped number %d" % (rel, low))
    for check in checks.normal:
        problems += check(case, run_dir) or []
    return problems


def error_problems(case, status, out, err, run_dir, checks):
    """Problems of a run that ended with a non-zero status: inputs read in part, rejected or not
    read that its closing lines do not name, and the class's checks of failed runs."""
    problems = closing_problems(case, status, out, err)
    for check in checks.error:
        problems += check(case, run_dir) or []
    return problems


def written_files(case, run_dir):
    """Regular files of the run directory that the program wrote (not inputs of the case)."""
    found = []
    for dirpath, _, names in os.walk(run_dir):
        for n in names:
            p = os.path.join(dirpath, n)
            rel = os.path.relpath(p, run_dir)
            if rel in case.files or os.path.islink(p) or not os.path.isfile(p):
                continue
            found.append(p)
    return sorted(found)


def names_fault(case, said):
    """Whether the messages name what is wrong: the last line names an input or output of the run,
    or some line names what the case changed (its names), as when a missing file is reported
    where it is opened and the run stops later for want of its content."""
    last = said[-1] if said else ""
    files = tuple(case.files) + tuple(a for a in case.args if a)  # inputs named on the command line too
    if any(w in last for w in RUN_NAMES + files + tuple(case.names)):
        return True
    # The echo of "fl.prm" names every keyword it read; it reports nothing.
    return any(w in line for w in case.names for line in said if not PRM_ECHO.match(line))


def classify(case, status, timed_out, out, err, run_dir, checks, peak_mb=0, limit_mb=0):
    text = out + "\n" + err
    hit = SANITIZER.search(text)
    if hit:
        at = text.find(hit.group(0))
        return "sanitizer", text[at:at + 200].split("\n")[0]
    if limit_mb and peak_mb > limit_mb:
        return "memory", "%d MB resident, more than %d MB" % (peak_mb, limit_mb)
    if timed_out:
        return ("long as asked" if case.long_ok else "hang"), "no end within the time limit"
    if status < 0:
        return "crash", "signal %d" % -status
    if status == 0:
        problems = legality(case, run_dir, out, err, checks)
        return ("bad status 0", "; ".join(problems[:3])) if problems else ("normal", "")
    problems = error_problems(case, status, out, err, run_dir, checks)
    if problems:
        return "bad error", "status %d: %s" % (status, "; ".join(problems[:3]))
    said = [l for l in (out + "\n" + err).split("\n") if l.strip()]
    last = said[-1] if said else ""
    if names_fault(case, said):
        return "clean error", last
    return "unclear error", "status %d, last line %r" % (status, last[:120])


def peak_resident_mb(pid):
    """The most resident memory the program has held so far (0 once it is gone). Its rusage would
    count the harness's own pages from before the exec."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
    except (OSError, ValueError, IndexError):
        pass
    return 0


def wait_watched(proc, timeout, limit_mb):
    """Waits for the program (the shell execs it, so it is proc's process) to end, stopping it
    beyond the time or memory limit: (status, timed out, peak resident MB seen every 0.1 s). The
    status is negative for a signal, as Popen gives it."""
    deadline = time.monotonic() + timeout
    peak = 0
    while True:
        try:
            return proc.wait(timeout=0.1), False, peak
        except subprocess.TimeoutExpired:
            pass
        peak = max(peak, peak_resident_mb(proc.pid))
        over = bool(limit_mb) and peak > limit_mb
        timed_out = time.monotonic() > deadline
        if over or timed_out:
            try:
                os.killpg(proc.pid, 9)
            except ProcessLookupError:  # it ended meanwhile
                pass
            proc.wait()
            return proc.returncode, timed_out and not over, peak


def run_case(binary, case, timeout, run_seed, checks, limit_mb=0):
    work = tempfile.mkdtemp(prefix="fpfuzz.")
    try:
        run_dir = os.path.join(work, "run")
        os.mkdir(run_dir)
        materialise(run_dir, case.files)
        make_readonly(work, run_dir, case)
        env = dict(os.environ)
        env["FLOORPLANNER_SEED"] = str(run_seed)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")  # records live until exit by design
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        for k, v in case.env.items():
            if v is None:
                env.pop(k, None)
            else:
                env[k] = v
        start = time.monotonic()
        proc = subprocess.Popen(as_user(case) + ["/bin/sh", "-c", command(binary, case)], cwd=run_dir, env=env,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        status, timed_out, peak = wait_watched(proc, timeout, limit_mb)
        out = read_text(os.path.join(work, "stdout"))
        err = read_text(os.path.join(work, "stderr"))
        outcome, reason = classify(case, 0 if timed_out else status, timed_out, out, err, run_dir, checks, peak,
                                   limit_mb)
        return case, outcome, reason, time.monotonic() - start, peak
    finally:
        restore_writable(os.path.join(work, "run"), case)
        shutil.rmtree(work, ignore_errors=True)


def keep_case(keep, binary, case, run_seed):
    """The inputs of a case and run.sh, which runs it again, under keep/<case id>."""
    d = os.path.join(keep, re.sub(r"[^A-Za-z0-9_.-]+", "_", case.id))
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(os.path.join(d, "run"))
    materialise(os.path.join(d, "run"), case.files)
    env = "".join(" %s=%s" % (k, shlex.quote(v)) for k, v in case.env.items() if v is not None)
    unset = "".join(" -u %s" % k for k, v in case.env.items() if v is None)
    prepare = ""
    if case.readonly:  # the read-only paths, and the user the case runs as
        if os.geteuid() == 0:
            prepare += "chown -R %d:%d . .. && " % (UNPRIVILEGED, UNPRIVILEGED)
        prepare += "".join("chmod a-w %s && " % shlex.quote(p) for p in case.readonly)
    user = "".join(shlex.quote(w) + " " for w in as_user(case))
    with open(os.path.join(d, "run.sh"), "w") as f:
        # The sanitizer settings of run_case, unless the caller's environment gives its own.
        f.write("#!/bin/sh\n# %s\ncd \"$(dirname \"$0\")/run\" && %s%senv%s FLOORPLANNER_SEED=%d "
                "ASAN_OPTIONS=\"${ASAN_OPTIONS-detect_leaks=0}\" UBSAN_OPTIONS=\"${UBSAN_OPTIONS-print_stacktrace=1}\"%s "
                "sh -c %s\n" % (case.id, prepare, user, unset, run_seed, env, shlex.quote(command(binary, case))))
    os.chmod(os.path.join(d, "run.sh"), 0o755)


def smoke_subset(cases, per_class):
    """Up to per_class cases of every class, spread evenly over its cases."""
    by_class = collections.OrderedDict()
    for c in cases:
        by_class.setdefault(c.cls, []).append(c)
    chosen = []
    for group in by_class.values():
        if len(group) <= per_class:
            chosen += group
        else:
            chosen += [group[(k * len(group)) // per_class] for k in range(per_class)]
    return chosen


def build_sanitized(jobs):
    build = os.path.join(ROOT, "build-sanitize")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DFP_SANITIZE=ON", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "floorplanner", "-j%d" % jobs], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "floorplanner")


def table(results, order):
    counts = collections.OrderedDict((c, collections.Counter()) for c in order)
    for case, outcome, _, _, _ in results:
        counts[case.cls][outcome] += 1
    total = collections.Counter()
    rows = ["| input class | " + " | ".join(OUTCOMES) + " | cases |",
            "|---|" + "---:|" * (len(OUTCOMES) + 1)]
    for cls, cnt in counts.items():
        total.update(cnt)
        rows.append("| %s | %s | %d |" % (cls, " | ".join(str(cnt[o]) for o in OUTCOMES), sum(cnt.values())))
    rows.append("| all | %s | %d |" % (" | ".join(str(total[o]) for o in OUTCOMES), sum(total.values())))
    return "\n".join(rows), total


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", help="floorplanner to run (default build/floorplanner)")
    ap.add_argument("--sanitize", action="store_true", help="build build-sanitize with FP_SANITIZE=ON and run it")
    ap.add_argument("--smoke", action="store_true", help="a few hundred cases, spread over every class")
    ap.add_argument("--per-class", type=int, default=60, help="cases per class of the smoke run")
    ap.add_argument("--only", help="regular expression on case ids (class:label)")
    ap.add_argument("--list", action="store_true", help="print the case ids and stop")
    ap.add_argument("--keep", help="directory for the inputs and run.sh of every reported case")
    ap.add_argument("--seed", type=int, default=1, help="seed of the mutations")
    ap.add_argument("--run-seed", type=int, default=1, help="FLOORPLANNER_SEED of every run")
    ap.add_argument("--timeout", type=float, help="seconds per run (default 10, 60 with --sanitize)")
    ap.add_argument("--memory-limit", type=int, default=2048,
                    help="resident MB per run beyond which it is stopped and reported (0: none)")
    ap.add_argument("-j", "--jobs", type=int, default=min(6, os.cpu_count() or 1))
    a = ap.parse_args()

    binary = a.bin or os.path.join(ROOT, "build", "floorplanner")
    if a.sanitize and not a.bin:
        binary = build_sanitized(a.jobs)
    binary = os.path.abspath(binary)
    timeout = a.timeout or (60.0 if a.sanitize else 10.0)

    ctx = fuzzlib.Context(ROOT, a.seed, load_circuits(), BASE_PRM)
    modules = load_classes()
    cases, checks, order = [], {}, []
    for mod in modules:
        for case in mod.cases(ctx):
            cases.append(case)
            checks.setdefault(case.cls, Checks([], []))
            if hasattr(mod, "check") and mod.check not in checks[case.cls].normal:
                checks[case.cls].normal.append(mod.check)
            if hasattr(mod, "check_error") and mod.check_error not in checks[case.cls].error:
                checks[case.cls].error.append(mod.check_error)
            if case.cls not in order:
                order.append(case.cls)
    if not readonly_supported():
        skipped = [c for c in cases if c.readonly]
        cases = [c for c in cases if not c.readonly]
        if skipped:
            print("%d cases with read-only paths left out: running as root without setpriv, where nothing is "
                  "read-only" % len(skipped), file=sys.stderr)
    ids = [c.id for c in cases]
    dup = [i for i, k in collections.Counter(ids).items() if k > 1]
    if dup:
        sys.exit("duplicate case ids: %s" % ", ".join(dup[:5]))
    if a.smoke:
        cases = smoke_subset(cases, a.per_class)
    if a.only:
        cases = [c for c in cases if re.search(a.only, c.id)]
    if a.list:
        print("\n".join(c.id for c in cases))
        return 0
    if not os.access(binary, os.X_OK):
        sys.exit("no program at %s (build it first)" % binary)

    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        results = list(pool.map(lambda c: run_case(binary, c, timeout, a.run_seed, checks[c.cls], a.memory_limit),
                                cases))
    wall = time.monotonic() - start
    text, total = table(results, [c for c in order if any(r[0].cls == c for r in results)])
    print("Fuzz run of %s: %d cases, mutation seed %d, FLOORPLANNER_SEED %d, %.0f s and %s per run at most, %.1f s"
          % (os.path.relpath(binary, ROOT), len(results), a.seed, a.run_seed, timeout,
             "%d MB" % a.memory_limit if a.memory_limit else "any memory", wall))
    if results:
        top = max(results, key=lambda r: r[4])
        print("The largest run held %d MB (%s)." % (top[4], top[0].id))
    print()
    print(text)
    reported = [r for r in results if r[1] not in ("normal", "clean error")]
    if reported:
        print()
        print("Cases that are neither normal nor a clean error (rerun one: %s --bin %s --only '^ID$' --keep DIR):"
              % (os.path.relpath(__file__, ROOT), os.path.relpath(binary, ROOT)))
        for case, outcome, reason, _, _ in sorted(reported, key=lambda r: (OUTCOMES.index(r[1]), r[0].id)):
            print("- %s [%s] %s" % (case.id, outcome, reason))
            if a.keep:
                keep_case(a.keep, binary, case, a.run_seed)
        if a.keep:
            print("\nInputs and run.sh of each are in %s/<case id>." % a.keep)
    failing = sum(total[o] for o in FAILING)
    print()
    print("%d passed, %d failed" % (len(results) - failing, failing))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
