#include "core/circuit.h"
int main() { return 0; }
