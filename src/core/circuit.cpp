#include "circuit.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/partition/seed.h"

void* CallocOrExit(size_t count, size_t size, const char* failure) {
  void* p = calloc(count == 0 ? 1 : count, size);
  if (p == nullptr) {
    DclError(failure);
    exit(1);
  }
  return p;
}

BLOCKCLASS* NewBlkc() { return CallocOrExit<BLOCKCLASS>(1, "Failed to allocate memory for BLOCKCLASS!"); }

BLOCK* NewBlk() {
  BLOCK* p = CallocOrExit<BLOCK>(1, "Failed to allocate memory for BLOCK");
  p->scale = 1.0;
  return p;
}

PINCLASS* NewPinc() { return CallocOrExit<PINCLASS>(1, "Failed to allocate memory for PINCLASS!"); }

PIN* NewPin() { return CallocOrExit<PIN>(1, "Failed to allocate memory for PIN!"); }

NET* NewNet() { return CallocOrExit<NET>(1, "Failed to allocate memory for NET!"); }

void free_block(BLOCK* p_blk) {
  if (p_blk == nullptr) return;
  free(p_blk->name);
  for (NETLIST* p = p_blk->p_enet_list; p != nullptr;) {
    NETLIST* nx = p->p_nxt;
    free(p);
    p = nx;
  }
  for (BLOCK* m = p_blk->p_blk; m != nullptr;) {
    BLOCK* nx = m->p_nxt;
    free_block(m);
    m = nx;
  }
  free(p_blk);
}

void FreePinList(NET* p_net) {
  for (PINLIST* pl = p_net->p_pin_list; pl != nullptr;) {
    PINLIST* nx = pl->p_nxt;
    if (pl->p_pin != nullptr && pl->p_pin->id == 0) {
      free(pl->p_pin->name);
      free(pl->p_pin);
    }
    free(pl);
    pl = nx;
  }
  p_net->p_pin_list = nullptr;
}

namespace {

void FreeNetList(NET* p_net) {
  while (p_net != nullptr) {
    NET* nx = p_net->p_nxt;
    FreePinList(p_net);
    free(p_net->name);
    free(p_net);
    p_net = nx;
  }
}

}  // namespace

namespace {

void FreePinClasses(PINCLASS* pc) {
  while (pc != nullptr) {
    PINCLASS* pn = pc->p_nxt;
    free(pc->name);
    free(pc);
    pc = pn;
  }
}

}  // namespace

void free_memory(BLOCK* p_design, BLOCKCLASS* p_design_lib, NET* p_extra_nets, NORMPARA* p_normp) {
  if (p_design_lib != nullptr) {
    // Classes may share their pin classes (a cluster's copy of a LEF class shares the macro's
    // list, and pins added to the copy join that list), so each pin class is freed once.
    std::unordered_set<PINCLASS*> pin_classes;
    for (BLOCKCLASS* c = p_design_lib->p_blkc; c != nullptr; c = c->p_nxt)
      for (PINCLASS* pc = c->p_pinc; pc != nullptr && pin_classes.insert(pc).second; pc = pc->p_nxt) {
      }
    for (BLOCKCLASS* c = p_design_lib->p_blkc; c != nullptr;) {
      BLOCKCLASS* nx = c->p_nxt;
      free(c->name);
      free(c);
      c = nx;
    }
    for (PINCLASS* pc : pin_classes) {
      free(pc->name);
      free(pc);
    }
    FreePinClasses(p_design_lib->p_pinc);
    free(p_design_lib->name);
    free(p_design_lib);
  }
  if (p_design != nullptr) {
    for (BLOCK* b = p_design->p_blk; b != nullptr;) {
      BLOCK* nx = b->p_nxt;
      free_block(b);
      b = nx;
    }
    FreeNetList(p_design->p_inet);
  }
  FreeNetList(p_extra_nets);
  if (p_design != nullptr) {
    for (PIN* pad = p_design->p_pin; pad != nullptr;) {
      PIN* nx = pad->p_nxt;
      for (NETLIST* nl = pad->p_net_list; nl != nullptr;) {
        NETLIST* nn = nl->p_nxt;
        free(nl);
        nl = nn;
      }
      free(pad->name);
      free(pad);
      pad = nx;
    }
    free(p_design->name);
    free(p_design);
  }
  free(p_normp);
}

int DclError(const char* msg) {
  printf("%s\n", msg);
  return 0;
}

int CountStr(const char* s) {
  if (s == nullptr) return -1;
  return static_cast<int>(strlen(s)) + 1;
}

char* CopyName(const char* s, const char* failure) {
  if (s == nullptr) s = "";  // the readers' accessors give null for an absent name
  char* c = CallocOrExit<char>(strlen(s) + 1, failure);
  strcpy(c, s);
  return c;
}

void PushPinList(NET* net, PIN* pin, const char* failure) {
  PINLIST* node = CallocOrExit<PINLIST>(1, failure);
  node->p_pin = pin;
  node->p_nxt = net->p_pin_list;
  net->p_pin_list = node;
}

