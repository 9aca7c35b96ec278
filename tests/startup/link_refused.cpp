// Programs on the linux runtime that the link check turns away for what a
// flag or a section of their own gives them, one for each LINK_REFUSED_*
// macro, or none for a program that only its link options make refused.
// The start-up need not run them: some would not even be loaded.

#include "runtime/runtime.hpp"

int touch();

#if defined(LINK_REFUSED_PLT)
// A call to a function that nothing defines, left to the link to ignore: it
// goes through the PLT, whose relocation needs a symbol.
extern "C" int nowhere();
int touch() { return nowhere(); }
#elif defined(LINK_REFUSED_RELATIVE)
// Pointers, each set by a relative relocation: what a table packs.
namespace {
const char text[] = "relocated";
const char* const volatile pointers[] = {text, text + 1, text + 2, text + 3};
} // namespace
int touch() { return *pointers[3]; }
#elif defined(LINK_REFUSED_WRITABLE_CODE)
// Code in a section marked writable as well ("awx"), which every linker
// puts in a segment both writable and executable. (--omagic would make one
// too, but not on gold, and without the headers that the start-up reads.)
__asm__(".section .writable_code,\"awx\",@progbits\nwritable_code:\n.byte 0\n.text\n");
extern "C" const char writable_code[];
int touch() { return *static_cast<const volatile char*>(writable_code); }
#elif defined(LINK_REFUSED_GOT)
// A variable that another module could take over, compiled -fPIC: reached
// through the GOT, which the link keeps.
extern int through_got;
__attribute__((visibility("default"))) int through_got = 1;
int touch() { return through_got; }
#else
int touch() { return 0; }
#endif

int main() {
  volatile int touched = touch();
  static_cast<void>(touched);
  rt::write(rt::standard_output, "main ran\n", 9);
  return 0;
}
