"""Input classes "lef", "def" and "lefdef-files": the LEF/DEF import (`floorplanner LIB.lef
DESIGN.def`). The designs are the project's own fixtures (the pad-ring design of the import tests,
the echo tests' library and design, the reader layer's one-of-each-statement library and design)
and the real designs gcd and wb_dma_top of ../shared/data/lefdef when they are there (their cases
are left out with a note when not; they are read from there, never copied into the repository).

"lef" and "def" mutate one file of a design per case: line-end forms, truncations, byte flips,
deleted and duplicated lines, extreme and non-numeric numbers where the import uses them (SIZE,
ORIGIN, DATABASE MICRONS; UNITS DISTANCE MICRONS, DIEAREA, placements, section counts), declared
counts unlike the content, missing END statements, unknown statements, long names and lines.
"lefdef-semantic" edits what a design means while both files stay well-formed: a DEF section
left out or empty (COMPONENTS, NETS, PINS, SPECIALNETS), a huge SPECIALNETS count, a FIXED, a
PLACED or an unplaced component whose macro is missing, every macro missing, the pad macros
missing, a net naming an unknown component or pin, a component or net given twice, DIEAREA or
UNITS missing, empty or inverted, every component FIXED or unplaced; in the library a component's
macro missing, defined twice, of size 0 or without SIZE, of another CLASS, without the pin a net
uses, no macro at all, UNITS missing.
"lefdef-files" covers the files themselves: missing, empty, unreadable, a directory or a device as
the LEF or the DEF, the same file given twice, the import's own outputs unwritable or read-only.

The check holds a run that ends with status 0 to the import: no reader stopped part-way (a line
"ERROR (LEF|DEF): file:line: ..." names the file and line where reading stopped; such a run goes
on with what was read and must end with status 1), and every component counted is in exactly one
cluster of "default.blk" or a pad cell, with one cluster per cell of the floorplan."""
import os
import re
import sys

import fuzzlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
RANDOM = 40
FLOATS = [b"1e308", b"-1e308", b"1e-308", b"1e400", b"0.0001", b"-0.5"]
NUMBERS = list(dict.fromkeys(fuzzlib.EXTREME_NUMBERS + FLOATS))
NAME_LENGTHS = [127, 128, 200, 1100, 100000]
READER_ERROR = re.compile(r"ERROR \((LEF|DEF)\): ")


def raw_strings(path):
    """The C++ raw string constants of a test source: name -> bytes."""
    with open(path, "rb") as f:
        src = f.read()
    return {m.group(1).decode(): m.group(2)
            for m in re.finditer(rb'const char\*\s*(?:const\s+)?(\w+)\s*=\s*R"\((.*?)\)";', src, re.S)}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def rename_macros(design, names):
    """The DEF with the macro of every component replaced by names[macro] (fixtures whose library
    holds other macros than their design names)."""
    def sub(m):
        return m.group(1) + names.get(m.group(2).decode(), m.group(2).decode()).encode()
    return re.sub(rb"(?m)^(\s*-\s+\S+\s+)(\S+)", sub, design)


def with_macros(lef, library):
    """lef with the MACRO blocks of library added before its END LIBRARY."""
    macros = b"".join(m.group(0) for m in re.finditer(rb"(?ms)^MACRO\s+(\S+).*?^END\s+\1\s*\n", library))
    at = lef.rindex(b"END LIBRARY")
    return lef[:at] + macros + lef[at:]


def shared_dir():
    env = os.environ.get("FP_SHARED_DATA_DIR")
    return os.path.join(env if env else os.path.join(ROOT, "..", "shared", "data"), "lefdef")


