"""Input class "repair-graph": the repair graph "data/G_2/G_1.txt" that the two repair solvers of a
two-tier run read (n10). Its line-end forms and layout, every header field and every record number
set to extreme values, records out of range, missing or repeated, the header of the other form,
random truncations, byte flips, NUL bytes and deleted, duplicated or swapped lines.

The reader accepts the file or rejects it with one line naming it and the line; after a rejection
the run goes on without the solvers and ends with status 1 on a line naming the file and the line
(status 0 is bad). The checks hold the solvers to their records: after a rejected file neither
solver writes one; after an accepted file each appends exactly one data record, completed by the
run's "Time:" line, and its flow file holds only well-formed path lines.

Dense valid graphs (every FTSV linked to most other TSVs, small F and S so that the exact solver
proves its optimum within seconds; graphs without spares, up to the size guard's ends) feed the
semantic check of the records: every listed path is a path of the split graph from its FTSV to its
spare (the exact one from the FTSV's out-node, edge ids ascending; the heuristic's from its
in-node, listed from the spare back), the paths of one FTSV share no TSV but the FTSV itself, each
recorded Degree equals the one recomputed from the listed paths (the exact one counts the used
edges entering every node, the heuristic's the used shift edges entering an in-node), the exact
record lists a path from every FTSV to every spare, the heuristic routes as many paths from each
FTSV as a maximum flow allows, and the exact Degree is never above the heuristic's when the
heuristic routed every path."""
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
    for label, data in dense_graphs(ctx):
        yield fuzzlib.Case("repair-graph", "dense-" + label, graph_files(ctx, data), names=(GRAPH,))
    for k in range(60):
        rng = ctx.rng("repair-graph/random/%d" % k)
        m = rng.choice(sorted(fuzzlib.RANDOM_MUTATIONS))
        yield fuzzlib.Case("repair-graph", "random-%d-%s" % (k, m),
                           graph_files(ctx, fuzzlib.RANDOM_MUTATIONS[m](base, rng)), names=(GRAPH,))


# (F, S) of the dense graphs: the exact solver proves the optimum of each well within a second.
DENSE_SIZES = [(2, 1), (2, 3), (3, 1), (3, 2), (3, 3), (3, 4), (4, 1), (4, 2), (4, 3), (5, 1), (5, 2), (5, 3),
               (5, 4), (6, 2), (6, 3), (6, 4), (8, 2), (8, 4), (10, 3), (10, 4)]
DENSE_DENSITIES = [1.0, 0.8, 0.6]


def graph_text(F, S, edges, group=0):
    lines = [b"Layer:1, GroupId:%d, EdgeNum:%d, FtsvNum:%d, StsvNum:%d\n" % (group, len(edges), F, S)]
    lines += [b"EdgeId:%d, Source:%d, End:%d\n" % (k, i, j) for k, (i, j) in enumerate(edges)]
    return b"".join(lines)


def dense_graphs(ctx):
    """(label, graph) of valid dense repair graphs: each FTSV linked to each other TSV with the
    given density, in shuffled record order, once with every FTSV also linked to every spare (so
    that repair paths to all spares exist) and once without; and graphs without spares."""
    for F, S in DENSE_SIZES:
        for p in DENSE_DENSITIES:
            for rep, all_spares in ((0, True), (1, False)):
                rng = ctx.rng("repair-graph/dense/%d/%d/%g/%d" % (F, S, p, rep))
                edges = [(i, j) for i in range(F) for j in range(F + S)
                         if j != i and ((all_spares and j >= F) or rng.random() < p)]
                rng.shuffle(edges)
                yield "F%d-S%d-p%g%s" % (F, S, p, "-all-spares" if all_spares else ""), graph_text(F, S, edges)
    # Without spares nothing needs repairing: no model, no path. The largest ones are at the ends
    # of the reader's and the exact solver's size guards.
    for F, edges in ((1, []), (2, [(0, 1), (1, 0)]), (5, [(i, j) for i in range(5) for j in range(5) if i != j]),
                     (60, [(i, j) for i in range(60) for j in range(60) if i != j]),
                     (2000, [(0, 1)]), (3535, [(0, 1)])):
        yield "F%d-S0-E%d" % (F, len(edges)), graph_text(F, 0, edges)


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
    if (GRAPH + ": line").encode() in out:  # the harness counts the status 0 itself
        return check_error(case, run_dir)
    rejected = b"Cannot open the repair graph" in out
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
    if not problems and not rejected:
        problems += semantic_problems(case, run_dir, out, ilp_refused)
    return problems


def check_error(case, run_dir):
    """A run that failed after its reader rejected the graph holds no repair record."""
    if (GRAPH + ": line").encode() not in read(os.path.join(run_dir, "..", "stdout")):
        return []
    return ["data/%s holds a record although the solvers did not run on the graph" % name
            for name in ("ILP_data.txt", "Heu_data.txt", "ILP_Flow.txt", "Heu_Flow.txt")
            if read(os.path.join(run_dir, "data", name))]


