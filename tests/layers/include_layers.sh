#!/bin/sh
# Checks that every unit under SRC includes only headers of its own layer and the layers below:
#   1 platform/<lib>/  stand-ins for outside libraries: only their own folder
#   2 core/ records (circuit, limits, parameters, random, pins, bookshelf, globals, the older
#     netlist reader inputdata)
#   3 floorplan/
#   4 via/, fault/, lefdef/
#   5 the run: core/run, core/driver, core/initial, core/fileio
# Inside layer 4: from floorplan/ only the packing and its work areas (sequence.h, dcl.h), except
# the white-space insertion (via/whitespace.*), which works on the optimiser's internals, and the
# LEF/DEF import, which also calls the clustering and the hypergraph (clustering.h, partition.h);
# only the via-planning driver (via/via_planning.*) includes fault tolerance, and it also places
# the pins (objective.h) and hands the candidate list (candidates.h) to white-space insertion.
#
#   include_layers.sh SRC [--expect N]
# prints one line per forbidden include; exits 1 when there are any (with --expect N: exits 0
# exactly when there are N, for the check's own test on a fixture tree).
set -u
src=$1
expect=${3:-}

layer_of() {  # path relative to SRC -> layer number, 0 if it is not ours
  case $1 in
    platform/*) echo 1 ;;
    core/run.*|core/driver.*|core/initial.*|core/fileio.*) echo 5 ;;
    core/*) echo 2 ;;
    floorplan/*) echo 3 ;;
    via/*|fault/*|lefdef/*) echo 4 ;;
    *) echo 0 ;;
  esac
}

# allowed FROM TO: 0 when FROM (a unit) may include TO (a header), both relative to SRC
allowed() {
  from=$1 to=$2
  lf=$(layer_of "$from") lt=$(layer_of "$to")
  [ "$lt" -eq 0 ] && return 0
  if [ "$lf" -eq 1 ]; then
    [ "${from#platform/*/}" != "$from" ] || return 1
    [ "$(echo "$from" | cut -d/ -f1-2)" = "$(echo "$to" | cut -d/ -f1-2)" ]
    return
  fi
  [ "$lt" -le "$lf" ] || return 1
  if [ "$lf" -eq 4 ]; then
    case $to in
      floorplan/sequence.h|floorplan/dcl.h) ;;
      floorplan/clustering.h|floorplan/partition.h) case $from in lefdef/*) ;; *) return 1 ;; esac ;;
      floorplan/objective.h|floorplan/candidates.h) case $from in via/whitespace.*|via/via_planning.*) ;; *) return 1 ;; esac ;;
      floorplan/*) case $from in via/whitespace.*) ;; *) return 1 ;; esac ;;
      fault/*) case $from in fault/*|via/via_planning.*) ;; *) return 1 ;; esac ;;
    esac
  fi
  return 0
}

bad=0
for f in $(cd "$src" && find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort); do
  dir=$(dirname "$f")
  for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$src/$f"); do
    if [ -f "$src/$dir/$inc" ]; then
      to=$(cd "$src/$dir" && cd "$(dirname "$inc")" && pwd)/$(basename "$inc")
      to=${to#$(cd "$src" && pwd)/}
    elif [ -f "$src/$inc" ]; then
      to=$inc
    else
      continue  # not one of ours
    fi
    if ! allowed "$f" "$to"; then
      echo "$f: includes $to (layer $(layer_of "$f") may not include layer $(layer_of "$to") here)"
      bad=$((bad + 1))
    fi
  done
done

if [ -n "$expect" ]; then
  [ "$bad" -eq "$expect" ] || { echo "expected $expect forbidden includes, found $bad"; exit 1; }
  exit 0
fi
[ "$bad" -eq 0 ]
