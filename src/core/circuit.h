// Circuit records: blocks, block classes, pins and pads, nets, list nodes and the
// coordinate-scaling record, with their zero-filling allocators and small helpers.
#ifndef FP_CORE_CIRCUIT_H
#define FP_CORE_CIRCUIT_H

#include <cstddef>
#include <cstdio>

struct tagSIGVIA;  // a signal via, owned by via planning

struct tagBLOCK;
struct tagBLOCKCLASS;
struct tagPIN;
struct tagPINCLASS;
struct tagNET;
struct tagNETLIST;
struct tagPINLIST;
struct tagBLOCKLIST;

typedef struct tagBLOCK {
  int id;        // block number 1..n; 0 for the design record (the chip)
  char* name;    // owned copy of the name
  int type;      // 1 bookshelf design record, 2 bookshelf or white-space block, else 0
  double w, h;   // current size (swapped in odd orientations); design record: chip size
  double w_min, h_min;
  double area;   // w x h; design record: total block area
  double scale;  // 1.0 at allocation; design record of a DEF design: DEF distance unit
  double x0_min, y0_min, x0_max, y0_max;  // range of the lower-left corner in orientation 0
  double x_min, y_min, x_max, y_max;      // range for the current orientation
  double x, y;   // lower-left corner
  int net_no;
  int pin_no;
  int fixed;     // 0 movable; 1, 2 fixed within a range; 3 fixed at one point
  int dir;       // orientation 0..7; odd swaps width and height
  int blk_no;
  int d;         // degree counter
  double power;
  struct tagBLOCKCLASS* p_blkc;
  int tier;
  struct tagNET* p_inet;
  struct tagNETLIST* p_enet_list;
  struct tagPIN* p_pin;
  struct tagBLOCK* p_blk;
  struct tagBLOCK* p_parent;
  struct tagBLOCK* p_nxt;
} BLOCK;

typedef struct tagBLOCKCLASS {
  int id;
  char* name;
  int type;  // 2 bookshelf/white space; LEF: PAD 4, COVER 5, RING 6, CORE 7, BLOCK 8, ENDCAP 9
  double w, h;
  double x, y;
  struct tagPINCLASS* p_pinc;
  struct tagBLOCKCLASS* p_blkc;  // design class: head of the list of all classes
  struct tagBLOCKCLASS* p_nxt;
} BLOCKCLASS;

typedef struct tagPIN {
  int id;  // 0 for a block pin; a pad's number
  char* name;
  struct tagPINCLASS* p_pinc;
  struct tagBLOCK* p_blk;
  struct tagNET* p_net;
  struct tagNETLIST* p_net_list;
  int d;
  double x, y;  // absolute position
  struct tagPIN* p_nxt;
  int tier;
} PIN, PAD;

typedef struct tagPINCLASS {
  int id;
  char* name;
  double x, y;  // block pin: offset in orientation 0; pad: fraction of chip width/height
  struct tagPINCLASS* p_nxt;
} PINCLASS;

typedef struct tagNET {
  int id;
  char* name;
  double w;  // weight
  double min_x, min_y, max_x, max_y;
  double hpwl;
  double hpwl_ub;
  int d;       // pin count
  int sv_num;  // inter-tier vias: highest minus lowest tier of its pins
  struct tagSIGVIA** viaa;
  struct tagNET** neta;
  struct tagPINLIST* p_pin_list;
  struct tagNET* p_nxt;
} NET;

typedef struct tagNETLIST {
  struct tagNET* p_net;
  struct tagNETLIST* p_nxt;
} NETLIST;

typedef struct tagPINLIST {
  struct tagPIN* p_pin;
  struct tagPINLIST* p_nxt;
} PINLIST;

typedef struct tagBLOCKLIST {
  struct tagBLOCK* p_blk;
  struct tagBLOCKLIST* p_nxt;
} BLOCKLIST;

typedef struct tagNORMPARA {
  double n_f;    // input units to internal units
  double n_fr;   // 1 / n_f
  double n_frr;  // n_fr squared
  double extid;  // n_f * 9999999 * 0.999999
} NORMPARA;

BLOCKCLASS* NewBlkc();
BLOCK* NewBlk();
PINCLASS* NewPinc();
PIN* NewPin();
NET* NewNet();