long GetCpuTime() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<long>(ru.ru_utime.tv_sec) * 1000L + static_cast<long>(ru.ru_utime.tv_usec) / 1000L;
}

int GetCurrentSec() {
  // FLOORPLANNER_SEED replaces the clock for reproducible runs.
  const char* env = getenv("FLOORPLANNER_SEED");
  if (env != nullptr) {
    int seed = 0;
    if (!ParseSeedText(env, &seed)) {
      printf("%s\n", SeedRefusal(env).c_str());
      exit(1);
    }
    return seed;
  }
  time_t now = time(nullptr);
  struct tm* lt = localtime(&now);
  const int seed = lt->tm_sec + 60 * lt->tm_min + 3600 * lt->tm_hour;
  // Told on standard error, so that a run seeded by the clock can be repeated.
  fprintf(stderr, "seed %d; FLOORPLANNER_SEED=%d repeats this run\n", seed, seed);
  return seed;
}

FILE* OpenInputFile(const char* name, int status) {
  FILE* fp = fopen(name, "r");
  if (fp == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
    printf("%s: not a regular file (a directory)\n", name);
    fclose(fp);
    exit(status);
  }
  return fp;
}

namespace {

// Names of the result files that could not be written, ", " between them.
std::string lost_files;
// Input files read in part or rejected, each with the line that ends the run; emptied once
// printed (the run's own end prints them before the lost files).
std::vector<std::string> incomplete_inputs;

// At exit: a run that has not printed the lines of its incomplete inputs prints them last (the
// lost files' line may follow) and ends with status 1, whatever status the stop gave. Registered by
// the driver after start-up, it runs before the handlers registered earlier, which _exit then
// skips; every stream is flushed first.
void EndIncompleteRun() {
  if (incomplete_inputs.empty()) return;
  ReportRunFailures(true);
  fflush(nullptr);
  _exit(1);
}

}  // namespace

int CloseOutputFile(FILE* fp, const char* name) {
  if (fp == nullptr) return 0;
  // The flush reports a full device; the stream's error flag keeps an earlier failed write.
  int err = 0;
  errno = 0;
  if (fflush(fp) != 0) err = errno;
  bool failed = err != 0 || ferror(fp) != 0;
  errno = 0;
  if (fclose(fp) != 0) {
    failed = true;
    if (err == 0) err = errno;
  }
  if (!failed) return 0;
  printf("Error: cannot write %s: %s\n", name, err != 0 ? strerror(err) : "write error");
  NoteOutputLost(name);
  return -1;
}

void NoteOutputLost(const char* name) {
  // Each name once (the result table and the records are appended to several times).
  const std::string listed = ", " + lost_files + ", ";
  if (listed.find(", " + std::string(name) + ", ") == std::string::npos) {
    if (!lost_files.empty()) lost_files += ", ";
    lost_files += name;
  }
}

void NoteInputReadInPart(const char* name, int line) {
  const std::string file = name;
  if (line > 0)
    incomplete_inputs.push_back("Error: " + file + " was read only up to line " + std::to_string(line) +
                                ", where its reader stopped; the run used what was read before.");
  else
    incomplete_inputs.push_back("Error: " + file + " could not be read; the run went on without it.");
}

void NoteInputRejected(const char* name, int line, const char* skipped) {
  const std::string file = name;
  if (line > 0)
    incomplete_inputs.push_back("Error: " + file + " was rejected at line " + std::to_string(line) + "; " + skipped +
                                ".");
  else
    incomplete_inputs.push_back("Error: " + file + " could not be read; " + skipped + ".");
}

bool IncompleteInputsNoted() { return !incomplete_inputs.empty(); }

bool ReportRunFailures(bool with_lost_files) {
  std::vector<std::string> lines;
  lines.swap(incomplete_inputs);
  if (with_lost_files && !lost_files.empty()) lines.push_back("Error: the run could not write " + lost_files + ".");
  for (const std::string& line : lines) printf("%s\n", line.c_str());
  errno = 0;
  const int err = fflush(stdout) != 0 ? errno : 0;
  if (err == 0 && ferror(stdout) == 0) return lines.empty();
  // None of these lines reached standard output: standard error holds them instead.
  fprintf(stderr, "floorplanner: cannot write standard output: %s\n", err != 0 ? strerror(err) : "write error");
  for (const std::string& line : lines) fprintf(stderr, "%s\n", line.c_str());
  fflush(stderr);
  return false;
}

void EndRunOnIncompleteInputs() {
  if (atexit(EndIncompleteRun) != 0) {
    printf("Cannot register the handler that ends a run after an incomplete input.\n");
    exit(1);
  }
}

bool OutputLost() { return !lost_files.empty(); }

const char* LostOutputFiles() { return lost_files.c_str(); }

void ResetRunFailures() {
  lost_files.clear();
  incomplete_inputs.clear();
}