# ---- The semantic check of the repair records ----

HEADER = re.compile(rb"Layer:(-?\d+), GroupId:(\d+), EdgeNum:(\d+), FtsvNum:(\d+), StsvNum:(\d+)")
RECORD = re.compile(rb"EdgeId:(-?\d+), Source:(\d+), End:(\d+)")
DATA_FIELDS = re.compile(rb"Layer:(-?\d+), GroupId:(\d+), FtsvNum:(\d+), StvsNum:(\d+), EdgeNum:(\d+), "
                         rb"Degree:(-?\d+), ")
PATH_LINE = re.compile(rb"FtsvId:(\d+), ?SplitStsvId:(\d+), ?EdgeId:(\d+)")


def plain_graph(data):
    """(layer, group, F, S, edge count, records) of a graph file in the plain form (LF or CRLF,
    trailing blanks, blank lines), or None when the file is in any other form: the check then
    leaves its records to the reader's verdict."""
    rows = [r.strip() for r in data.replace(b"\r", b"\n").split(b"\n")]
    rows = [r for r in rows if r]
    if not rows or not HEADER.fullmatch(rows[0]):
        return None
    layer, group, n, F, S = (int(x) for x in HEADER.fullmatch(rows[0]).groups())
    records = []
    for r in rows[1:]:
        m = RECORD.fullmatch(r)
        if not m:
            return None
        records.append((int(m.group(2)), int(m.group(3))))
    if len(records) != n or F < 1 or any(not (0 <= a < F and 0 <= b < F + S) for a, b in records):
        return None
    return layer, group, F, S, n, records


def split_graph(F, S, records):
    """The split graph's edges by id, (tail, head): the split edge of node v (id v) from in-node v
    to its out-node v+F+S, then one shift edge per distinct record from FTSV i's out-node to node j,
    ordered by (i, j)."""
    edges = [(v, v + F + S) for v in range(F + S)]
    edges += [(F + S + i, j) for i, j in sorted(set(records))]
    return edges


def read_paths(text):
    """The path lines of a flow file after its three line ends: [((ftsv, spare node), [edge ids])]
    in file order, one entry per run of lines of one pair; None when it is not in that form."""
    if not text.startswith(b"\n\n\n"):
        return None
    groups = []
    for row in text[3:].split(b"\n"):
        if not row:
            continue
        m = PATH_LINE.fullmatch(row)
        if not m:
            return None
        key = (int(m.group(1)), int(m.group(2)))
        if not groups or groups[-1][0] != key:
            groups.append((key, []))
        groups[-1][1].append(int(m.group(3)))
    return groups


def walk(edges, ids, start, target):
    """Problems of ids as one simple path from start to target, taken in the given order."""
    node, seen = start, {start}
    for g in ids:
        tail, head = edges[g]
        if tail != node:
            return "edge %d leaves node %d, the path is at node %d" % (g, tail, node)
        if head in seen:
            return "the path enters node %d twice" % head
        seen.add(head)
        node = head
    return None if node == target else "the path ends at node %d, not at %d" % (node, target)


def exact_order(edges, ids, start):
    """ids (a set of edges) in path order from start, as far as they chain."""
    by_tail = {}
    for g in ids:
        by_tail.setdefault(edges[g][0], []).append(g)
    order, node = [], start
    while len(by_tail.get(node, [])) == 1 and len(order) < len(ids):
        g = by_tail[node][0]
        order.append(g)
        node = edges[g][1]
    return order if len(order) == len(ids) else list(ids)


def max_paths(F, S, edges, i):
    """How many paths from FTSV i to distinct spares share no TSV but i: a maximum flow from in-node
    i to the spares' out-nodes with unit capacities (S on i's own split edge)."""
    n = 2 * F + 2 * S
    sink = n
    cap = {}
    adj = [[] for _ in range(n + 1)]

    def arc(a, b, c):
        if (a, b) not in cap:
            adj[a].append(b)
            adj[b].append(a)
            cap.setdefault((b, a), 0)
        cap[(a, b)] = cap.get((a, b), 0) + c

    for g, (a, b) in enumerate(edges):
        arc(a, b, S if g == i else 1)
    for k in range(S):
        arc(2 * F + S + k, sink, 1)
    flow = 0
    while True:
        prev = {i: None}
        queue = [i]
        for v in queue:
            for w in adj[v]:
                if w not in prev and cap[(v, w)] > 0:
                    prev[w] = v
                    queue.append(w)
        if sink not in prev:
            return flow
        w = sink
        while prev[w] is not None:
            cap[(prev[w], w)] -= 1
            cap[(w, prev[w])] += 1
            w = prev[w]
        flow += 1