void free_block(BLOCK* p_blk);
// Frees the net's pin-list nodes and the block pins (id 0) they point to, and empties the list;
// pads (id > 0) are shared and stay.
void FreePinList(NET* p_net);
void free_memory(BLOCK* p_design, BLOCKCLASS* p_design_lib, NET* p_extra_nets, NORMPARA* p_normp);

// count zero-filled objects of size bytes (at least one); on failure prints `failure` as one
// line and ends the run with status 1.
void* CallocOrExit(size_t count, size_t size, const char* failure);
template <typename T>
T* CallocOrExit(size_t count, const char* failure) {
  return static_cast<T*>(CallocOrExit(count, sizeof(T), failure));
}

// A copy of the name s in CountStr(s) bytes, as the readers keep names (a null name is copied
// as the empty one); a failed allocation prints `failure` and ends the run with status 1.
char* CopyName(const char* s, const char* failure);
// A new list node for pin pushed at the head of the net's pin list (the net's degree d is left
// as it is); a failed allocation prints `failure` and ends the run with status 1.
void PushPinList(NET* net, PIN* pin, const char* failure);

int DclError(const char* msg);
int CountStr(const char* s);
long GetCpuTime();
// The run's seed: FLOORPLANNER_SEED when set (decimal digits, after optional white space and one
// '+', of value 0 to 2147483647; any other value ends the run with status 1), else the second of
// the day by the local clock, told on standard error.
int GetCurrentSec();

// Opens an input file for reading. A name that exists but is a directory is reported as
// "<name>: not a regular file (a directory)" and ends the run with `status`; a file that cannot
// be opened gives null, for the caller to report as its format says.
FILE* OpenInputFile(const char* name, int status);

// Closes a file that the run has written and checks that every write reached it. A failed
// write or close is reported on standard output as "Error: cannot write <name>: <reason>" and
// remembered, so that the run goes on writing what it can and then ends with status 1 (see
// OutputLost). Null is ignored. Returns 0, or -1 after a failure.
int CloseOutputFile(FILE* fp, const char* name);
// Whether a result file of this run could not be opened or written (then the run must not end
// with 0), and the names of those files, ", " between them ("" when none).
bool OutputLost();
const char* LostOutputFiles();
// Counts a result file that could not be opened as lost, like one that could not be written
// (the caller has named it in its own line).
void NoteOutputLost(const char* name);
// An input file that its reader rejected part-way, or (line 0) one that could not be read at all:
// the run goes on with what was read, then ends with status 1 and a line naming the file and the
// line where reading stopped ("could not be read; the run went on without it" for line 0).
void NoteInputReadInPart(const char* name, int line);
// An input file that exists but that its reader rejected as a whole at `line` (0: for another
// reason than its content, such as memory); `skipped` says what the run leaves out for want of
// it. The run goes on, then ends with status 1 and a line naming the file and the line.
void NoteInputRejected(const char* name, int line, const char* skipped);
// Whether an input read in part, rejected or not read has been noted and not yet reported: the
// run will then end with status 1, whatever status a stop asks for.
bool IncompleteInputsNoted();
// Prints the line of every input read in part, rejected or not read, in the order noted
// ("Error: <name> was read only up to line <n>, ...", "Error: <name> was rejected at line <n>;
// ..." or "Error: <name> could not be read; ..."), then, when `with_lost_files` and a result file
// was lost, the line naming the lost files, all on standard output. When standard output cannot
// be written (its flush fails or its error flag is set), says so on standard error and prints the
// same lines there too. Forgets the inputs. Returns true when nothing was lost: no such line was
// printed and standard output was written.
bool ReportRunFailures(bool with_lost_files);
// Makes every end of the run after an input read in part, rejected or not read end with status 1,
// the lines of ReportRunFailures last: whatever stop follows (an exit anywhere, with any status),
// they are printed at exit unless the run has printed them itself (at its normal end). The driver
// calls it once, before any input is read; a failure to register ends the run with status 1.
//
// The handler's contract: call exit only from the main thread while no other thread runs (the
// handler prints and ends the process with _exit). It runs before the exit handlers registered
// earlier and skips them when it ends the process: the destructors of file-scope objects, a
// sanitizer's leak check and a coverage dump are not run on such a stop.
void EndRunOnIncompleteInputs();
// Forgets earlier write failures and incomplete inputs (tests that run several set-ups in one
// process).
void ResetRunFailures();

#endif
