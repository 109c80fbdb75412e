#!/bin/sh
# The fuzz harness judged on a stand-in program (standin.py) per outcome: the harness must report
# each outcome by its name, and fail (status 1) exactly on a hang, a crash, a sanitizer report, a
# status 0 with bad output and a failed run that does not end with status 1 on the line naming an
# input read in part, rejected or not read (on standard error when standard output is lost).
#   harness_outcomes.sh PYTHON FUZZ_PY STANDIN_PY
python=$1
fuzz=$2
standin=$3
failed=0
# The stand-in needs none of the shared LEF/DEF designs, whose cases take most of the time the
# harness spends building its cases.
FP_SHARED_DATA_DIR=/dev/null
export FP_SHARED_DATA_DIR
check() {  # outcome, expected harness status, expected word in the table's reproducer line[, case id]
  out=$(FAKE_OUTCOME=$1 "$python" "$fuzz" --bin "$standin" --only "^${4:-run:args-1-x}\$" --timeout 2 \
        --memory-limit 200 -j 1 2>&1)
  status=$?
  if [ "$status" -ne "$2" ] || ! printf '%s\n' "$out" | grep -q "$3"; then
    echo "stand-in outcome $1: harness status $status (expected $2), output:"
    printf '%s\n' "$out"
    failed=1
  fi
}
check normal 0 "| run | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 |"
check clean 0 "| run | 0 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 |"
check hang 1 "\[hang\]"
check crash 1 "\[crash\] signal 11"
check sanitizer 1 "\[sanitizer\] ERROR: AddressSanitizer"
check memory 1 "\[memory\] [0-9]* MB resident, more than 200 MB"
check overlap 1 "\[bad status 0\] blocks 1 and 2 overlap on tier 0"
check nan 1 "\[bad status 0\] n100_1.00.txt holds 'nan'"
check wrapped 1 "\[bad status 0\] n100-fp/n100_layer_0.plt holds the wrapped number -2147483639"
# A read-only output stops the program writing it (also when the harness runs as root), and a
# normal end after one is bad output.
check normal 0 "| read-only | 0 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 |" "read-only:n100_1.00.txt/empty/layers=1"
check normal 1 "\[bad status 0\] via_rt.txt is read-only" "read-only:via_rt.txt/empty/layers=1"
# A LEF or DEF read in part: the failed run must end on the line naming where reading stopped.
check partial-named 0 "| def | 0 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 |" "def:pad/truncate-0"
check partial-unnamed 1 "\[bad error\] status 1: an input read in part, rejected or not read (design.def), and the last line is 'Null" \
      "def:pad/truncate-0"
check partial-named-255 1 "\[bad error\] status 255: status 255 after an input read in part, rejected or not read (design.def)" \
      "def:pad/truncate-0"
# A .pl that cannot be opened: the run ends with status 1 on the line naming it, on one tier too.
check not-read-named 0 "| files | 0 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 |" "files:n100.pl/missing/layers=2"
check not-read-unnamed 1 "\[bad error\] status 1: an input read in part, rejected or not read (n100.pl), and the last line is 'Tier" \
      "files:n100.pl/missing/layers=2"
check normal 1 "\[bad status 0\] status 0 after an input read in part, rejected or not read (n100.pl)" \
      "files:n100.pl/missing/layers=1"
# Standard output on a full device: standard error names the rejected graph.
check stdout-lost-named 0 "| run | 0 | 1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 1 |" "run:stdout-full/graph-rejected"
check stdout-lost-unnamed 1 "\[bad error\] status 1: standard output lost after an input read in part, rejected or not read (data/G_2/G_1.txt), and standard error ends 'floorplanner: cannot write" \
      "run:stdout-full/graph-rejected"
# A repair graph rejected by its reader ends the run with status 1, never 0.
check graph-rejected 1 "\[bad status 0\] status 0 after an input read in part, rejected or not read (data/G_2/G_1.txt)" \
      "repair-graph:form-empty"
[ "$failed" -eq 0 ] && echo "20 passed, 0 failed"
exit $failed