def in_degree(edges, used, nodes):
    """The largest number of used edges entering one node of nodes (0 when none is used)."""
    count = {}
    for g in used:
        head = edges[g][1]
        if head in nodes:
            count[head] = count.get(head, 0) + 1
    return max(count.values(), default=0)


def semantic_problems(case, run_dir, out, ilp_refused):
    graph = plain_graph(case.files[GRAPH]) if isinstance(case.files.get(GRAPH), bytes) else None
    if graph is None:
        return []
    layer, group, F, S, n, records = graph
    edges = split_graph(F, S, records)
    E = len(edges)
    problems = []
    degrees = {}
    solvers = [("Heu", "Heu_data.txt", "Heu_Flow.txt")]
    if not ilp_refused:
        solvers.insert(0, ("ILP", "ILP_data.txt", "ILP_Flow.txt"))
    for solver, data_name, flow_name in solvers:
        m = DATA_FIELDS.match(read(os.path.join(run_dir, "data", data_name)))
        if not m:
            continue
        fields = tuple(int(x) for x in m.groups())
        if fields[:5] != (layer, group, F, S, n):
            problems.append("data/%s records Layer, GroupId, FtsvNum, StvsNum, EdgeNum %s; the graph has %s"
                            % (data_name, fields[:5], (layer, group, F, S, n)))
            continue
        degree = fields[5]
        groups = read_paths(read(os.path.join(run_dir, "data", flow_name)))
        if groups is None:
            problems.append("data/%s does not start with three line ends" % flow_name)
            continue
        where = "data/%s" % flow_name
        pairs = [key for key, _ in groups]
        if pairs != sorted(set(pairs)):
            problems.append("%s lists the paths out of order or one pair twice" % where)
        used = set()
        paths = {}
        for (i, spare), ids in groups:
            k = spare - (2 * F + S)
            if not (0 <= i < F and 0 <= k < S) or any(not 0 <= g < E for g in ids):
                problems.append("%s: FtsvId %d, SplitStsvId %d, edges %s are not of the split graph (F %d, S %d, "
                                "%d edges)" % (where, i, spare, ids, F, S, E))
                continue
            if solver == "ILP":
                if ids != sorted(ids):
                    problems.append("%s: the edges of FTSV %d to %d are not ascending: %s" % (where, i, spare, ids))
                start, order = F + S + i, exact_order(edges, ids, F + S + i)
            else:
                start, order = i, list(reversed(ids))
            bad = walk(edges, order, start, spare)
            if bad:
                problems.append("%s: FTSV %d to %d, edges %s: %s" % (where, i, spare, ids, bad))
                continue
            paths[(i, k)] = order
            used.update(ids)
        # The paths of one FTSV share no TSV but the FTSV itself (TSV v has nodes v and v+F+S).
        for i in range(F):
            seen = {}
            for k in range(S):
                for g in paths.get((i, k), []):
                    for v in edges[g]:
                        tsv = v if v < F + S else v - F - S
                        if tsv != i and seen.setdefault(tsv, k) != k:
                            problems.append("%s: the paths of FTSV %d to spares %d and %d share TSV %d"
                                            % (where, i, seen[tsv], k, tsv))
        if solver == "ILP":
            if degree < 0:
                if groups:
                    problems.append("%s lists paths although the record says Degree:-1" % where)
                continue
            if S > 0 and len(paths) != F * S:
                problems.append("%s lists %d paths; the exact record needs one from each of %d FTSVs to each of %d "
                                "spares" % (where, len(paths), F, S))
            recomputed = in_degree(edges, used, range(2 * F + 2 * S))
            proven = b"ILP: search stopped before optimality" not in out
            if degree != recomputed and (proven or degree < recomputed):
                problems.append("data/%s records Degree:%d; the listed paths give %d" % (data_name, degree, recomputed))
            degrees[solver] = (degree, proven)
        else:
            recomputed = in_degree(edges, used, range(F + S))
            if degree != recomputed:
                problems.append("data/%s records Degree:%d; the listed paths give %d" % (data_name, degree, recomputed))
            routed = [sum(1 for k in range(S) if (i, k) in paths) for i in range(F)]
            # A maximum flow per FTSV (skipped for graphs beyond a few hundred TSVs: time).
            if F + S <= 400:
                for i in range(F):
                    most = max_paths(F, S, edges, i)
                    if routed[i] != most:
                        problems.append("%s routes %d paths from FTSV %d; %d disjoint ones exist"
                                        % (where, routed[i], i, most))
                        break
            degrees[solver] = (degree, sum(routed) == F * S)
    ilp, heu = degrees.get("ILP"), degrees.get("Heu")
    if ilp and heu and ilp[1] and heu[1] and ilp[0] > heu[0]:
        problems.append("the exact Degree %d is above the heuristic's %d" % (ilp[0], heu[0]))
    return problems