def designs(ctx, note=True):
    """(name, lef file name, lef bytes, def file name, def bytes, extra fl.prm lines); with note, a
    line on standard error for each real design that is not there."""
    fixtures = raw_strings(os.path.join(ROOT, "tests", "lefdef", "fixtures.h"))
    data = os.path.join(ROOT, "tests", "lefdef", "data")
    lef_full = raw_strings(os.path.join(ROOT, "tests", "platform", "lefdef", "lef_test.cpp"))["kFullLef"]
    def_full = raw_strings(os.path.join(ROOT, "tests", "platform", "lefdef", "def_test.cpp"))["kFullDef"]
    echo_def = read(os.path.join(data, "echo.def"))
    found = [
        ("pad", "lib.lef", fixtures["kPadLibrary"], "design.def", fixtures["kPadDesign"], b""),
        ("echo", "echo_lib.lef", read(os.path.join(data, "echo_lib.lef")), "echo.def", echo_def, b"layers 1"),
        ("echo-lef", "echo.lef", read(os.path.join(data, "echo.lef")), "echo.def",
         rename_macros(echo_def, {"AND2": "small", "INV": "small", "BUF": "small"}), b"layers 1"),
        # The reader layer's library of every statement, with the macros of its design added.
        ("full", "full.lef", with_macros(lef_full, read(os.path.join(data, "echo_lib.lef"))), "full.def", def_full,
         b"layers 1"),
    ]
    for name, lef, def_ in (("gcd", "NangateOpenCellLibrary.lef", "gcd.def"),
                            ("wb_dma_top", "contest.lef", "wb_dma_top.def")):
        d = os.path.join(shared_dir(), name)
        if os.path.isfile(os.path.join(d, lef)) and os.path.isfile(os.path.join(d, def_)):
            found.append((name, lef, read(os.path.join(d, lef)), def_, read(os.path.join(d, def_)), b""))
        elif note:
            print("lefdef: %s not found in %s; its cases are left out" % (name, shared_dir()), file=sys.stderr)
    return found


def run_files(ctx, prm_lines, files):
    """A LEF/DEF run directory: fl.prm, n100-fp, data with the repair graph, and the given files."""
    run = {"fl.prm": ctx.prm_with(prm_lines), "n100-fp": fuzzlib.DIRECTORY, "data": fuzzlib.DIRECTORY,
           "data/G_2/G_1.txt": ctx.repair_graph}
    run.update(files)
    return run


def number_sites(data, kind):
    """(label, pattern) of the numbers that the import uses, each pattern with one group around
    the number to replace (its first match in the file)."""
    num = rb"(-?[\d.eE+]+)"
    if kind == "lef":
        return [
            ("size-x", rb"(?m)^\s*SIZE\s+" + num + rb"\s+BY"),
            ("size-y", rb"(?m)^\s*SIZE\s+\S+\s+BY\s+" + num),
            ("origin-x", rb"(?m)^\s*ORIGIN\s+" + num),
            ("origin-y", rb"(?m)^\s*ORIGIN\s+\S+\s+" + num),
            ("database-microns", rb"DATABASE\s+MICRONS\s+" + num),
            ("rect", rb"(?m)^\s*RECT\s+" + num),
        ]
    return [
        ("units", rb"UNITS\s+DISTANCE\s+MICRONS\s+" + num),
        ("diearea-xl", rb"DIEAREA\s*\(\s*" + num),
        ("diearea-yl", rb"DIEAREA\s*\(\s*\S+\s+" + num),
        ("diearea-xh", rb"DIEAREA\s*\(\s*\S+\s+\S+\s*\)\s*\(\s*" + num),
        ("diearea-yh", rb"DIEAREA\s*\(\s*\S+\s+\S+\s*\)\s*\(\s*\S+\s+" + num),
        ("fixed-x", rb"\+\s*FIXED\s*\(\s*" + num),
        ("fixed-y", rb"\+\s*FIXED\s*\(\s*\S+\s+" + num),
        ("placed-x", rb"\+\s*PLACED\s*\(\s*" + num),
        ("components", rb"(?m)^\s*COMPONENTS\s+" + num),
        ("nets", rb"(?m)^\s*NETS\s+" + num),
        ("pins", rb"(?m)^\s*PINS\s+" + num),
        ("specialnets", rb"(?m)^\s*SPECIALNETS\s+" + num),
    ]


def replace_group(data, pattern, value):
    m = re.search(pattern, data)
    if not m:
        return None
    return data[:m.start(1)] + value + data[m.end(1):]


def section_count(data, section):
    """The declared count and the listed objects of a DEF section."""
    m = re.search(rb"(?ms)^\s*" + section + rb"\s+(-?\d+)\s*;(.*?)^\s*END\s+" + section, data)
    if not m:
        return None
    return int(m.group(1)), len(re.findall(rb"(?m)^\s*-\s", m.group(2)))


def without_line(data, pattern):
    """The file without the first line that matches pattern (None when none does)."""
    lines = fuzzlib.lines_of(data)
    for k, line in enumerate(lines):
        if re.match(pattern, line):
            return b"".join(lines[:k] + lines[k + 1:])
    return None


