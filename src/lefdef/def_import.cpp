#include "lefdef/def_import.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lefdef/lef_import.h"

BLOCK* p_design = nullptr;
STR_TABLE p_celltable = nullptr;
STR_TABLE p_pintable = nullptr;
int numObjs = 0;

namespace {

// Ids over the whole process, 1, 2, ... in file order.
int comp_id = 0, net_id = 0, pin_id = 0;

// What one read declared and built, for the count check after it.
struct SectionCounts {
  int comps_declared = 0, comps_built = 0;
  int pins_declared = 0, pins_built = 0;
  int nets_declared = 0, nets_built = 0;
  int snets_declared = 0;
};
SectionCounts counts;

void Echo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Echo(const char* fmt, ...) {
  if (fout == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(fout, fmt, ap);
  va_end(ap);
}

// The checks every callback makes first; the callback goes on either way.
void Guard(defrCallbackType_e c, defiUserData ud) {
  checkType(c);
  if (ud != p_design) dataError();
}

char* CopyName(const char* s, const char* failure) {
  char* c = CallocOrExit<char>(static_cast<size_t>(CountStr(s)), failure);
  strcpy(c, s);
  return c;
}

double Scale() { return p_design != nullptr && p_design->scale != 0 ? p_design->scale : 1.0; }

void PushPinList(NET* net, PIN* pin) {
  PINLIST* node = CallocOrExit<PINLIST>(1, "Failed to allocate memory for PINLIST!");
  node->p_pin = pin;
  node->p_nxt = net->p_pin_list;
  net->p_pin_list = node;
}

NETLIST* NewNetListNode(NET* net, const char* failure) {
  NETLIST* node = CallocOrExit<NETLIST>(1, failure);
  node->p_net = net;
  return node;
}

// Keeps the built count where a section header declared another one.
void UseBuiltCount(const char* file, const char* section, const char* what, int declared, int built, int* field,
                   int extra) {
  if (declared == built) return;
  printf("Warning: %s: %s declares %d %s but lists %d; the %d listed are used.\n", file, section, declared, what, built,
         built);
  *field = built + extra;
}

}  // namespace

void checkType(defrCallbackType_e c) {
  if (c < 0 || c > defrDesignEndCbkType) Echo("ERROR: callback type is out of bounds!\n");
}

int InputDef(char* inf, BLOCK* p_blk_head) {
  strcpy(defaultOut, "list");
  fout = stdout;
  p_design = p_blk_head;
  if (p_celltable != nullptr) STR_destroy_stringtab(p_celltable);
  if (p_pintable != nullptr) STR_destroy_stringtab(p_pintable);
  p_celltable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&CELLS", TABLE_USE_CASE);
  p_pintable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&CHIP PINS", TABLE_USE_CASE);
  counts = SectionCounts();

  fout = fopen(defaultOut, "w");
  if (fout == nullptr) fprintf(stderr, "ERROR: could not open output file\n");

  defrInit();
  defrSetUserData(reinterpret_cast<defiUserData>(static_cast<intptr_t>(3)));
  defrSetDesignCbk(dname);
  defrSetTechnologyCbk(tname);
  defrSetDesignEndCbk(done);
  defrSetPropDefStartCbk(propstart);
  defrSetPropCbk(prop);
  defrSetPropDefEndCbk(propend);
  defrSetNetCbk(netf);
  defrSetComponentCbk(compf);
  defrSetAddPathToNet();
  defrSetHistoryCbk(hist);
  defrSetArrayNameCbk(an);
  defrSetFloorPlanNameCbk(fn);
  defrSetDividerCbk(dn);
  defrSetBusBitCbk(bbn);
  defrSetAssertionCbk(constraint);
  defrSetConstraintCbk(constraint);
  defrSetAssertionsStartCbk(constraintst);
  defrSetConstraintsStartCbk(constraintst);
  defrSetComponentStartCbk(cs);
  defrSetPinPropStartCbk(cs);
  defrSetNetStartCbk(cs);
  defrSetStartPinsCbk(cs);
  defrSetViaStartCbk(cs);
  defrSetRegionStartCbk(cs);
  defrSetSNetStartCbk(cs);
  defrSetGroupsStartCbk(cs);
  defrSetScanchainsStartCbk(cs);
  defrSetIOTimingsStartCbk(cs);
  defrSetFPCStartCbk(cs);
  defrSetTimingDisablesStartCbk(cs);
  defrSetPartitionsStartCbk(cs);
  defrSetBlockageStartCbk(cs);
  defrSetSlotStartCbk(cs);
  defrSetFillStartCbk(cs);
  defrSetNetExtCbk(ext);
  defrSetComponentExtCbk(ext);
  defrSetPinExtCbk(ext);
  defrSetViaExtCbk(ext);
  defrSetNetConnectionExtCbk(ext);
  defrSetGroupExtCbk(ext);
  defrSetScanChainExtCbk(ext);
  defrSetIoTimingsExtCbk(ext);
  defrSetPartitionsExtCbk(ext);
  defrSetUnitsCbk(units);
  defrSetVersionCbk(vers);
  defrSetVersionStrCbk(versStr);
  defrSetCaseSensitiveCbk(casesens);
  defrSetSiteCbk(cls);
  defrSetCanplaceCbk(cls);
  defrSetCannotOccupyCbk(cls);
  defrSetDieAreaCbk(cls);
  defrSetPinCapCbk(cls);
  defrSetPinCbk(cls);
  defrSetPinPropCbk(cls);
  defrSetDefaultCapCbk(cls);
  defrSetRowCbk(cls);
  defrSetTrackCbk(cls);
  defrSetGcellGridCbk(cls);
  defrSetViaCbk(cls);
  defrSetRegionCbk(cls);
  defrSetGroupNameCbk(cls);
  defrSetGroupMemberCbk(cls);
  defrSetGroupCbk(cls);
  defrSetScanchainCbk(cls);
  defrSetIOTimingCbk(cls);
  defrSetFPCCbk(cls);
  defrSetTimingDisableCbk(cls);
  defrSetPartitionCbk(cls);
  defrSetBlockageCbk(cls);
  defrSetSlotCbk(cls);
  defrSetFillCbk(cls);
  defrSetAssertionsEndCbk(endfunc);
  defrSetComponentEndCbk(endfunc);
  defrSetConstraintsEndCbk(endfunc);
  defrSetNetEndCbk(endfunc);
  defrSetFPCEndCbk(endfunc);
  defrSetFPCEndCbk(endfunc);
  defrSetGroupsEndCbk(endfunc);
  defrSetIOTimingsEndCbk(endfunc);
  defrSetPartitionsEndCbk(endfunc);
  defrSetRegionEndCbk(endfunc);
  defrSetSNetEndCbk(endfunc);
  defrSetScanchainsEndCbk(endfunc);
  defrSetPinEndCbk(endfunc);
  defrSetTimingDisablesEndCbk(endfunc);
  defrSetViaEndCbk(endfunc);
  defrSetPinPropEndCbk(endfunc);
  defrSetBlockageEndCbk(endfunc);
  defrSetSlotEndCbk(endfunc);
  defrSetFillEndCbk(endfunc);
  defrSetNetEndCbk(endfunc);

  defrSetMallocFunction(mallocCB);
  defrSetReallocFunction(reallocCB);
  defrSetFreeFunction(freeCB);
  defrSetLineNumberFunction(lineNumberCB);
  defrSetDeltaNumberLines(50);
  defrSetRegisterUnusedCallbacks();

  FILE* f = inf != nullptr ? fopen(inf, "r") : nullptr;
  if (f == nullptr) {
    fprintf(stderr, "Couldn't open input file '%s'\n", inf != nullptr ? inf : "");
    exit(1);
  }
  if (defrRead(f, inf, p_design, 0) != 0) fprintf(stderr, "Reader returns bad status.\n");
  fclose(f);
  if (fout != nullptr) {
    defrPrintUnusedCallbacks(fout);
    fclose(fout);
    fout = nullptr;
  }
  STR_destroy_stringtab(p_libcelltable);
  p_libcelltable = nullptr;
  STR_destroy_stringtab(p_celltable);
  p_celltable = nullptr;

  // The ids run over the objects built, so the counts must be theirs.
  if (p_design != nullptr) {
    UseBuiltCount(inf, "COMPONENTS", "components", counts.comps_declared, counts.comps_built, &p_design->blk_no, 0);
    UseBuiltCount(inf, "PINS", "pins", counts.pins_declared, counts.pins_built, &p_design->pin_no, 0);
    UseBuiltCount(inf, "NETS", "nets", counts.nets_declared, counts.nets_built, &p_design->net_no,
                  counts.snets_declared);
  }
  return 0;
}

int dname(defrCallbackType_e c, const char*, defiUserData ud) {
  Guard(c, ud);
  defrSetUserData(p_design);
  return 0;
}

int units(defrCallbackType_e c, double d, defiUserData ud) {
  Guard(c, ud);
  if (p_design != nullptr) p_design->scale = d;
  return 0;
}

int cs(defrCallbackType_e c, int num, defiUserData ud) {
  Guard(c, ud);
  switch (c) {
    case defrComponentStartCbkType:
      if (p_design != nullptr) p_design->blk_no = num;
      counts.comps_declared = num;
      break;
    case defrNetStartCbkType:
      if (p_design != nullptr) p_design->net_no += num;
      counts.nets_declared += num;
      break;
    case defrStartPinsCbkType:
      if (p_design != nullptr) p_design->pin_no = num;
      counts.pins_declared = num;
      break;
    case defrSNetStartCbkType:
      if (p_design != nullptr) p_design->net_no += num;
      counts.snets_declared += num;
      break;
    case defrViaStartCbkType:
    case defrRegionStartCbkType:
    case defrGroupsStartCbkType:
    case defrScanchainsStartCbkType:
    case defrIOTimingsStartCbkType:
    case defrFPCStartCbkType:
    case defrTimingDisablesStartCbkType:
    case defrPartitionsStartCbkType:
    case defrPinPropStartCbkType:
    case defrBlockageStartCbkType:
    case defrSlotStartCbkType:
    case defrFillStartCbkType:
      break;
    default:
      return 1;
  }
  numObjs = num;
  return 0;
}

int cls(defrCallbackType_e c, void* cl, defiUserData ud) {
  Guard(c, ud);
  switch (c) {
    case defrDieAreaCbkType: {
      const defiBox* box = static_cast<defiBox*>(cl);
      if (p_design == nullptr) break;
      double scale = Scale();
      p_design->x = box->xl() / scale;
      p_design->y = box->yl() / scale;
      p_design->w = box->xh() / scale - p_design->x;
      p_design->h = box->yh() / scale - p_design->y;
      p_design->x = p_design->y = 0;
      if (p_design->p_blkc != nullptr) {
        p_design->p_blkc->w = p_design->w;
        p_design->p_blkc->h = p_design->h;
      }
      break;
    }
    case defrPinCbkType: {
      const defiPin* pin = static_cast<defiPin*>(cl);
      PIN* pad = NewPin();
      pad->name = CopyName(pin->pinName(), "Failed to allocate memory for PIN!");
      pad->id = ++pin_id;
      counts.pins_built++;
      STR_add_to_stringtab(p_pintable, pad->name, pad);
      if (p_design != nullptr) {
        pad->p_nxt = p_design->p_pin;
        p_design->p_pin = pad;
      }
      break;
    }
    case defrSiteCbkType:
    case defrCanplaceCbkType:
    case defrCannotOccupyCbkType:
    case defrPinCapCbkType:
    case defrPinPropCbkType:
    case defrDefaultCapCbkType:
    case defrRowCbkType:
    case defrTrackCbkType:
    case defrGcellGridCbkType:
    case defrViaCbkType:
    case defrRegionCbkType:
    case defrGroupNameCbkType:
    case defrGroupMemberCbkType:
    case defrGroupCbkType:
    case defrScanchainCbkType:
    case defrIOTimingCbkType:
    case defrFPCCbkType:
    case defrTimingDisableCbkType:
    case defrPartitionCbkType:
    case defrBlockageCbkType:
    case defrSlotCbkType:
    case defrFillCbkType:
      break;
    default:
      Echo("BOGUS callback to cls.\n");
      return 1;
  }
  return 0;
}

int compf(defrCallbackType_e c, defiComponent* co, defiUserData ud) {
  Guard(c, ud);
  BLOCK* b = NewBlk();
  b->name = CopyName(co->id(), "Failed to allocate memory for BLOCK");
  b->id = ++comp_id;
  counts.comps_built++;
  BLOCKCLASS* k = nullptr;
  if (STR_present_in_stringtab(p_libcelltable, co->name(), &k) && k != nullptr) {
    b->p_blkc = k;
    b->area = k->w * k->h;
  } else {
    printf("Warning: No lib cell:%s or hash error! (component %s)\n", co->name(), co->id());
  }
  STR_add_to_stringtab(p_celltable, b->name, b);
  if (p_design != nullptr) {
    b->p_nxt = p_design->p_blk;
    p_design->p_blk = b;
  }
  if (co->isFixed()) {
    double scale = Scale();
    b->fixed = 3;
    b->x_min = b->x_max = co->placementX() / scale;
    b->y_min = b->y_max = co->placementY() / scale;
    int o = co->placementOrient();
    b->dir = o >= 0 && o <= 7 ? o : 0;
  }
  return 0;
}

int netf(defrCallbackType_e c, defiNet* net, defiUserData ud) {
  Guard(c, ud);
  NET* n = NewNet();
  n->name = CopyName(net->name(), "Failed to allocate memory for NET!");
  n->id = ++net_id;
  counts.nets_built++;
  n->d = net->numConnections();
  n->w = 1.0;
  if (p_design != nullptr) {
    n->p_nxt = p_design->p_inet;
    p_design->p_inet = n;
  }
  if (net->numConnections() == 0) {
    PIN* pad = nullptr;
    if (STR_present_in_stringtab(p_pintable, net->name(), &pad) && pad != nullptr) {
      pad->p_net = n;
      PushPinList(n, pad);
    } else {
      printf("Warning: No pin %s or hash error!\n", net->name());
    }
    n->d = 1;
  }
  for (int i = 0; i < net->numConnections(); i++) {
    const char* inst = net->instance(i);
    if (strcmp(inst, "PIN") == 0) {
      PIN* pad = nullptr;
      if (!STR_present_in_stringtab(p_pintable, net->pin(i), &pad) || pad == nullptr) {
        printf("Warning: No cell:%s or hash error!\n", net->pin(i));
        continue;
      }
      pad->p_net = n;
      NETLIST* node = NewNetListNode(n, "Failed to malloc memory!");
      node->p_nxt = pad->p_net_list;
      pad->p_net_list = node;
      pad->d++;
      PushPinList(n, pad);
    } else {
      BLOCK* comp = nullptr;
      if (!STR_present_in_stringtab(p_celltable, inst, &comp) || comp == nullptr) {
        printf("Warning: No cell:%s or hash error!\n", inst);
        continue;
      }
      PIN* pin = NewPin();
      pin->name = CopyName(net->pin(i), "Failed to allocate memory for PIN!");
      pin->p_net = n;
      pin->p_blk = comp;
      NETLIST* node = NewNetListNode(n, "Failed to allocate memory!");
      node->p_nxt = comp->p_enet_list;
      comp->p_enet_list = node;
      comp->d++;
      PushPinList(n, pin);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- echo callbacks

int tname(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int done(defrCallbackType_e c, void*, defiUserData ud) { Guard(c, ud); return 0; }
int endfunc(defrCallbackType_e c, void*, defiUserData ud) { Guard(c, ud); return 0; }
int propstart(defrCallbackType_e c, void*, defiUserData) { checkType(c); return 0; }
int prop(defrCallbackType_e c, defiProp*, defiUserData ud) { Guard(c, ud); return 0; }
int propend(defrCallbackType_e c, void*, defiUserData) {
  checkType(c);
  defrSetCaseSensitivity(1);
  return 0;
}
int hist(defrCallbackType_e c, const char*, defiUserData ud) {
  Guard(c, ud);
  defrSetCaseSensitivity(0);
  defrSetCaseSensitivity(1);
  return 0;
}
int an(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int fn(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int dn(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int bbn(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int vers(defrCallbackType_e c, double, defiUserData ud) {
  Guard(c, ud);
  defrAddAlias("alias1", "aliasValue1", 1);
  defrAddAlias("alias2", "aliasValue2", 0);
  return 0;
}
int versStr(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int casesens(defrCallbackType_e c, int, defiUserData ud) { Guard(c, ud); return 0; }
int constraintst(defrCallbackType_e c, int num, defiUserData ud) {
  Guard(c, ud);
  numObjs = num;
  return 0;
}
int constraint(defrCallbackType_e c, defiAssertion*, defiUserData ud) { Guard(c, ud); return 0; }
int ext(defrCallbackType_e c, const char*, defiUserData ud) { Guard(c, ud); return 0; }
int snetf(defrCallbackType_e c, defiNet*, defiUserData ud) { Guard(c, ud); return 0; }

const char* address(const char* in) { return in; }
void operand(defrCallbackType_e, defiAssertion*, int) {}
void myLogFunction(const char* errMsg) { Echo("ERROR: found error: %s\n", errMsg); }
void myWarningLogFunction(const char* errMsg) { Echo("WARNING: found error: %s\n", errMsg); }

void* mallocCB(int size) {
  void* p = malloc(static_cast<size_t>(size > 0 ? size : 1));
  if (p == nullptr) {
    printf("Failed to allocate memory!(void)\n");
    exit(1);
  }
  return p;
}

void* reallocCB(void* name, int size) { return realloc(name, static_cast<size_t>(size > 0 ? size : 1)); }

void freeCB(void* name) {
  if (name != nullptr) free(name);
}

void lineNumberCB(int lineNo) { Echo("Parsed %d number of lines!!\n", lineNo); }

void ResetDefImport() {
  comp_id = net_id = pin_id = 0;
  numObjs = 0;
  counts = SectionCounts();
  p_design = nullptr;
  if (p_celltable != nullptr) STR_destroy_stringtab(p_celltable);
  p_celltable = nullptr;
  if (p_pintable != nullptr) STR_destroy_stringtab(p_pintable);
  p_pintable = nullptr;
}
