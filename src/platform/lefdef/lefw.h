// LEF writer: the few statements the LEF echo writes through the writer.
//
// Every call returns LEFW_OK (0) on success. The writer keeps its state (the
// output stream and the open ARRAY / FLOORPLAN / DEFAULTCAP blocks) from
// lefwInit, which also resets it. Orientation codes are 0..7 for
// N W S E FN FW FS FE.
#ifndef PLATFORM_LEFDEF_LEFW_H
#define PLATFORM_LEFDEF_LEFW_H

#include <cstdio>

enum {
  LEFW_OK = 0,
  LEFW_UNINITIALIZED = 1,  // lefwInit was not called or got a null stream
  LEFW_BAD_ORDER = 2,      // a call outside the block it belongs to
  LEFW_BAD_DATA = 3        // a null name, a bad orientation or site type
};

// Starts writing to `file` and resets the writer. A null file returns
// LEFW_UNINITIALIZED and leaves the writer unusable.
int lefwInit(FILE* file);

// BUSBITCHARS "<chars>" ;  (outside any ARRAY)
int lefwBusBitChars(const char* busBitChars);

// ARRAY <name> ... END <name>
int lefwStartArray(const char* name);
int lefwEndArray(const char* name);

// Site patterns inside an ARRAY:
//   SITE|CANPLACE|CANNOTOCCUPY <name> <x> <y> <orient> DO <numX> BY <numY> STEP <stepX> <stepY> ;
int lefwArraySite(const char* name, double origX, double origY, int orient,
                  double numX, double numY, double stepX, double stepY);
int lefwArrayCanplace(const char* name, double origX, double origY, int orient,
                      double numX, double numY, double stepX, double stepY);
int lefwArrayCannotoccupy(const char* name, double origX, double origY, int orient,
                          double numX, double numY, double stepX, double stepY);

// FLOORPLAN <name> ... END <name> inside an ARRAY; each entry names its site
// type, "CANPLACE" or "CANNOTOCCUPY".
int lefwStartArrayFloorplan(const char* name);
int lefwArrayFloorplan(const char* siteType, const char* name, double origX, double origY,
                       int orient, double numX, double numY, double stepX, double stepY);
int lefwEndArrayFloorplan(const char* name);

// DEFAULTCAP <count> ... END DEFAULTCAP inside an ARRAY, one
// MINPINS <pins> WIRECAP <cap> ; per entry.
int lefwStartArrayDefaultCap(int count);
int lefwArrayDefaultCap(double numPins, double cap);
int lefwEndArrayDefaultCap();

#endif