def insert_after(data, pattern, text):
    """text inserted after the first line that matches pattern (None when none does)."""
    lines = fuzzlib.lines_of(data)
    for k, line in enumerate(lines):
        if re.match(pattern, line):
            return b"".join(lines[:k + 1] + [text] + lines[k + 1:])
    return None


def rename_word(data, old, new):
    """Every occurrence of the word old replaced (a name and the references to it)."""
    return re.sub(rb"(?<![^\s(])" + re.escape(old) + rb"(?![^\s);])", new, data)


def first_name(data, pattern):
    m = re.search(pattern, data)
    return m.group(1) if m else None


def end_statements(kind, data):
    """Patterns of the END lines whose loss a reader must report."""
    if kind == "lef":
        pats = [rb"\s*END\s+LIBRARY", rb"\s*END\s+UNITS"]
        macro = first_name(data, rb"(?m)^MACRO\s+(\S+)")
        if macro:
            pats.append(rb"END\s+" + re.escape(macro) + rb"\s*$")
        pin = first_name(data, rb"(?m)^\s+PIN\s+(\S+)\s*$")
        if pin:
            pats.append(rb"\s+END\s+" + re.escape(pin) + rb"\s*$")
        return pats
    return [rb"\s*END\s+" + s + rb"\b" for s in (b"DESIGN", b"COMPONENTS", b"NETS", b"PINS", b"SPECIALNETS")]


UNKNOWN = {
    "lef": [("top-level", rb"\s*VERSION", b"FOOBAR 1 2 ;\n"),
            ("top-level-no-semicolon", rb"\s*VERSION", b"FOOBAR\n"),
            ("in-macro", rb"MACRO\s", b"  FOOBAR 3 ;\n"),
            ("in-pin", rb"\s+PIN\s", b"    FOOBAR 4 ;\n"),
            ("block", rb"\s*VERSION", b"FOOBLOCK x\n  FOO 1 ;\nEND x\n")],
    "def": [("top-level", rb"\s*DESIGN\s", b"FOOBAR 1 2 ;\n"),
            ("top-level-no-semicolon", rb"\s*DESIGN\s", b"FOOBAR\n"),
            ("section", rb"\s*DESIGN\s", b"FOOS 2 ;\n- a ;\n- b ;\nEND FOOS\n"),
            ("component-option", rb"\s*COMPONENTS\s", None),
            ("net-option", rb"\s*NETS\s", None)],
}


