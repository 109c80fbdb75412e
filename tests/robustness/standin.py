#!/usr/bin/env python3
"""A stand-in for the floorplanner that ends as FAKE_OUTCOME says, so that the fuzz harness can be
shown to tell every outcome apart: normal, clean, hang, crash, sanitizer, memory, overlap, nan, wrapped,
partial-named and partial-unnamed (a DEF read in part, the run ending on the line naming it or on a
consequence), partial-named-255 (ending on that line with status 255), graph-rejected (a repair graph
rejected by its reader, the run ending normally), not-read-named and not-read-unnamed (a .pl that
cannot be opened, the run ending on the line naming it or on the stop that followed), stdout-lost-named
and stdout-lost-unnamed (standard output on a full device after a rejected repair graph, standard error
naming the graph or not)."""
import os
import signal
import sys
import time

outcome = os.environ.get("FAKE_OUTCOME", "normal")
if outcome == "hang":
    time.sleep(3600)
if outcome == "crash":
    os.kill(os.getpid(), signal.SIGSEGV)
if outcome == "sanitizer":
    sys.stderr.write("==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x1\n")
    sys.exit(1)
if outcome == "memory":
    hog = bytearray(400 << 20)  # 400 MB, every page touched
    time.sleep(3600)
if outcome == "clean":
    print("n100.blocks: line 7: expected a block line")
    sys.exit(1)
if outcome.startswith("partial"):
    sys.stderr.write("ERROR (DEF): design.def:31: expected ';', found end of file\nReader returns bad status.\n")
    print("Null pointer: no net information! (design n100 read from design.def has no nets)")
    if outcome.startswith("partial-named"):
        print("Error: design.def was read only up to line 31, where its reader stopped; the run used what was read "
              "before.")
    sys.exit(255 if outcome == "partial-named-255" else 1)
if outcome.startswith("not-read"):
    print("Cannot open .pl file n100.pl for read!")
    print("Tier assignment into 2 tiers needs the nets of the design, and the design has none.")
    if outcome == "not-read-named":
        print("Error: n100.pl could not be read; the run went on without it.")
    sys.exit(1)
if outcome.startswith("stdout-lost"):
    # Standard output is on a full device: nothing written there arrives.
    sys.stderr.write("floorplanner: cannot write standard output: No space left on device\n")
    if outcome == "stdout-lost-named":
        sys.stderr.write("Error: data/G_2/G_1.txt was rejected at line 2; the repair solvers were not run.\n")
    sys.stderr.flush()
    os._exit(1)
if outcome == "graph-rejected":
    print("data/G_2/G_1.txt: line 2: Source 6 outside 0..5")
# Two blocks on tier 0; they overlap in the "overlap" outcome.
second = (50, 0, 150, 40) if outcome == "overlap" else (100, 0, 150, 40)
with open("n100-fp/cell.dat", "w") as f:
    for x1, y1, x2, y2 in ((0, 0, 100, 50), second):
        f.write("\n\n")
        for x, y in ((x1, y1), (x1, y2), (x2, y2), (x2, y1), (x1, y1)):
            f.write("%7.0f  %7.0f %7.0f\n" % (x, y, 0))
with open("n100-fp/n100_layer_0.plt", "w") as f:
    f.write("plot '-' w l\n0 0 0\n%d 50 0\nEOF\n" % (-2147483639 if outcome == "wrapped" else 150))
with open("n100_1.00.txt", "a") as f:
    f.write("Circuit:n100\n 2; 0; 0; %s\n" % ("nan" if outcome == "nan" else "1.00"))
print(" Cell = 2, ExtCells = 0, Nets = 0\n")
print(" *** normally terminated.")
