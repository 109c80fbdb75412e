"""Reads a finished floorplanner run back from its files and recomputes its figures.

The run directory holds the bookshelf input under the base name "n100" and the block boxes
"n100-fp/cell.dat". Block pins sit at block centres (pin_at_center 1, the default); pads sit at
their fraction of the floorplan's width and height, as the program places them.
"""
import re


def read_blocks(path):
    """Block sizes in file order; the reader numbers them from the last (id n) to the first (id 1)."""
    sizes = []
    names = []
    pat = re.compile(r"^(\S+)\s+hardrectilinear\s+4\s+\((-?\d+),\s*(-?\d+)\)\s+\((-?\d+),\s*(-?\d+)\)"
                     r"\s+\((-?\d+),\s*(-?\d+)\)\s+\((-?\d+),\s*(-?\d+)\)")
    with open(path) as f:
        for line in f:
            m = pat.match(line.strip())
            if m:
                v = [int(x) for x in m.groups()[1:]]
                names.append(m.group(1))
                sizes.append((abs(v[4] - v[0]), abs(v[5] - v[1])))
    n = len(sizes)
    by_id = {n - k: (names[k], sizes[k]) for k in range(n)}
    return by_id


def read_terminals(blocks_path, pl_path):
    """Pad name -> fraction of the chip (x / max x, y / max y over the terminal positions)."""
    terms = set()
    with open(blocks_path) as f:
        for line in f:
            p = line.split()
            if len(p) >= 2 and p[1] == "terminal":
                terms.add(p[0])
    pos = {}
    with open(pl_path) as f:
        for line in f:
            p = line.split()
            if len(p) >= 3 and p[0] in terms:
                try:
                    pos[p[0]] = (int(p[1]), int(p[2]))
                except ValueError:
                    pass
    mx = max([v[0] for v in pos.values()] + [0])
    my = max([v[1] for v in pos.values()] + [0])
    return {k: (v[0] / mx if mx else 0.0, v[1] / my if my else 0.0) for k, v in pos.items()}


def read_nets(path):
    """Nets as lists of pin names."""
    nets = []
    cur = None
    with open(path) as f:
        for line in f:
            s = line.strip()
            if not s or s.startswith("#") or s.startswith("UCLA") or s.startswith("NumNets") or s.startswith("NumPins"):
                continue
            if s.startswith("NetDegree"):
                cur = []
                nets.append(cur)
                continue
            if cur is not None:
                cur.append(s.split()[0])
    return nets