def mutations(ctx, design, kind, data, other):
    """(label, mutated file[, other file]) of one file of a design; the other file of the design
    changes only where a name defined in the mutated one is renamed."""
    for form, f in fuzzlib.LINE_END_FORMS.items():
        yield "form-" + form, f(data)
    yield "empty", b""
    yield "only-comments", b"# nothing\n"
    rng = ctx.rng("lefdef/%s/%s/truncate" % (design, kind))
    for k in range(6):
        yield "truncate-%d" % k, fuzzlib.truncate(data, rng)
    for site, pattern in number_sites(data, kind):
        for v in NUMBERS:
            m = replace_group(data, pattern, v)
            if m is not None:
                yield "number-%s=%s" % (site, v.decode() or "empty"), m
    if kind == "def":
        for section in (b"COMPONENTS", b"NETS", b"PINS"):
            c = section_count(data, section)
            if c is None:
                continue
            n = c[1]
            for v in dict.fromkeys([0, 1, n - 1, n + 1, 2 * n, -1, 2147483647]):
                yield ("count-%s=%d" % (section.decode(), v),
                       replace_group(data, rb"(?m)^\s*" + section + rb"\s+(-?\d+)", b"%d" % v))
    for k, pattern in enumerate(end_statements(kind, data)):
        m = without_line(data, pattern)
        if m is not None:
            yield "no-end-%d-%s" % (k, re.sub(rb"[^A-Za-z]", b"", pattern[:30]).decode()), m
    for label, after, text in UNKNOWN[kind]:
        if text is None:  # an unknown "+ FOO 3" option on the first object of the section
            lines = fuzzlib.lines_of(data)
            m = None
            for i, line in enumerate(lines):
                if re.match(after, line):
                    for j in range(i + 1, len(lines)):
                        if re.match(rb"\s*-\s", lines[j]):
                            semi = lines[j].rfind(b";")
                            if semi >= 0:
                                lines[j] = lines[j][:semi] + b"+ FOO 3 " + lines[j][semi:]
                                m = b"".join(lines)
                            break
                    break
        else:
            m = insert_after(data, after, text)
        if m is not None:
            yield "unknown-" + label, m
    # Long names, renamed everywhere they are used (a macro in the design too).
    renames = {"lef": [("macro", rb"(?m)^MACRO\s+(\S+)", True), ("pin", rb"(?m)^\s+PIN\s+(\S+)\s*$", False)],
               "def": [("component", rb"(?ms)^\s*COMPONENTS\s+\d+\s*;\s*-\s+(\S+)", False),
                       ("net", rb"(?ms)^\s*NETS\s+\d+\s*;\s*-\s+(\S+)", False),
                       ("pin", rb"(?ms)^\s*PINS\s+\d+\s*;\s*-\s+(\S+)", False),
                       ("design", rb"(?m)^DESIGN\s+(\S+)", False)]}[kind]
    for what, pattern, in_other in renames:
        old = first_name(data, pattern)
        if old is None:
            continue
        for n in NAME_LENGTHS:
            new = b"n" * n
            yield "name-%s-%d" % (what, n), rename_word(data, old, new), (
                rename_word(other, old, new) if in_other else other)
    rng = ctx.rng("lefdef/%s/%s/line" % (design, kind))
    for n in (1023, 1024, 5000, 100000):
        yield "line-%d" % n, fuzzlib.long_line(data, rng, n)
        yield "comment-%d" % n, fuzzlib.insert_byte(data, rng, b"\n#" + b"c" * n + b"\n")
    yield "nul", fuzzlib.insert_byte(data, ctx.rng("lefdef/%s/%s/nul" % (design, kind)))
    yield "byte-ff", fuzzlib.insert_byte(data, ctx.rng("lefdef/%s/%s/ff" % (design, kind)), b"\xff")
    yield "unterminated-quote", fuzzlib.insert_byte(data, ctx.rng("lefdef/%s/%s/quote" % (design, kind)), b' "')
    for k in range(RANDOM):
        m, steps = fuzzlib.random_mutations(data, ctx.rng("lefdef/%s/%s/random/%d" % (design, kind, k)))
        yield "random-%d-%s" % (k, "+".join(steps)), m


SECTION = rb"(?ms)^[ \t]*%s[ \t]+-?\d+[ \t]*;.*?^[ \t]*END[ \t]+%s[ \t]*\r?\n?"
COMPONENT = re.compile(rb"(?m)^([ \t]*-[ \t]+)(\S+)([ \t]+)(\S+)([^;]*;)")
MACRO = rb"(?ms)^MACRO[ \t]+%s[ \t]*\r?\n.*?^END[ \t]+%s[ \t]*\r?\n?"


def section(data, name):
    """The match of a DEF section from its count line to its END line, None when there is none."""
    return re.search(SECTION % (name, name), data)


def components(data):
    """(name, macro, match) of the components of a DEF, in file order."""
    sec = section(data, b"COMPONENTS")
    if not sec:
        return []
    return [(m.group(2), m.group(4), m) for m in COMPONENT.finditer(data, sec.start(), sec.end())
            if m.group(2) != b"COMPONENTS"]


def with_macro(data, comp, macro):
    """The DEF with the macro of one component (a components() entry) replaced."""
    m = comp[2]
    return data[:m.start(4)] + macro + data[m.end(4):]


def macro_block(lef, name):
    return re.search(MACRO % (re.escape(name), re.escape(name)), lef)


def without_macros(lef, names):
    for n in names:
        m = macro_block(lef, n)
        if m:
            lef = lef[:m.start()] + lef[m.end():]
    return lef


def net_reference(data):
    """The first "( component pin )" of the NETS section that names a component: (match of the
    component, match of the pin) spans, None when there is none."""
    sec = section(data, b"NETS")
    if not sec:
        return None
    for m in re.finditer(rb"\([ \t]*(\S+)[ \t]+(\S+)[ \t]*\)", data[sec.start():sec.end()]):
        if m.group(1) not in (b"PIN", b"*"):
            return [(sec.start() + m.start(k), sec.start() + m.end(k)) for k in (1, 2)]
    return None


def replace_span(data, span, text):
    return data[:span[0]] + text + data[span[1]:]


