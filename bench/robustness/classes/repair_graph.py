"""Input class "repair-graph": the repair graph "data/G_2/G_1.txt" that the two repair solvers of a
two-tier run read (n10). Its line-end forms and layout, every header field and every record number
set to extreme values, records out of range, missing or repeated, the header of the other form,
random truncations, byte flips, NUL bytes and deleted, duplicated or swapped lines.

The reader accepts the file or rejects it with one line naming it; either way the run goes on and
ends normally. The check holds the solvers to their records: after a rejected file neither solver
writes one; after an accepted file each appends exactly one data record, completed by the run's
"Time:" line, and its flow file holds only well-formed path lines."""
import os
import re

import fuzzlib

GRAPH = "data/G_2/G_1.txt"
HEADER_FIELDS = ["Layer", "GroupId", "EdgeNum", "FtsvNum", "StsvNum"]

DATA = re.compile(rb"Layer:-?\d+, GroupId:\d+, FtsvNum:\d+, StvsNum:\d+, EdgeNum:\d+, Degree:(-?\d+), "
                  rb"Time:\d+\.\d+\n")
FLOW = {"ILP_Flow.txt": re.compile(rb"FtsvId:\d+, SplitStsvId:\d+, EdgeId:\d+"),
        "Heu_Flow.txt": re.compile(rb"FtsvId:\d+,SplitStsvId:\d+,EdgeId:\d+")}


def set_field(data, name, value):
    """The value after "name:" (the first one: the header, or the first record) replaced."""
    return re.sub(rb"(" + name.encode() + rb":)\s*-?\d+", lambda m: m.group(1) + value, data, count=1)


def set_record_field(data, record, name, value):
    """The value after "name:" in edge record number `record` (0-based) replaced."""
    lines = fuzzlib.lines_of(data)
    k = 1 + record
    if k < len(lines):
        lines[k] = set_field(lines[k], name, value)
    return b"".join(lines)


def cases(ctx):
    base = ctx.repair_graph
    header, _, body = base.partition(b"\n")
    records = fuzzlib.lines_of(body)
    F = int(re.search(rb"FtsvNum:(\d+)", header).group(1))
    S = int(re.search(rb"StsvNum:(\d+)", header).group(1))

    forms = {name: form(base) for name, form in fuzzlib.LINE_END_FORMS.items()}
    forms.update({
        "trailing-blanks": base.replace(b"\n", b"  \n"),
        "blank-lines-between": base.replace(b"\n", b"\n\n"),
        "blank-line-first": b"\n" + base,
        "blank-first": b" " + base,
        "empty": b"",
        "header-only": header + b"\n",
        "header-of-flow-form": header + b", Flow:1\n" + body,
        "records-reversed": header + b"\n" + b"".join(reversed(records)),
        "every-record-twice": header.replace(b"EdgeNum:%d" % len(records), b"EdgeNum:%d" % (2 * len(records)))
        + b"\n" + body + body,
        "more-records-than-counted": base + records[0],
        "self-edges-only": b"Layer:1, GroupId:0, EdgeNum:2, FtsvNum:2, StsvNum:1\n"
        b"EdgeId:0, Source:0, End:0\nEdgeId:1, Source:1, End:1\n",
        "no-spares": b"Layer:1, GroupId:0, EdgeNum:1, FtsvNum:2, StsvNum:0\nEdgeId:0, Source:0, End:1\n",
        "group-at-the-limit": set_field(base, "GroupId", b"1000000"),
        "nul-in-header": base.replace(b"FtsvNum", b"Ftsv\0Num"),
        "binary": bytes(ctx.rng("repair-graph/binary").randrange(256) for _ in range(4096)),
        "over-1-mib": base + b" " * (1 << 20),
        "long-line-5000": header + b"\n" + b"x" * 5000 + b"\n" + body,
    })
    for name, data in forms.items():
        yield fuzzlib.Case("repair-graph", "form-" + name, graph_files(ctx, data), names=(GRAPH,))

    for field in HEADER_FIELDS:
        for v in fuzzlib.EXTREME_NUMBERS:
            yield fuzzlib.Case("repair-graph", "header-%s=%s" % (field, v.decode()),
                               graph_files(ctx, set_field(base, field, v)), names=(GRAPH,))
    # Record indexes just outside and at the ends of their ranges, first and last record.
    for record in (0, len(records) - 1):
        for field, values in (("Source", [-1, 0, F - 1, F, F + S]), ("End", [-1, 0, F + S - 1, F + S]),
                              ("EdgeId", [-1, 2147483647])):
            for v in values:
                data = set_record_field(base, record, field, b"%d" % v)
                yield fuzzlib.Case("repair-graph", "record-%d-%s=%d" % (record, field, v), graph_files(ctx, data),
                                   names=(GRAPH,))
    for k in range(60):
        rng = ctx.rng("repair-graph/random/%d" % k)
        m = rng.choice(sorted(fuzzlib.RANDOM_MUTATIONS))
        yield fuzzlib.Case("repair-graph", "random-%d-%s" % (k, m),
                           graph_files(ctx, fuzzlib.RANDOM_MUTATIONS[m](base, rng)), names=(GRAPH,))


def graph_files(ctx, data):
    files = ctx.base_files("n10")
    files[GRAPH] = data
    return files


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def check(case, run_dir):
    out = read(os.path.join(run_dir, "..", "stdout"))
    rejected = (GRAPH + ": line").encode() in out or b"Cannot open the repair graph" in out
    ilp_refused = b"ILP: the repair graph needs" in out
    problems = []
    for name, solver_skipped in (("ILP_data.txt", ilp_refused), ("Heu_data.txt", False)):
        text = read(os.path.join(run_dir, "data", name))
        if rejected or solver_skipped:
            if text:
                problems.append("data/%s holds a record although the solver did not run on the graph" % name)
            continue
        if DATA.sub(b"", text) != b"":
            problems.append("data/%s is not a sequence of complete records: %r" % (name, text[:120]))
        elif len(DATA.findall(text)) != 1:
            problems.append("data/%s holds %d records, not one" % (name, len(DATA.findall(text))))
    for name, line in FLOW.items():
        for row in read(os.path.join(run_dir, "data", name)).split(b"\n"):
            if row and not line.fullmatch(row):
                problems.append("data/%s holds the line %r" % (name, row[:80]))
                break
    return problems
