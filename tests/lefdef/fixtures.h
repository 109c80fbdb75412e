// Small LEF libraries and DEF designs for the import tests, and the calls that read them.
#ifndef FP_TESTS_LEFDEF_FIXTURES_H
#define FP_TESTS_LEFDEF_FIXTURES_H

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fp_test_util.h"
#include "core/circuit.h"

namespace lefdeftest {

// Core cells INV (2 x 4) and NAND (3 x 4), pad cells PADIO (CLASS PAD) and PADIN (CLASS PAD
// INPUT), 10 x 20, and a hard macro RAM (CLASS BLOCK), 30 x 20.
inline const char* kPadLibrary = R"(VERSION 5.5 ;
NAMESCASESENSITIVE ON ;
BUSBITCHARS "[]" ;
DIVIDERCHAR "/" ;
UNITS
  DATABASE MICRONS 1000 ;
END UNITS

MACRO INV
  CLASS CORE ;
  ORIGIN 0 0 ;
  SIZE 2 BY 4 ;
  PIN A
    DIRECTION INPUT ;
    PORT
      LAYER M1 ;
      RECT 0.1 0.1 0.5 0.5 ;
    END
  END A
  PIN Y
    DIRECTION OUTPUT ;
  END Y
END INV

MACRO NAND
  CLASS CORE ;
  SIZE 3 BY 4 ;
  PIN A
  END A
  PIN B
  END B
  PIN Y
  END Y
END NAND

MACRO PADIO
  CLASS PAD ;
  SIZE 10 BY 20 ;
  PIN PAD
  END PAD
  PIN Y
  END Y
END PADIO

MACRO PADIN
  CLASS PAD INPUT ;
  SIZE 10 BY 20 ;
  PIN PAD
  END PAD
  PIN Y
  END Y
END PADIN

MACRO RAM
  CLASS BLOCK ;
  ORIGIN 1 2 ;
  SIZE 30 BY 20 ;
  PIN A
  END A
  PIN Y
  END Y
END RAM

END LIBRARY
)";

// A 200 x 160 die with a pad cell on every side (turned on the left and right), a fixed RAM,
// twelve core cells and a chip pin ("lone") without a pad cell. Components 1..17: padW, padE,
// padS, padN, ram1, u1..u12.
inline const char* kPadDesign = R"(VERSION 5.5 ;
NAMESCASESENSITIVE ON ;
DIVIDERCHAR "/" ;
BUSBITCHARS "[]" ;
DESIGN padring ;
UNITS DISTANCE MICRONS 1000 ;
DIEAREA ( 0 0 ) ( 200000 160000 ) ;

COMPONENTS 17 ;
- padW PADIO + FIXED ( 0 70000 ) E ;
- padE PADIO + FIXED ( 180000 70000 ) W ;
- padS PADIN + FIXED ( 95000 0 ) N ;
- padN PADIO + FIXED ( 95000 140000 ) S ;
- ram1 RAM + FIXED ( 60000 50000 ) N ;
- u1 INV + PLACED ( 30000 30000 ) N ;
- u2 INV ;
- u3 NAND ;
- u4 INV ;
- u5 NAND + PLACED ( 1000 1000 ) FS ;
- u6 INV ;
- u7 INV ;
- u8 NAND ;
- u9 INV ;
- u10 INV ;
- u11 NAND ;
- u12 INV ;
END COMPONENTS

PINS 5 ;
- inW + NET inW + DIRECTION INPUT + FIXED ( 0 75000 ) N + LAYER M1 ( 0 0 ) ( 100 100 ) ;
- inE + NET inE + DIRECTION INPUT + FIXED ( 200000 75000 ) N ;
- inS + NET inS + DIRECTION INPUT + FIXED ( 100000 0 ) N ;
- inN + NET inN + DIRECTION OUTPUT + FIXED ( 100000 160000 ) N ;
- lone + NET lone + DIRECTION INPUT ;
END PINS

NETS 12 ;
- inW ( PIN inW ) ( padW PAD ) ;
- inE ( PIN inE ) ( padE PAD ) ;
- inS ( PIN inS ) ( padS PAD ) ;
- inN ( PIN inN ) ( padN PAD ) ;
- lone ( PIN lone ) ( u3 A ) ;
- a1 ( padW Y ) ( u1 A ) ( u2 A ) ;
- a2 ( u1 Y ) ( u7 A ) ;
- a3 ( padE Y ) ( u8 A ) ( ram1 A ) ;
- a4 ( u2 Y ) ( u3 B ) ( u4 A ) ( u5 A ) ( u6 A ) ;
- a5 ( padS Y ) ( u9 A ) ( u10 A ) ;
- a6 ( padN Y ) ( u11 A ) ( ram1 Y ) ;
- a7 ( u12 Y ) ( u7 Y ) ;
END NETS

END DESIGN
)";

// Parts of components 1..17 for kPadDesign: u1..u6 in part 0, u7..u12 in part 1 (the fixed
// components' entries are not used).
inline const char* kPadParts = "17\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n1\n1\n1\n1\n1\n1\n";

// Writes the files into dir.
inline void WriteFixture(const std::string& dir, const char* lef, const char* def) {
  fptest::WriteFile(dir + "/lib.lef", lef);
  fptest::WriteFile(dir + "/design.def", def);
}

// A fresh design class and design record named "n100", as the run driver makes them.
struct DesignRecords {
  BLOCKCLASS* lib = NewBlkc();
  BLOCK* design = NewBlk();
  NORMPARA* normp = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
  BLOCK* padcells = nullptr;
  NET* extra_nets = nullptr;
  DesignRecords() {
    design->name = static_cast<char*>(calloc(5, 1));
    strcpy(design->name, "n100");
  }
};

}  // namespace lefdeftest

#endif