def semantic_edits(lef, def_):
    """(label, lef, def) of the edits of what a design means; both files stay well-formed."""
    for name in (b"COMPONENTS", b"NETS", b"PINS", b"SPECIALNETS"):
        m = section(def_, name)
        if m:
            yield "no-%s" % name.decode(), lef, def_[:m.start()] + def_[m.end():]
            yield "empty-%s" % name.decode(), lef, def_[:m.start()] + name + b" 0 ;\nEND " + name + b"\n" + def_[m.end():]
    for count in (b"2000000000", b"2147483647"):
        m = re.search(rb"(?m)^([ \t]*SPECIALNETS[ \t]+)(-?\d+)", def_)
        if m:
            yield "specialnets-%s" % count.decode(), lef, def_[:m.start(2)] + count + def_[m.end(2):]
        else:
            at = def_.rindex(b"END DESIGN")
            yield ("specialnets-%s" % count.decode(), lef,
                   def_[:at] + b"SPECIALNETS " + count + b" ;\nEND SPECIALNETS\n" + def_[at:])
    comps = components(def_)
    for kind, pick in (("fixed", lambda c: b"FIXED" in c[2].group(5)), ("placed", lambda c: b"PLACED" in c[2].group(5)),
                       ("unplaced", lambda c: b"FIXED" not in c[2].group(5) and b"PLACED" not in c[2].group(5))):
        chosen = [c for c in comps if pick(c)]
        if chosen:
            yield "%s-component-macro-unknown" % kind, lef, with_macro(def_, chosen[0], b"NOSUCHMACRO")
            yield "%s-component-macro-removed" % kind, without_macros(lef, [chosen[0][1]]), def_
    if comps:
        every = def_
        for c in reversed(comps):
            every = with_macro(every, c, c[1] + b"_gone")
        yield "every-macro-unknown", lef, every
        first = comps[0][2]
        yield "component-twice", lef, def_[:first.end()] + b"\n" + def_[first.start():first.end()] + def_[first.end():]
        sec = section(def_, b"COMPONENTS")
        body = def_[sec.start():sec.end()]
        yield "every-component-fixed", lef, def_[:sec.start()] + re.sub(rb"\+[ \t]*(PLACED|UNPLACED)\b", b"+ FIXED", body).replace(
            b"+ FIXED ;", b"+ FIXED ( 0 0 ) N ;") + def_[sec.end():]
        yield "every-component-unplaced", lef, def_[:sec.start()] + re.sub(
            rb"\+[ \t]*(PLACED|FIXED)[ \t]*\([^)]*\)[ \t]*\S+", b"", body) + def_[sec.end():]
        used = list(dict.fromkeys(c[1] for c in comps))
        pads = [n for n in used if macro_block(lef, n) and re.search(rb"(?m)^\s*CLASS\s+PAD\b", macro_block(lef, n).group(0))]
        if pads:
            yield "pad-macros-removed", without_macros(lef, pads), def_
        block = macro_block(lef, comps[0][1])
        if block:
            text = block.group(0)
            at = block.start()
            yield "macro-twice", lef[:block.end()] + text + lef[block.end():], def_
            for label, new in (("size-0", re.sub(rb"SIZE\s+\S+\s+BY\s+\S+", b"SIZE 0 BY 0", text)),
                               ("no-size", re.sub(rb"(?m)^\s*SIZE\s[^;]*;\s*\n", b"", text)),
                               ("class-pad", re.sub(rb"CLASS\s+[^;]*;", b"CLASS PAD ;", text)),
                               ("class-block", re.sub(rb"CLASS\s+[^;]*;", b"CLASS BLOCK ;", text)),
                               ("class-cover", re.sub(rb"CLASS\s+[^;]*;", b"CLASS COVER ;", text))):
                if new != text:
                    yield "macro-" + label, lef[:at] + new + lef[block.end():], def_
        yield "no-macros", without_macros(lef, re.findall(rb"(?m)^MACRO[ \t]+(\S+)", lef)), def_
    ref = net_reference(def_)
    if ref:
        yield "net-component-unknown", lef, replace_span(def_, ref[0], b"nosuchcomponent")
        yield "net-pin-unknown", lef, replace_span(def_, ref[1], b"NOSUCHPIN")
        comp, pin = def_[ref[0][0]:ref[0][1]], def_[ref[1][0]:ref[1][1]]
        macro = dict((c[0], c[1]) for c in comps).get(comp)
        block = macro_block(lef, macro) if macro else None
        if block:
            pin_block = re.search(rb"(?ms)^[ \t]*PIN[ \t]+" + re.escape(pin) + rb"[ \t]*\r?\n.*?^[ \t]*END[ \t]+"
                                  + re.escape(pin) + rb"[ \t]*\r?\n", block.group(0))
            if pin_block:
                a, b = block.start() + pin_block.start(), block.start() + pin_block.end()
                yield "macro-pin-removed", lef[:a] + lef[b:], def_
    nets = section(def_, b"NETS")
    if nets:
        first = re.search(rb"(?m)^[ \t]*-[ \t][^;]*;[ \t]*\r?\n", def_[nets.start():nets.end()])
        if first:
            a, b = nets.start() + first.start(), nets.start() + first.end()
            yield "net-twice", lef, def_[:b] + def_[a:b] + def_[b:]
    die = re.search(rb"(?m)^[ \t]*DIEAREA[^;]*;[ \t]*\r?\n", def_)
    if die:
        yield "no-diearea", lef, def_[:die.start()] + def_[die.end():]
        yield "diearea-empty", lef, def_[:die.start()] + b"DIEAREA ( 0 0 ) ( 0 0 ) ;\n" + def_[die.end():]
        pts = re.findall(rb"\(\s*(-?\d+)\s+(-?\d+)\s*\)", die.group(0))
        if len(pts) == 2:
            yield "diearea-inverted", lef, def_[:die.start()] + b"DIEAREA ( %s %s ) ( %s %s ) ;\n" % (
                pts[1] + pts[0]) + def_[die.end():]
    units = re.search(rb"(?m)^[ \t]*UNITS[ \t]+DISTANCE[^;]*;[ \t]*\r?\n", def_)
    if units:
        yield "def-no-units", lef, def_[:units.start()] + def_[units.end():]
    lef_units = re.search(rb"(?ms)^[ \t]*UNITS[ \t]*\r?\n.*?^[ \t]*END[ \t]+UNITS[ \t]*\r?\n", lef)
    if lef_units:
        yield "lef-no-units", lef[:lef_units.start()] + lef[lef_units.end():], def_


