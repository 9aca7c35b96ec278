// Programs on the linux runtime that have what its start-up cannot do, one
// for each REFUSED_* macro (or none, for a program that only its link
// options make refused), which touch uses so that the link keeps it. Each
// that the start-up is given must end by SIGABRT after its line that names
// it, before main runs; main says if it ran.

#include <array>

#include "runtime/runtime.hpp"

int touch();

#if defined(REFUSED_CONSTRUCTOR)
// A constructor, which the start-up does not run. It makes a system call,
// so that no compiler can run it at compile time instead (Clang would).
namespace {
__attribute__((constructor)) void construct() {
  rt::write(rt::standard_output, "constructed\n", 12);
}
} // namespace
int touch() { return 0; }
#elif defined(REFUSED_TLS)
// Thread-local storage, which the start-up does not set up. Reached
// through the GOT (initial-exec, and compiled -fPIC), the one way that a
// shared object, gold's link, can reach it without __tls_get_addr.
extern thread_local volatile int per_thread;
__attribute__((tls_model("initial-exec"))) thread_local volatile int per_thread = 1;
int touch() { return per_thread; }
#elif defined(REFUSED_TEXT_RELOCATION)
// An absolute address in the code, linked with -z notext: a relocation in
// memory that is not writable.
__asm__(".text\n.balign 8\ntext_pointer:\n.8byte main\n");
extern "C" const char text_pointer[];
int touch() { return *static_cast<const volatile char*>(text_pointer); }
#elif defined(REFUSED_IFUNC)
// An IFUNC, whose relocation needs its resolver called.
namespace {
int answer() { return 0; }
} // namespace
extern "C" int (*pick())();
extern "C" __attribute__((used)) int (*pick())() { return answer; }
extern "C" int chosen() __attribute__((ifunc("pick")));
int touch() { return chosen(); }
#elif defined(REFUSED_INIT) || defined(REFUSED_FINI)
// A function that the link names as DT_INIT (-init=) or DT_FINI (-fini=),
// which the start-up would not call.
extern "C" void refused_init_or_fini();
extern "C" __attribute__((used)) void refused_init_or_fini() {
  rt::write(rt::standard_output, "init or fini\n", 13);
}
int touch() { return 0; }
#elif defined(REFUSED_PREINIT_ARRAY)
// An entry of .preinit_array, which a dynamic loader would call first.
namespace {
void preinit() { rt::write(rt::standard_output, "preinit\n", 8); }
__attribute__((section(".preinit_array"), used)) void (*const preinit_entry)() = preinit;
} // namespace
int touch() { return 0; }
#elif defined(REFUSED_DESTRUCTOR)
// A destructor (DT_FINI_ARRAY), which the end of the run would not call.
namespace {
__attribute__((destructor)) void destruct() { rt::write(rt::standard_output, "destructed\n", 11); }
} // namespace
int touch() { return 0; }
#elif defined(REFUSED_RETYPED)
// A pointer at an odd address, which packed relocations (DT_RELR) cannot
// name: its relocation stays in DT_RELA (or DT_REL, or Android's table, as
// asked) whatever the linker packs, for retype.cmake to change into one of
// another type.
namespace {
constexpr std::array text = std::to_array("retyped");
struct __attribute__((packed)) odd {
  char before;
  const char* pointer;
};
const volatile odd at_odd_address{'r', text.data()};
} // namespace
int touch() { return at_odd_address.before; }
// What only the link check turns away: the start-up need not run them, and
// some would not even be loaded.
#elif defined(REFUSED_PLT)
// A call to a function that nothing defines, left to the link to ignore: it
// goes through the PLT, whose relocation needs a symbol.
extern "C" int nowhere();
int touch() { return nowhere(); }
#elif defined(REFUSED_RELATIVE)
// Pointers, each set by a relative relocation: what a table packs.
namespace {
constexpr std::array text = std::to_array("relocated");
const std::array<const char* volatile, 4> pointers = {text.data(), text.data() + 1, text.data() + 2,
                                                      text.data() + 3};
} // namespace
int touch() { return *pointers[3]; }
#elif defined(REFUSED_WRITABLE_CODE)
// Code in a section marked writable as well ("awx"), which every linker
// puts in a segment both writable and executable. (--omagic would make one
// too, but not on gold, and without the headers that the start-up reads.)
__asm__(".section .writable_code,\"awx\",@progbits\nwritable_code:\n.byte 0\n.text\n");
extern "C" const char writable_code[];
int touch() { return *static_cast<const volatile char*>(writable_code); }
#elif defined(REFUSED_GOT)
// A variable that another module could take over, compiled -fPIC: reached
// through the GOT, which the link keeps.
extern int through_got;
__attribute__((visibility("default"))) int through_got = 1;
int touch() { return through_got; }
#else
int touch() { return 0; }
#endif

int main() {
  // Stored, so that no compiler drops the call (GCC at -Os takes the IFUNC
  // for its resolver, which has no side effects).
  volatile int touched = touch();
  static_cast<void>(touched);
  rt::write(rt::standard_output, "main ran\n", 9);
  return 0;
}
