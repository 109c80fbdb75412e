"""Input class "prm": the parameter file "fl.prm" on n10. Every keyword of the reader's table
with extreme values (each value with the annealing and with the insertion optimiser), and the
file's own forms: values missing or not numbers, long and unknown keywords, comments, line ends,
"end" missing or early, NUL bytes, required keywords left out."""
import fuzzlib

VALUES = [b"0", b"1", b"-1", b"2", b"99", b"100", b"101", b"1000", b"65536", b"2147483647", b"-2147483648",
          b"2147483648", b"-2147483649", b"99999999999"]

# Keywords whose large values ask for a long run, and the smallest such value: the annealing makes
# iterations/100 x n moves per temperature.
LONG_FROM = {"iterations": 65536}


def asks_long(prm):
    """Whether the file's last value of a keyword of LONG_FROM reaches its long-run value."""
    words = []
    for line in prm.replace(b"\r", b"\n").split(b"\n"):
        words += line.split(b"*")[0].split()
    long_run = False
    for k in range(0, len(words) - 1, 2):
        if words[k] == b"end":
            break
        kw = words[k].decode("latin-1")
        if kw in LONG_FROM:
            try:
                long_run = int(words[k + 1]) >= LONG_FROM[kw]
            except ValueError:
                long_run = False
    return long_run


def cases(ctx):
    for kw in ctx.prm_keywords:
        for k, v in enumerate(VALUES):
            for method in (b"1", b"0"):
                prm = ctx.prm_with(b"opt_method %s\n%s %s" % (method, kw.encode(), v))
                yield fuzzlib.Case("prm", "%s=%s/opt_method=%s" % (kw, v.decode(), method.decode()),
                                   ctx.base_files("n10", prm), long_ok=asks_long(prm), names=(kw,))

    base = ctx.base_prm
    forms = {
        "empty": b"",
        "only-comments": b"* nothing\n*\n",
        "no-end": base.replace(b"end\n", b""),
        "end-first": b"end\n" + base,
        "value-missing-at-end": base.replace(b"end\n", b"layers"),
        "value-not-a-number": ctx.prm_with(b"layers abc"),
        "value-float": ctx.prm_with(b"layers 2.5"),
        "value-hex": ctx.prm_with(b"layers 0x3"),
        "value-plus": ctx.prm_with(b"layers +3"),
        "value-minus-minus": ctx.prm_with(b"layers --3"),
        "value-minus-alone": ctx.prm_with(b"layers -"),
        "unknown-keyword": ctx.prm_with(b"Layers 3"),
        "keyword-99": ctx.prm_with(b"k" * 99 + b" 1"),
        "keyword-100": ctx.prm_with(b"k" * 100 + b" 1"),
        "keyword-5000": ctx.prm_with(b"k" * 5000 + b" 1"),
        "comment-after-pair": ctx.prm_with(b"layers 3 * three tiers"),
        "comment-5000": ctx.prm_with(b"*" + b"c" * 5000),
        "star-in-keyword": ctx.prm_with(b"lay*ers 3"),
        "pairs-on-one-line": base.replace(b"\n", b" "),
        "crlf": base.replace(b"\n", b"\r\n"),
        "cr": base.replace(b"\n", b"\r"),
        "tabs": base.replace(b" ", b"\t"),
        "nul": base.replace(b"layers", b"lay\0ers"),
        "repeated": ctx.prm_with(b"layers 3\nlayers 1\nlayers 2"),
        "many-pairs": ctx.prm_with(b"unknown 1\n" * 20000),
        "over-1-mib": ctx.prm_with(b" " * (1 << 20)),
    }
    for kw in (b"aspect_ratio", b"opt_wire", b"t_base", b"graphnum"):
        lines = [l for l in base.split(b"\n") if not l.startswith(kw)]
        forms["without-" + kw.decode()] = b"\n".join(lines)
    for name, data in forms.items():
        yield fuzzlib.Case("prm", "form-" + name, ctx.base_files("n10", data), long_ok=asks_long(data))
    for k in range(60):
        rng = ctx.rng("prm/random/%d" % k)
        m = rng.choice(sorted(fuzzlib.RANDOM_MUTATIONS))
        data = fuzzlib.RANDOM_MUTATIONS[m](base, rng)
        yield fuzzlib.Case("prm", "random-%d-%s" % (k, m), ctx.base_files("n10", data), long_ok=asks_long(data))
