"""Input class "run": what the run takes besides files. Command-line arguments (one of them
selects nothing, two or more the LEF/DEF input), FLOORPLANNER_SEED values, and standard output
on a full device or closed, standard input or error closed."""
import fuzzlib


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
