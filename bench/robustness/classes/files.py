"""Input class "files": missing and special files where the run reads or writes one. Every input
file (the bookshelf files, "fl.prm", the repair graph) of a one-tier and a two-tier run missing,
empty, a directory, a device (/dev/zero, /dev/null, /dev/urandom), a link to itself or a file of
NUL bytes; the output directories missing or files; every output file of a one-tier and a two-tier
run on a full device (/dev/full) or a directory.

A .pl or .nets that cannot be opened (missing, a link to itself) is an input the run goes on
without: on any tier count it must end with status 1 and the line naming the file last (the
harness's rule of incomplete inputs). A bookshelf file that is a directory is refused where it is
opened, the run's last line naming it."""

import fuzzlib

INPUTS = ["n100.blocks", "n100.pl", "n100.nets", "fl.prm", "data/G_2/G_1.txt"]
SPECIAL = {
    "missing": fuzzlib.MISSING,
    "empty": b"",
    "directory": fuzzlib.DIRECTORY,
    "dev-zero": fuzzlib.Link("/dev/zero"),
    "dev-null": fuzzlib.Link("/dev/null"),
    "dev-urandom": fuzzlib.Link("/dev/urandom"),
    "nul-bytes": b"\0" * 100000,
}
# The bookshelf files that the run goes on without when they cannot be opened, and the forms of
# them that cannot be: the run must end with status 1 and the line naming the file last.
NOT_OPENED = {"n100.pl": ("missing", "link-to-itself"), "n100.nets": ("missing", "link-to-itself")}
# Files that via planning and fault tolerance write in every run.
VIA_RECORDS = ["via_assignment.txt", "via_rt.txt", "vp_table1.txt", "n100-fp/n100_0.0001_1.txt",
               "n100-fp/n100_Heu_data.txt", "n100-fp/n100_ILP_data.txt"]
OUTPUTS = {
    1: ["celpos", "n100-fp/n100_area_s.v", "n100-fp/n100_area_l.v", "n100-fp/n100_wznet_0.v",
        "n100-fp/n100_wznet.v", "n100.fixed", "n100-fp/cell.dat", "n100_1.00.txt",
        "n100-fp/n100_layer_0.plt"] + VIA_RECORDS,
    2: ["n100-fp/cell.dat", "n100-fp/n100_layer_0.plt", "n100-fp/n100_layer_1.plt", "n100_1.00.txt",
        "layer_partition.txt", "n100.hg", "data/ILP_data.txt", "data/ILP_Flow.txt", "data/Heu_data.txt",
        "data/Heu_Flow.txt"] + VIA_RECORDS,
}
# Files the run leaves empty on bookshelf input: nothing is lost on a full device.
LEFT_EMPTY = {"celpos", "n100-fp/n100_area_s.v", "n100-fp/n100_area_l.v", "n100.fixed"}
# The messages of the one-tier picture files name them by these words.
PICTURE_WORDS = ("area_s", "area_l", "area_full")


def cases(ctx):
    for path in INPUTS:
        forms = list(SPECIAL.items()) + [("link-to-itself", fuzzlib.Link(path))]
        # fl.prm sets the tier count itself.
        for tiers in ((None,) if path == "fl.prm" else (1, 2)):
            for name, entry in forms:
                files = ctx.base_files("n10", None if tiers is None else ctx.prm_with(b"layers %d" % tiers))
                files[path] = entry
                label = "%s/%s" % (path, name) + ("" if tiers is None else "/layers=%d" % tiers)
                incomplete = (path,) if path in NOT_OPENED and name in NOT_OPENED[path] else ()
                yield fuzzlib.Case("files", label, files, names=(path,), incomplete=incomplete)
    for d in ("n100-fp", "data"):
        for name, entry in (("missing", fuzzlib.MISSING), ("a-file", b"not a directory\n")):
            for tiers in (1, 2):
                files = ctx.base_files("n10", ctx.prm_with(b"layers %d" % tiers))
                files[d] = entry
                if d == "data":
                    files["data/G_2/G_1.txt"] = fuzzlib.MISSING
                yield fuzzlib.Case("files", "%s/%s/layers=%d" % (d, name, tiers), files, names=(d,) + PICTURE_WORDS)
    for tiers, outputs in OUTPUTS.items():
        for path in outputs:
            forms = [("directory", fuzzlib.DIRECTORY)]
            if path not in LEFT_EMPTY:
                forms.append(("dev-full", fuzzlib.Link("/dev/full")))
            for name, entry in forms:
                files = ctx.base_files("n10", ctx.prm_with(b"layers %d" % tiers))
                files[path] = entry
                yield fuzzlib.Case("files", "%s/%s/layers=%d" % (path, name, tiers), files,
                                   names=(path,) + PICTURE_WORDS)


def check_error(case, run_dir):
    """A bookshelf file that is a directory is refused where it is opened: the run's last line
    names it as no regular file."""
    path, form = case.label.split("/")[:2]
    if not (path.startswith("n100.") and path in INPUTS and form == "directory"):
        return []
    last = fuzzlib.last_line(run_dir, "stdout")
    expected = "%s: not a regular file (a directory)" % path
    return [] if last == expected else ["%s is a directory, and the last line is %r" % (path, last[:120])]
