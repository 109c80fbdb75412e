"""Input class "run": what the run takes besides files. Command-line arguments (one of them
selects nothing, two or more the LEF/DEF input), FLOORPLANNER_SEED values, and standard output
on a full device or closed, standard input or error closed.

Standard output on a full device also meets inputs that the run cannot read whole: a repair graph
that its reader rejects (with a result file lost as well), a .pl or .nets missing on one and on two
tiers, and a LEF or a DEF cut part-way (the project's LEF/DEF fixtures, and gcd and wb_dma_top of
../shared/data/lefdef when present), some ending at the run's end and some at a stop that follows.
The lines naming those inputs then reach standard error (the harness's rule of incomplete inputs);
the lost result's line follows them there."""
import os
import re
import runpy

import fuzzlib

HERE = os.path.dirname(os.path.abspath(__file__))
LEFDEF = runpy.run_path(os.path.join(HERE, "lefdef.py"))
GRAPH = "data/G_2/G_1.txt"
LOST = "via_rt.txt"
# Cuts of a LEF or DEF, as fractions of the file, that its reader stops at part-way.
CUTS = (0.5, 0.9)
# A cut of the real library at which the run stops later for want of via positions (status 255).
FIXED_CUTS = {("wb_dma_top", "lef"): 12551}


def rejected_graph(ctx):
    """The example's graph with its first record's Source beyond the TSVs (line 2)."""
    lines = fuzzlib.lines_of(ctx.repair_graph)
    lines[1] = b"EdgeId:0, Source:6, End:1\n"
    return b"".join(lines)


def stdout_full_cases(ctx):
    files = ctx.base_files("n10")
    files[GRAPH] = rejected_graph(ctx)
    yield fuzzlib.Case("run", "stdout-full/graph-rejected", files, stdout="full", names=(GRAPH,), incomplete=(GRAPH,))
    files = dict(files)
    files[LOST] = fuzzlib.Link("/dev/full")
    yield fuzzlib.Case("run", "stdout-full/graph-rejected+%s-lost" % LOST, files, stdout="full", names=(GRAPH, LOST),
                       incomplete=(GRAPH,))
    for path in ("n100.pl", "n100.nets"):
        for tiers in (1, 2):
            files = ctx.base_files("n10", ctx.prm_with(b"layers %d" % tiers))
            files[path] = fuzzlib.MISSING
            yield fuzzlib.Case("run", "stdout-full/%s-missing/layers=%d" % (path, tiers), files, stdout="full",
                               names=(path,), incomplete=(path,))
    for name, lef, lef_data, def_, def_data, prm in LEFDEF["designs"](ctx, note=False):
        for kind, path, data in (("lef", lef, lef_data), ("def", def_, def_data)):
            cuts = [int(len(data) * f) for f in CUTS]
            if (name, kind) in FIXED_CUTS:
                cuts.append(FIXED_CUTS[(name, kind)])
            for cut in cuts:
                files = LEFDEF["run_files"](ctx, prm, {lef: lef_data, def_: def_data})
                files[path] = data[:cut]
                yield fuzzlib.Case("run", "stdout-full/%s/%s-cut-%d" % (name, kind, cut), files, args=[lef, def_],
                                   stdout="full", names=(path,), incomplete=(path,))


def cases(ctx):
    for args in (["x"], ["n100"], ["lib.lef", "design.def"], ["a", "b", "c"], [""]):
        yield fuzzlib.Case("run", "args-%d-%s" % (len(args), "-".join(args) or "empty"), ctx.base_files("n10"),
                           args=args)
    for seed in ("", "-1", "abc", "2147483647", "2147483648", "99999999999999999999", " 5", "5 ", "0x10", None):
        yield fuzzlib.Case("run", "seed-%s" % ("unset" if seed is None else repr(seed)), ctx.base_files("n10"),
                           env={"FLOORPLANNER_SEED": seed})
    for tiers in (1, 2):
        files = ctx.base_files("n10", ctx.prm_with(b"layers %d" % tiers))
        yield fuzzlib.Case("run", "stdout-full/layers=%d" % tiers, files, stdout="full")
        yield fuzzlib.Case("run", "stdout-closed/layers=%d" % tiers, files, stdout="closed")
        yield fuzzlib.Case("run", "stdin-closed/layers=%d" % tiers, files, close_fds=(0,))
        yield fuzzlib.Case("run", "stderr-closed/layers=%d" % tiers, files, close_fds=(2,))
    yield from stdout_full_cases(ctx)


def check_error(case, run_dir):
    """A result file lost while standard output is: standard error ends with the line naming it."""
    if not case.label.endswith("-lost"):
        return []
    last = fuzzlib.last_line(run_dir, "stderr")
    if re.match(r"Error: the run could not write .*\b%s\b" % re.escape(LOST), last):
        return []
    return ["%s lost with standard output, and standard error ends %r" % (LOST, last[:120])]
