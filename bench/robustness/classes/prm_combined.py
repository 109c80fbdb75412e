"""Input class "prm-combined": several "fl.prm" keywords at their extremes in one case, where the
class "prm" changes one at a time. The via grid's two sizes together (signalvia_gridx and
signalvia_gridy at and beyond the cells a tier may have, their product wrapping an int; the grid
sized by signalvia_sizex and signalvia_sizey with setSizeOrDim 1 on n10 and ami49), the via and
fault keywords drawn together (two to five of them at once, with one or several tiers), and two to
four keywords of the whole table drawn together with the values of the class "prm".

A grid beyond its limit is refused naming the keywords; a run that asks for a long anneal is
"long as asked" (prm.py's rule)."""
import os
import runpy

import fuzzlib

HERE = os.path.dirname(os.path.abspath(__file__))
PRM = runpy.run_path(os.path.join(HERE, "prm.py"))
asks_long, VALUES = PRM["asks_long"], PRM["VALUES"]

GRID_SIDES = [b"1", b"2", b"499", b"500", b"501", b"1000", b"46341", b"65536", b"100000"]
CELL_SIZES = [b"1", b"2", b"5", b"100", b"0", b"-1", b"100000"]
# Keywords of via planning and fault tolerance, and the values drawn for them.
VIA_FAULT = {
    "layers": [b"1", b"2", b"3", b"9"],
    "svia_assignment": [b"0", b"1", b"2", b"-1", b"99"],
    "setSizeOrDim": [b"0", b"1"],
    "signalvia_gridx": [b"1", b"2", b"500", b"501", b"100000"],
    "signalvia_gridy": [b"1", b"2", b"500", b"501", b"100000"],
    "signalvia_sizex": [b"1", b"5", b"0", b"100000"],
    "signalvia_sizey": [b"1", b"5", b"0", b"100000"],
    "sparearea": [b"0", b"1", b"100", b"-1", b"2147483647"],
    "wgt_via": [b"0", b"1", b"1000000", b"-1"],
    "opt_ws_dist": [b"0", b"1", b"2"],
    "wgt_wsdist": [b"0", b"1000", b"-1"],
    "deltac_wgt": [b"0", b"10000", b"2147483647"],
    "deltvia_wgt": [b"0", b"10000", b"2147483647"],
    "defect_pro": [b"0", b"1", b"100", b"101", b"-1"],
    "cluster_coef": [b"0", b"1", b"1000", b"-1"],
    "Ngs": [b"0", b"1", b"2", b"100000", b"100001"],
    "Target_Yield": [b"0", b"1", b"99999", b"100000", b"100001"],
    "graphnum": [b"0", b"1", b"2", b"-1"],
    "thermal_opt": [b"0", b"1"],
}
RANDOM = 150


def case(ctx, label, lines, circuit="n10", names=()):
    prm = ctx.prm_with(b"\n".join(lines))
    return fuzzlib.Case("prm-combined", label, ctx.base_files(circuit, prm), long_ok=asks_long(prm), names=names)


def cases(ctx):
    grid_names = ("signalvia_gridx", "signalvia_gridy")
    for x in GRID_SIDES:
        for y in GRID_SIDES:
            for tiers in (b"2", b"3"):
                yield case(ctx, "grid-%sx%s/layers=%s" % (x.decode(), y.decode(), tiers.decode()),
                           [b"layers " + tiers, b"signalvia_gridx " + x, b"signalvia_gridy " + y], names=grid_names)
    size_names = ("signalvia_sizex", "signalvia_sizey", "setSizeOrDim")
    for circuit in ("n10", "ami49"):
        for x in CELL_SIZES:
            for y in CELL_SIZES:
                yield case(ctx, "cells-%sx%s/%s" % (x.decode(), y.decode(), circuit),
                           [b"setSizeOrDim 1", b"signalvia_sizex " + x, b"signalvia_sizey " + y], circuit, size_names)
    # Any keywords of the table together, with prm.py's values.
    for k in range(RANDOM):
        rng = ctx.rng("prm-combined/any/%d" % k)
        pairs = [(kw, rng.choice(VALUES)) for kw in rng.sample(ctx.prm_keywords, rng.randint(2, 4))]
        yield case(ctx, "any-%d-%s" % (k, "+".join("%s=%s" % (kw, v.decode()) for kw, v in pairs)),
                   [kw.encode() + b" " + v for kw, v in pairs], names=tuple(kw for kw, _ in pairs))
    keywords = sorted(VIA_FAULT)
    for k in range(RANDOM):
        rng = ctx.rng("prm-combined/random/%d" % k)
        chosen = rng.sample(keywords, rng.randint(2, 5))
        pairs = [(kw, rng.choice(VIA_FAULT[kw])) for kw in chosen]
        yield case(ctx, "random-%d-%s" % (k, "+".join("%s=%s" % (kw, v.decode()) for kw, v in pairs)),
                   [kw.encode() + b" " + v for kw, v in pairs], rng.choice(["n10", "n10", "n30"]), tuple(chosen))
