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
#elif defined(LINK_REFUSED_PREINIT)
// A function in the pre-init array, which a C library runs before the
// constructors.
namespace {
void before() { rt::write(rt::standard_output, "pre-init ran\n", 13); }
__attribute__((section(".preinit_array"), used)) void (*const preinit_entry)() = before;
} // namespace
int touch() { return 0; }
#elif defined(LINK_REFUSED_DESTRUCTOR)
// A destructor, which a C library runs at exit and the runtime never would.
namespace {
__attribute__((destructor)) void destruct() {
  rt::write(rt::standard_output, "destructed\n", 11);
}
} // namespace
int touch() { return 0; }
#elif defined(LINK_REFUSED_RELATIVE)
// Pointers, each set by a relative relocation: what a table packs.
namespace {
const char text[] = "relocated";
const char* const volatile pointers[] = {text, text + 1, text + 2, text + 3};
} // namespace
int touch() { return *pointers[3]; }
#else
int touch() { return 0; }
#endif

int main() {
  volatile int touched = touch();
  static_cast<void>(touched);
  rt::write(rt::standard_output, "main ran\n", 9);
  return 0;
}
