// The selection's work arrays as vectors, for tests and benchmarks that set up a move without
// the run driver (no test framework here, so benchmarks include it too).
#ifndef FP_TESTS_FLOORPLAN_SELECTION_ARRAYS_H
#define FP_TESTS_FLOORPLAN_SELECTION_ARRAYS_H

#include <vector>

#include "floorplan/dcl.h"

namespace movetest {

// The selection's work arrays, sized as the run driver sizes them for n blocks and `nets` nets,
// and hooked into the process-wide pointers.
struct SelectionArrays {
  void Attach(int n, int nets) {
    sav_b.assign(n + 2, 0.0);
    sav_r.assign(n + 2, 0.0);
    mod_h.assign(n + 1, 0);
    mod_v.assign(n + 1, 0);
    ntmod.assign(nets + 1, 0);
    lna_h.assign(nets + 1, 0.0);
    lna_v.assign(nets + 1, 0.0);
    ldstb_sav = sav_b.data();
    ldstr_sav = sav_r.data();
    ndmodfl_h = mod_h.data();
    ndmodfl_v = mod_v.data();
    ntmodfl = ntmod.data();
    ntlna_h = lna_h.data();
    ntlna_v = lna_v.data();
  }
  std::vector<double> sav_b, sav_r, lna_h, lna_v;
  std::vector<int> mod_h, mod_v, ntmod;
};

}  // namespace movetest

#endif
