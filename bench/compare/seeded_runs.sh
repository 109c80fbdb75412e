#!/bin/sh
# Seeded runs of a floorplanner binary over a fixed set of circuits and settings, for
# byte-for-byte comparisons of the output files before and after a change that must not
# alter behaviour.
#
#   seeded_runs.sh BINARY OUTDIR           run every case into OUTDIR/<case>/
#   seeded_runs.sh --compare REV [OUTDIR]  build REV and the working tree, run both, diff
#
# Every case runs in a fresh directory holding the circuit (renamed n100) and "fl.prm".
# CPU times are the only fields that differ between identical runs; they are masked in
# standard output and in the result table before comparing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
data=${FP_GSRC_DIR:-$top/tests/data/gsrc}
[ -d "$data" ] || data=$top/../shared/data/gsrc

run_cases() {
  bin=$1 out=$2
  rm -rf "$out" && mkdir -p "$out"
  for circ in n100 n300 ami33; do
    for tiers in 1 2 4; do
      for opt in 0 1; do
        case_dir=$out/$circ-t$tiers-o$opt
        mkdir -p "$case_dir/n100-fp" "$case_dir/data"
        for ext in blocks pl nets; do cp "$data/$circ.$ext" "$case_dir/n100.$ext"; done
        sed -e 's/^iterations .*/iterations 20/' -e "s/^layers .*/layers $tiers/" \
          "$top/examples/fl.prm.fast" > "$case_dir/fl.prm"
        sed -i "s/^end\$/opt_method $opt\nend/" "$case_dir/fl.prm"
        (cd "$case_dir" && FLOORPLANNER_SEED=12345 "$bin" > stdout.txt 2> stderr.txt; echo "status $?" >> stdout.txt)
        sed -i -e 's/^Time consumed: .*/Time consumed: <t>/' \
               -e 's/^\(\[TOTAL\]\[Time:\).*/\1<t>/' \
               -e 's/^\(Inter-layer Via Planning Time:\).*/\1<t>/' "$case_dir/stdout.txt"
        for t in "$case_dir"/data/ILP_data.txt "$case_dir"/data/Heu_data.txt; do
          [ -f "$t" ] && sed -i 's/Time:[0-9.]*$/Time:<t>/' "$t"
        done
        for t in "$case_dir"/n100_*.txt; do
          [ -f "$t" ] && sed -i -E 's/\);? +[0-9]+\.[0-9]+; /) <t>; /' "$t"
        done
        for t in "$case_dir"/n100-fp/n100_0.*.txt; do
          [ -f "$t" ] && sed -i -E 's/(PartMergeTime|DetailInsertTime):[0-9.]+/\1:<t>/' "$t"
        done
      done
    done
  done
}

if [ "${1:-}" = "--compare" ]; then
  rev=$2 work=${3:-$(mktemp -d)}
  git -C "$top" worktree add --detach "$work/base" "$rev" >/dev/null
  trap 'git -C "$top" worktree remove --force "$work/base"' EXIT
  cmake -S "$work/base" -B "$work/base-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/base-build" --target floorplanner -j"${JOBS:-6}" >/dev/null
  cmake -S "$top" -B "$work/head-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$work/head-build" --target floorplanner -j"${JOBS:-6}" >/dev/null
  run_cases "$work/base-build/floorplanner" "$work/base-out"
  run_cases "$work/head-build/floorplanner" "$work/head-out"
  if diff -r "$work/base-out" "$work/head-out"; then
    echo "identical: $(ls "$work/head-out" | wc -l) cases, $rev against the working tree"
  else
    echo "outputs differ ($work)"; exit 1
  fi
else
  [ $# -eq 2 ] || { echo "usage: $0 BINARY OUTDIR | --compare REV [OUTDIR]" >&2; exit 2; }
  run_cases "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "$2"
fi
