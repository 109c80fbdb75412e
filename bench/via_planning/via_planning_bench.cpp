// The whole run split by phase on the real GSRC circuits n100, n300 and ami49 on 2 and 4 tiers:
// each floorplanned in-process with examples/fl.prm.fast (its full schedule and 20 x 20 via
// grid) and then through via planning with the example's repair graph, as the program runs them.
// Per run the CPU seconds of the floorplan (input included) and of every step of the via-planning
// driver, timed by its step observer, and the vias placed. Seeds from the arguments (default 1 2 3).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/gsrc_floorplan.h"
#include "common/quiet_stdout.h"
#include "core/globals.h"
#include "core/run.h"
#include "via/via_planning.h"

namespace {

const std::string kSource = FP_SOURCE_DIR;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// CPU milliseconds per step of the driver, summed as the observer is told each step.
std::map<std::string, long> step_ms;
std::string step_now;
long step_start = 0;

void Observe(const char* step) {
  const long now = GetCpuTime();
  if (!step_now.empty()) step_ms[step_now] += now - step_start;
  step_now = step != nullptr ? step : "";
  step_start = now;
}

double Seconds(const char* step) { return step_ms.count(step) ? step_ms[step] / 1000.0 : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned long> seeds;
  for (int i = 1; i < argc; ++i) seeds.push_back(strtoul(argv[i], nullptr, 10));
  if (seeds.empty()) seeds = {1, 2, 3};
  char tmpl[] = "/tmp/via_planning_bench.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const std::string dir = tmpl;
  if (chdir(dir.c_str()) != 0) return 1;
  mkdir("n100-fp", 0755);
  mkdir("data", 0755);
  mkdir("data/G_2", 0755);
  Write("data/G_2/G_1.txt", Read(kSource + "/examples/data/G_2/G_1.txt"));
  const std::string fast = Read(kSource + "/examples/fl.prm.fast");

  printf("circuit tiers seed  vias | floorplan grid+lists white-space assignment defect+cand exact heuristic other |"
         " via planning  whole\n");
  for (const char* circuit : {"n100", "n300", "ami49"}) {
    for (const char* ext : {".blocks", ".pl", ".nets"})
      Write(std::string("n100") + ext, Read(kSource + "/tests/data/gsrc/" + circuit + ext));
    for (int tiers : {2, 4}) {
      std::string prm = fast;
      const size_t at = prm.find("\nlayers ");
      prm.replace(at, prm.find('\n', at + 1) - at, "\nlayers " + std::to_string(tiers));
      Write("fl.prm", prm);
      for (unsigned long seed : seeds) {
        FPPARAMETERS param{};
        NORMPARA* np = nullptr;
        const long t0 = GetCpuTime();
        BLOCK* design = fptest::FloorplanInProcess(seed, &param, &np);
        const long t1 = GetCpuTime();

        step_ms.clear();
        step_now.clear();
        via_planning_step_observer = Observe;
        {
          fptest::QuietStdout quiet;
          PlanSignalVias(design, np, &param);
        }
        const long t2 = GetCpuTime();
        const double plan = (t2 - t1) / 1000.0;
        const double named = Seconds("building the via grid and the via lists") + Seconds("inserting white space") +
                             Seconds("assigning the vias") +
                             Seconds("computing the defect model and the candidate spares") +
                             Seconds("solving the repair graph exactly") +
                             Seconds("solving the repair graph heuristically");
        printf("%-7s %5d %4lu %5d | %9.2f %11.3f %11.3f %10.3f %11.3f %5.3f %9.3f %5.3f | %12.3f %6.2f\n", circuit,
               tiers, seed, inter_layer_vias, (t1 - t0) / 1000.0, Seconds("building the via grid and the via lists"),
               Seconds("inserting white space"), Seconds("assigning the vias"),
               Seconds("computing the defect model and the candidate spares"),
               Seconds("solving the repair graph exactly"), Seconds("solving the repair graph heuristically"),
               plan > named ? plan - named : 0.0, plan, (t2 - t0) / 1000.0);
        fflush(stdout);
      }
    }
  }
  std::string cmd = "rm -rf '" + dir + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
