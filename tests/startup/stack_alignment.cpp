// A program on the linux runtime that checks that its first frames have the
// stack aligned as the ABI wants it at a call, to 16 bytes: as the kernel
// entered it, and, where the stack can be one word off that (x86-64,
// riscv64), entered again at _start with it so, which _start must put
// right (where its relocations are not packed). It says which entry was
// off and exits 1, or exits 0.

#include <asm/mman.h>
#include <elf.h>

#include <array>
#include <cstdint>

#include "runtime/linux/system.hpp"
#include "runtime/runtime.hpp"

extern "C" __attribute__((visibility("hidden"))) const Elf64_Ehdr __ehdr_start;
extern "C" __attribute__((visibility("hidden"))) const Elf64_Dyn _DYNAMIC[]; // NOLINT

namespace {

int entries = 0;

// A local that the compiler aligns to 16 by the stack's own alignment,
// assumed at entry: its address, hidden from the compiler, shows it.
__attribute__((noinline)) bool aligned() {
  alignas(16) volatile char probe = 0;
  std::uintptr_t address = 0;
  __asm__("" : "=r"(address) : "0"(&probe));
  return address % 16 == 0;
}

#if defined(__x86_64__) || defined(__riscv)
// Room for the frames of a second run, with the stack that the kernel would
// have made at its top: argc 0, no arguments, no environment, AT_RANDOM and
// AT_NULL.
alignas(16) std::array<std::uintptr_t, 4096> room{};
alignas(16) std::array<unsigned char, 16> random{};

// RELRO made writable again, for the start-up to relocate once more (the
// stack protector's GOT entry, on riscv64).
void unprotect_relro() {
  const auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  const auto* headers = sys::at<const Elf64_Phdr>(base + __ehdr_start.e_phoff);
  for (const Elf64_Phdr* h = headers; h != headers + __ehdr_start.e_phnum; ++h) {
    if (h->p_type == PT_GNU_RELRO) {
      const std::uintptr_t start = (base + h->p_vaddr) & ~std::uintptr_t{4095};
      sys::call(__NR_mprotect, static_cast<long>(start),
                static_cast<long>(base + h->p_vaddr + h->p_memsz - start), PROT_READ | PROT_WRITE);
    }
  }
}

// Whether the program has packed relocations, which add the load address to
// each place: applied twice, as a second entry would, they would be wrong.
// Those of the other kind set each place, and may be applied again.
bool packed_relocations() {
  for (const Elf64_Dyn* d = _DYNAMIC; d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_RELRSZ && d->d_un.d_val != 0) {
      return true;
    }
  }
  return false;
}

[[noreturn]] void enter_again_one_word_off() {
  unprotect_relro();
  std::uintptr_t* top = room.data() + room.size() - 15; // 8 bytes off 16
  const std::array<std::uintptr_t, 7> entry = {
      0, 0, 0, 25 /* AT_RANDOM */, reinterpret_cast<std::uintptr_t>(random.data()), 0, 0};
  for (std::size_t i = 0; i < entry.size(); ++i) {
    top[i] = entry[i];
  }
#if defined(__x86_64__)
  __asm__ volatile("mov %0, %%rsp\n"
                   "jmp _start\n"
                   :
                   : "r"(top)
                   : "memory");
#elif defined(__riscv)
  __asm__ volatile("mv sp, %0\n"
                   "j _start\n"
                   :
                   : "r"(top)
                   : "memory");
#endif
  __builtin_trap();
}
#endif

} // namespace

int main() {
  ++entries;
  if (!aligned()) {
    const bool first = entries == 1;
    rt::write(rt::standard_error,
              first ? "misaligned as the kernel entered it\n" : "misaligned as entered again\n",
              first ? 36 : 28);
    return 1;
  }
#if defined(__x86_64__) || defined(__riscv)
  if (entries == 1 && !packed_relocations()) {
    enter_again_one_word_off();
  }
#endif
  return 0;
}