def read_cells(path):
    """Block boxes of cell.dat in block-id order: (x1, y1, x2, y2, tier)."""
    pts = []
    with open(path) as f:
        for line in f:
            p = line.split()
            if len(p) == 3:
                pts.append(tuple(float(x) for x in p))
    if len(pts) % 5:
        raise ValueError("cell.dat: %d points, not a multiple of 5" % len(pts))
    boxes = []
    for k in range(0, len(pts), 5):
        r = pts[k:k + 5]
        (x1, y1, z), (xa, y2, za), (x2, yb, zb), (xc, yc, zc), (xd, yd, zd) = r
        if not (xa == x1 and yb == y2 and xc == x2 and yc == y1 and xd == x1 and yd == y1 and z == za == zb == zc == zd):
            raise ValueError("cell.dat: rectangle %d is not closed" % (k // 5 + 1))
        if z % 500:
            raise ValueError("cell.dat: height %g is not a tier" % z)
        boxes.append((x1, y1, x2, y2, int(z // 500)))
    return boxes


def overlap_errors(boxes):
    """One message per pair of blocks that overlap on a tier; boxes: name -> (x1, y1, x2, y2, tier)."""
    errors = []
    for t in sorted({b[4] for b in boxes.values()}):
        bx = sorted((b for b in boxes.items() if b[1][4] == t), key=lambda b: b[1][0])
        for a in range(len(bx)):
            for b in range(a + 1, len(bx)):
                if bx[b][1][0] >= bx[a][1][2]:
                    break
                p, q = bx[a][1], bx[b][1]
                # Interiors meet (a block of width or height 0 touching another does not overlap).
                if min(p[2], q[2]) > max(p[0], q[0]) and min(p[3], q[3]) > max(p[1], q[1]):
                    errors.append("blocks %s and %s overlap on tier %d" % (bx[a][0], bx[b][0], t))
    return errors


def analyse(run_dir, tiers, aspect_ratio=1.0, sparearea=20.0):
    """Figures of the floorplan in run_dir, recomputed from the input and cell.dat."""
    blocks = read_blocks(run_dir + "/n100.blocks")
    pads = read_terminals(run_dir + "/n100.blocks", run_dir + "/n100.pl")
    nets = read_nets(run_dir + "/n100.nets")
    boxes = read_cells(run_dir + "/n100-fp/cell.dat")
    n = len(blocks)
    if len(boxes) != n:
        raise ValueError("cell.dat holds %d blocks, the design %d" % (len(boxes), n))
    errors = []
    by_name = {}
    tier_w = [0.0] * tiers
    tier_h = [0.0] * tiers
    area = 0.0
    for i, (x1, y1, x2, y2, t) in enumerate(boxes, start=1):
        name, (w, h) = blocks[i]
        area += w * h
        bw, bh = x2 - x1, y2 - y1
        if not ((bw, bh) == (w, h) or (bw, bh) == (h, w)):
            errors.append("block %s is %gx%g, not %dx%d" % (name, bw, bh, w, h))
        if not 0 <= t < tiers:
            errors.append("block %s on tier %d" % (name, t))
            continue
        if x1 < 0 or y1 < 0:
            errors.append("block %s at negative position" % name)
        tier_w[t] = max(tier_w[t], x2)
        tier_h[t] = max(tier_h[t], y2)
        by_name[name] = (x1, y1, x2, y2, t)
    errors += overlap_errors(by_name)
    W, H = max(tier_w), max(tier_h)
    hpwl = 0.0
    vias = 0
    for net in nets:
        xs, ys, ts = [], [], []
        for pin in net:
            if pin in by_name:
                x1, y1, x2, y2, t = by_name[pin]
                xs.append((x1 + x2) / 2)
                ys.append((y1 + y2) / 2)
                ts.append(t)
            elif pin in pads:
                fx, fy = pads[pin]
                xs.append(fx * W)
                ys.append(fy * H)
                ts.append(0)
        if xs:
            hpwl += max(xs) - min(xs) + max(ys) - min(ys)
            vias += max(ts) - min(ts)
    per_tier = area / tiers
    shape_h = (aspect_ratio * (1 + sparearea / 100) * area / tiers) ** 0.5
    shape_v = ((1 + sparearea / 100) * area / tiers / aspect_ratio) ** 0.5
    return {
        "W": W, "H": H,
        "tier_outline": list(zip(tier_w, tier_h)),
        "block_area": area,
        "dead_space": 1 - per_tier / (W * H) if W * H > 0 else 1.0,
        "tier_dead_space": [1 - per_tier / (w * h) if w * h > 0 else 1.0 for w, h in zip(tier_w, tier_h)],
        "hpwl": hpwl, "vias": vias,
        "fits": W <= shape_h + 1e-9 and H <= shape_v + 1e-9,
        "shape": (shape_h, shape_v),
        "errors": errors,
    }


def reported_rows(run_dir, aspect_ratio=1.0):
    """Width, height, net length and via count of every row of the result table in the layout of
    two or more tiers, in file order.

    A run with two or more tiers writes two such rows: the first for the floorplan that
    n100-fp/cell.dat holds (before the white-space pass), the second after the white-space pass.
    A one-tier run writes its own row first, then two rows in this layout: the floorplan of
    cell.dat, and the same after via planning (which inserts no white space on one tier).
    """
    with open(run_dir + "/n100_%.2f.txt" % aspect_ratio) as f:
        text = f.read()
    rows = re.findall(r"\n(\d+); (\d+); (\d+); +([\d.]+)x +([\d.]+); +[\d.]+; \([ \d.]+\); \d+X[\d.]+; [\d.]+; "
                      r"[\d.]+x[\d.]+; *([\d.]+); \( *[\d.]+\); (\d+);", text)
    return [{"W": float(r[3]), "H": float(r[4]), "hpwl": float(r[5]), "vias": int(r[6])} for r in rows]


def table_errors(recomputed, rows):
    """Messages where the result table's rows (reported_rows) disagree with the figures that
    analyse recomputed from cell.dat: the first row must report the same outline, net length and
    via count, and the row after the white-space pass must not enlarge that outline."""
    if len(rows) != 2:
        return ["result table holds %d rows in the layout of several tiers, not 2" % len(rows)]
    rep, after = rows
    r = recomputed
    errors = []
    if abs(rep["W"] - r["W"]) > 0.006 or abs(rep["H"] - r["H"]) > 0.006 or rep["vias"] != r["vias"] or \
            abs(rep["hpwl"] - r["hpwl"]) > 0.006 + 1e-9 * r["hpwl"]:
        errors.append("reported %s, recomputed W %g H %g hpwl %g vias %d" %
                      (rep, r["W"], r["H"], r["hpwl"], r["vias"]))
    if after["W"] > rep["W"] or after["H"] > rep["H"]:
        errors.append("outline %g x %g after the white-space pass, %g x %g before" %
                      (after["W"], after["H"], rep["W"], rep["H"]))
    return errors
