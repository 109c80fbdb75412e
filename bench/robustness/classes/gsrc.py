"""Input classes "blocks", "pl" and "nets": the GSRC bookshelf files of the real circuits n10,
n30, ami33 and ami49, one file mutated per case: line-end forms, declared counts that differ from
the content, extreme and non-numeric numbers, long names and lines, NUL bytes, and random
truncations, byte flips and deleted, duplicated or swapped lines (RANDOM per file and circuit).
The run's other settings rotate over one and several tiers and both optimisers."""
import fuzzlib

RANDOM = 150
CIRCUITS = ["n10", "n30", "ami33", "ami49"]
FILES = {"blocks": ".blocks", "pl": ".pl", "nets": ".nets"}
COUNTS = {
    "blocks": [b"NumSoftRectangularBlocks", b"NumHardRectilinearBlocks", b"NumTerminals"],
    "pl": [],
    "nets": [b"NumNets", b"NumPins", b"NetDegree"],
}
# The run settings a case gets, by a draw from its label.
VARIANTS = [b"", b"layers 1", b"opt_method 0", b"layers 3", b"layers 1\nopt_method 0", b"layers 9"]


def count_values(n):
    values = [b"0", b"1", b"-1", b"%d" % (n - 1), b"%d" % (n + 1), b"%d" % (2 * n), b"3300", b"3301", b"3501",
              b"2147483647", b"99999999999", b"x"]
    return list(dict.fromkeys(values))


def cases(ctx):
    for circuit in CIRCUITS:
        for cls, ext in FILES.items():
            base = ctx.circuits[circuit][ext]
            path = "n100" + ext

            def case(label, data):
                rng = ctx.rng("%s/%s/%s/variant" % (circuit, cls, label))
                files = ctx.base_files(circuit, ctx.prm_with(rng.choice(VARIANTS)))
                files[path] = data
                return fuzzlib.Case(cls, "%s/%s" % (circuit, label), files)

            for form, f in fuzzlib.LINE_END_FORMS.items():
                yield case("form-" + form, f(base))
            yield case("empty", b"")
            for kw in COUNTS[cls]:
                n = fuzzlib.count_of(base, kw)
                for v in count_values(n):
                    rng = ctx.rng("%s/%s/%s/%s" % (circuit, cls, kw, v))
                    # NetDegree: the count of a drawn net.
                    nth = rng.randrange(200) if kw == b"NetDegree" else 0
                    yield case("count-%s-%s" % (kw.decode(), v.decode()), fuzzlib.set_count(base, kw, v, nth))
            for k, v in enumerate(fuzzlib.EXTREME_NUMBERS):
                for rep in range(2):
                    rng = ctx.rng("%s/%s/number/%d/%d" % (circuit, cls, k, rep))
                    yield case("number-%s-%d" % (v.decode() or "empty", rep), fuzzlib.replace_number(base, rng, v))
            for length in (127, 128, 200, 1100):
                yield case("name-%d" % length, fuzzlib.replace_name(base, ctx.rng("%s/%s/name" % (circuit, cls)), length))
            for length in (1023, 1024, 5000):
                yield case("line-%d" % length, fuzzlib.long_line(base, ctx.rng("%s/%s/line" % (circuit, cls)), length))
            yield case("nul", fuzzlib.insert_byte(base, ctx.rng("%s/%s/nul" % (circuit, cls))))
            for k in range(RANDOM):
                data, steps = fuzzlib.random_mutations(base, ctx.rng("%s/%s/random/%d" % (circuit, cls, k)))
                yield case("random-%d-%s" % (k, "+".join(steps)), data)
