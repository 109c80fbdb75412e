"""Input class "read-only": outputs that cannot be opened. The working directory, "data/" or
"n100-fp/" read-only, or one output file of a one-tier or a two-tier run (every record file that
the run appends to, and the files it writes anew) already there and read-only. Such a run names
every file it lost, goes on writing the others, and ends with status 1 and a last line naming the
lost files; status 0 is bad output.

Root opens a read-only file all the same, so the harness runs these cases as an unprivileged user
(fuzz.py: setpriv) when it runs as root, and leaves them out with a note where it cannot."""
import os
import runpy

import fuzzlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUTS = runpy.run_path(os.path.join(HERE, "files.py"))["OUTPUTS"]
# The messages of the one-tier picture files name them by these words.
PICTURE_WORDS = ("area_s", "area_l", "area_full")


def cases(ctx):
    for tiers, outputs in sorted(OUTPUTS.items()):
        top = tuple(p for p in outputs if "/" not in p)
        dirs = [(".", top), ("n100-fp", ("n100-fp",) + PICTURE_WORDS)]
        if tiers == 2:
            dirs.append(("data", ("data/",)))
        for path, names in dirs:
            files = ctx.base_files("n10", ctx.prm_with(b"layers %d" % tiers))
            yield fuzzlib.Case("read-only", "%s/layers=%d" % ("working-directory" if path == "." else path, tiers),
                               files, names=names, readonly=(path,))
        for path in outputs:
            # An earlier run's file, or an empty one.
            for label, content in (("empty", b""), ("earlier-record", b"an earlier record\n")):
                files = ctx.base_files("n10", ctx.prm_with(b"layers %d" % tiers))
                files[path] = content
                yield fuzzlib.Case("read-only", "%s/%s/layers=%d" % (path, label, tiers), files,
                                   names=(path,) + PICTURE_WORDS, readonly=(path,))