SPECIAL = {
    "missing": fuzzlib.MISSING,
    "empty": b"",
    "directory": fuzzlib.DIRECTORY,
    "dev-null": fuzzlib.Link("/dev/null"),
    "dev-zero": fuzzlib.Link("/dev/zero"),
    "dev-urandom": fuzzlib.Link("/dev/urandom"),
    "link-to-itself": None,               # a link to its own name
    "unreadable": fuzzlib.Link("/proc/self/mem"),  # opens, but every read fails (also for root)
    "nul-bytes": b"\0" * 100000,
}
# What the import writes besides the run's other outputs, and what the run needs from the
# directory on this road.
IMPORT_OUTPUTS = ["list", "n100.hg", "n100.part.10", "default.blk"]


def file_cases(ctx, design):
    name, lef, lef_data, def_, def_data, prm = design
    base = {lef: lef_data, def_: def_data}

    def case(label, changes, args=(lef, def_), names=None, readonly=()):
        files = run_files(ctx, prm, base)
        files.update(changes)
        if names is None:  # the inputs that the case changed or gave in another place
            names = tuple(p for p in (lef, def_) if p in changes or args != (lef, def_))
        return fuzzlib.Case("lefdef-files", "%s/%s" % (name, label), files, args=list(args), names=names,
                            readonly=readonly)

    for path in (lef, def_):
        which = "lef" if path == lef else "def"
        for label, entry in SPECIAL.items():
            yield case("%s-%s" % (which, label), {path: fuzzlib.Link(path) if entry is None else entry})
    yield case("both-missing", {lef: fuzzlib.MISSING, def_: fuzzlib.MISSING})
    yield case("lef-twice", {}, args=(lef, lef))
    yield case("def-twice", {}, args=(def_, def_))
    yield case("swapped", {}, args=(def_, lef))
    yield case("third-argument", {}, args=(lef, def_, "extra"))
    yield case("in-a-directory", {"in/" + lef: lef_data, "in/" + def_: def_data}, args=("in/" + lef, "in/" + def_))
    yield case("empty-names", {}, args=("", ""))
    for path in IMPORT_OUTPUTS:
        for label, entry in (("directory", fuzzlib.DIRECTORY), ("dev-full", fuzzlib.Link("/dev/full"))):
            yield case("%s-%s" % (path, label), {path: entry}, names=(path,))
        yield case("%s-read-only" % path, {path: b""}, names=(path,), readonly=(path,))
    # The picture files' messages name them by these words.
    for path, entry in (("fl.prm", fuzzlib.MISSING), ("n100-fp", fuzzlib.MISSING), ("n100-fp", b"a file\n")):
        yield case("%s-%s" % (path, "missing" if entry is fuzzlib.MISSING else "a-file"), {path: entry},
                   names=(path, "area_s", "area_l", "area_full"))


