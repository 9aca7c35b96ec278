// A program on the linux runtime with nothing to relocate, which writes to
// its dynamic section once it runs: the start-up must have made the RELRO
// range read-only even so, and the write must end it by SIGSEGV.

#include "runtime/runtime.hpp"

// Defined by the linker; hidden, so that it is reached without the GOT.
extern "C" __attribute__((visibility("hidden"))) const long _DYNAMIC[]; // NOLINT

int main() {
  rt::write(rt::standard_output, "relro\n", 6);
  *const_cast<volatile long*>(&_DYNAMIC[0]) = _DYNAMIC[0];
  return 0;
}