def cases(ctx):
    for design in designs(ctx):
        name, lef, lef_data, def_, def_data, prm = design
        for kind, path, data, other_path, other in (("lef", lef, lef_data, def_, def_data),
                                                    ("def", def_, def_data, lef, lef_data)):
            for m in mutations(ctx, name, kind, data, other):
                label, mutated = m[0], m[1]
                both = len(m) > 2 and m[2] is not other
                files = run_files(ctx, prm, {path: mutated, other_path: m[2] if both else other})
                # A line naming the changed file (where the reader or the import rejects it)
                # names the fault, also when the run stops later for want of what it lacked.
                yield fuzzlib.Case(kind, "%s/%s" % (name, label), files, args=[lef, def_],
                                   names=(path, other_path) if both else (path,))
        seen = set()
        for label, lef_edit, def_edit in semantic_edits(lef_data, def_data):
            if (lef_edit, def_edit) in seen or (lef_edit == lef_data and def_edit == def_data):
                continue  # an edit that changes nothing in this design, or the same as another
            seen.add((lef_edit, def_edit))
            files = run_files(ctx, prm, {lef: lef_edit, def_: def_edit})
            yield fuzzlib.Case("lefdef-semantic", "%s/%s" % (name, label), files, args=[lef, def_], names=(lef, def_))
        yield from file_cases(ctx, design)


def read_run(run_dir, path, limit=1 << 24):
    """A regular file of the run (never a device that the case put there), "" when there is none."""
    full = os.path.join(run_dir, path)
    if os.path.islink(full) or not os.path.isfile(full):
        return ""
    try:
        with open(full, "rb") as f:
            return f.read(limit).decode("latin-1")
    except OSError:
        return ""


def check(case, run_dir):
    problems = []
    out = read_run(run_dir, os.path.join("..", "stdout"))
    err = read_run(run_dir, os.path.join("..", "stderr")).split("\n")
    # Every reader failure is reported naming its file first, and a file read only part-way is
    # not a normal run.
    for k, line in enumerate(err):
        if line == "Reader returns bad status." and not (
                k > 0 and re.match(r"ERROR \((LEF|DEF)\): (%s)[:]" % "|".join(re.escape(a) for a in case.args[:2]),
                                   err[k - 1])):
            problems.append("a reader failure without a line naming the file: %r" % (err[k - 1] if k else ""))
        if READER_ERROR.match(line):
            problems.append("status 0 after the reader error %r" % line[:120])
    comps = re.search(r"^Number of Components: (-?\d+)$", out, re.M)
    pads = re.search(r"^Number of Fixed Pads:(-?\d+)$", out, re.M)
    cells = re.search(r"^ Cell = (\d+),", out, re.M)
    groups = group_sizes(os.path.join(run_dir, "default.blk"))
    if comps and pads and cells and groups is not None:
        declared = sum(n for n, _ in groups)
        members = sum(m for _, m in groups)
        if declared != members:
            problems.append("default.blk: the groups declare %d members and list %d" % (declared, members))
        if members + int(pads.group(1)) != int(comps.group(1)):
            problems.append("default.blk lists %d components and %s pad cells, the design has %s"
                            % (members, pads.group(1), comps.group(1)))
        if len(groups) != int(cells.group(1)):
            problems.append("default.blk holds %d groups, the floorplan %s cells" % (len(groups), cells.group(1)))
    return problems


def group_sizes(path):
    """(declared, listed) members of every group of "default.blk", read line by line (its lines can
    be long); None when it is not a regular file."""
    if os.path.islink(path) or not os.path.isfile(path):
        return None
    groups = []
    with open(path, "rb") as f:
        for line in f:
            m = re.match(rb"group \d+ \(block number:(\d+)\)", line)
            if m:
                groups.append([int(m.group(1)), 0])
            elif line.startswith(b"  ") and len(line) > 2 and not line[2:3].isspace() and groups:
                groups[-1][1] += 1
    return [tuple(g) for g in groups]
