// The linux runtime's start-up: where the kernel enters the program. It does
// what a dynamic loader and the C library's start-up would do for a static
// PIE, and no more: one walk of the auxiliary vector, the relocations, RELRO,
// the stack protector's canary, then main. Also what ends a run that cannot
// go on: a failed stack check, a failed check of the standard library.
//
// There is no constructor to run (the tests check the binary). CMakeLists.txt
// compiles the runtime without LTO: the compiler emits the reads of
// __stack_chk_guard and the calls to __stack_chk_fail only as it generates
// code, after LTO has settled which symbols are used, so it would drop or
// rename them.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/decimal.hpp"
#include "runtime/linux/system.hpp"

using sys::abort_run;
using sys::at;
using sys::call;

// The entry point: its landing pad, if the build has them, then the
// architecture's code. %function is ELF's function type on every target.
__asm__(".text\n"
        ".global _start\n"
        ".type _start, %function\n"
        "_start:\n" DECIDE_LANDING_PAD "\n" DECIDE_ENTRY_CODE);

// The program's main, under the name that the C++ rules reserve for it.
extern "C" int program_main() __asm__("main");

// The stack protector's canary (-mstack-protector-guard=global on x86-64,
// where the C library would keep it in thread-local storage instead). The
// runtime is linked first, so it lies in the page where the input buffer
// begins: the first read then faults in no page of its own.
extern "C" {
std::uintptr_t __stack_chk_guard;
}

extern "C" [[noreturn]] void decide_start(const long* stack);
extern "C" [[noreturn]] void __stack_chk_fail();

namespace elf {

struct file_header {
  unsigned char ident[16]; // NOLINT(modernize-avoid-c-arrays): the ELF layout
  std::uint16_t type, machine;
  std::uint32_t version;
  std::uint64_t entry, phoff, shoff;
  std::uint32_t flags;
  std::uint16_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};

struct program_header {
  std::uint32_t type, flags;
  std::uint64_t offset, vaddr, paddr, filesz, memsz, align;
};

struct dynamic {
  std::int64_t tag;
  std::uint64_t value;
};

struct relocation {
  std::uint64_t offset, info;
  std::int64_t addend;
};

} // namespace elf

// Both defined by the linker: the ELF header, where the program was loaded,
// and the dynamic section. Hidden, so they are reached without the GOT.
extern "C" __attribute__((visibility("hidden"))) const elf::file_header __ehdr_start;
extern "C" __attribute__((visibility("hidden"))) const elf::dynamic _DYNAMIC[]; // NOLINT

namespace {

// What a dynamic loader does for a static PIE: add the load address to each
// place that a relative relocation names, the only kind a static PIE has;
// any other kind ends the run, as do PLT relocations (an IFUNC's, say), which
// need a symbol or a call. Nothing here may itself need a relocation.
[[gnu::always_inline]] inline void relocate(std::uintptr_t base) {
  constexpr std::int64_t dt_pltrelsz = 2;
  constexpr std::int64_t dt_rela = 7;
  constexpr std::int64_t dt_relasz = 8;
  constexpr std::int64_t dt_relrsz = 35;
  constexpr std::int64_t dt_relr = 36;
  std::uintptr_t rela = 0;
  std::uintptr_t rela_size = 0;
  std::uintptr_t relr = 0;
  std::uintptr_t relr_size = 0;
  // One test rules out most tags: those of the other entries.
  constexpr std::uint64_t wanted = std::uint64_t{1} << dt_pltrelsz | std::uint64_t{1} << dt_rela |
                                   std::uint64_t{1} << dt_relasz | std::uint64_t{1} << dt_relr |
                                   std::uint64_t{1} << dt_relrsz;
  for (const elf::dynamic* d = _DYNAMIC; d->tag != 0; ++d) {
    const auto tag = static_cast<std::uint64_t>(d->tag);
    if (tag >= 64 || (wanted >> tag & 1U) == 0) {
      continue;
    }
    if (d->tag == dt_rela) {
      rela = base + d->value;
    } else if (d->tag == dt_relasz) {
      rela_size = d->value;
    } else if (d->tag == dt_relr) {
      relr = base + d->value;
    } else if (d->tag == dt_relrsz) {
      relr_size = d->value;
    } else if (d->tag == dt_pltrelsz && d->value != 0) {
      abort_run();
    }
  }
  const auto* const rela_end = at<const elf::relocation>(rela + rela_size);
  for (const auto* r = at<const elf::relocation>(rela); r != rela_end; ++r) {
    if ((r->info & 0xFFFFFFFFU) != sys::r_relative) {
      abort_run();
    }
    *at<std::uintptr_t>(base + r->offset) = base + static_cast<std::uintptr_t>(r->addend);
  }
  // Packed: an even entry is the address of a word to relocate, and each odd
  // one a bitmap, from bit 1 up, of the words that follow the last one named.
  constexpr std::size_t bitmap_words = sizeof(std::uintptr_t) * CHAR_BIT - 1;
  std::uintptr_t* next = nullptr;
  const auto* const relr_end = at<const std::uintptr_t>(relr + relr_size);
  for (const auto* e = at<const std::uintptr_t>(relr); e != relr_end; ++e) {
    if ((*e & 1U) == 0) {
      next = at<std::uintptr_t>(base + *e);
      *next++ += base;
    } else {
      std::uintptr_t* place = next;
      for (std::uintptr_t bits = *e >> 1U; bits != 0; bits >>= 1U, ++place) {
        if ((bits & 1U) != 0) {
          *place += base;
        }
      }
      next += bitmap_words;
    }
  }
}

// Makes the RELRO range read-only, as a loader does once it has relocated:
// the pages wholly inside it, since the linker ends it on a page boundary.
[[gnu::always_inline]] inline void protect_relro(std::uintptr_t base, std::uintptr_t page_size) {
  constexpr std::uint32_t pt_gnu_relro = 0x6474E552;
  constexpr long prot_read = 1;
  const auto* const headers = at<const elf::program_header>(base + __ehdr_start.phoff);
  // There is one at most, and linkers put it near the end.
  for (std::size_t i = __ehdr_start.phnum; i-- > 0;) {
    if (headers[i].type == pt_gnu_relro) {
      const std::uintptr_t start = (base + headers[i].vaddr) & ~(page_size - 1);
      const std::uintptr_t end = (base + headers[i].vaddr + headers[i].memsz) & ~(page_size - 1);
      if (end > start) {
        call(__NR_mprotect, static_cast<long>(start), static_cast<long>(end - start), prot_read);
      }
      return;
    }
  }
}

} // namespace

// Called by _start with the stack as the kernel left it: argc, the
// arguments, a null, the environment, a null, and the auxiliary vector.
// It sets the canary, so it must not check one itself.
extern "C" [[noreturn]] __attribute__((used, visibility("hidden"), no_stack_protector)) void
decide_start(const long* stack) {
  constexpr long at_pagesz = 6;
  constexpr long at_random = 25;
  const long* p = stack + 1 + stack[0] + 1;
  while (*p != 0) {
    ++p; // the environment
  }
  // The auxiliary vector, pairs of type and value. Linux gives AT_RANDOM
  // always (the C library needs it too), and AT_PAGESZ before it, so the
  // walk ends there.
  std::uintptr_t page_size = sys::fixed_page_size;
  for (++p; p[0] != at_random; p += 2) {
    if (sys::fixed_page_size == 0 && p[0] == at_pagesz) {
      page_size = static_cast<std::uintptr_t>(p[1]);
    }
  }
  const auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  relocate(base); // first: on aarch64 the canary is reached through the GOT
  protect_relro(base, page_size);
  std::uintptr_t canary = 0;
  std::memcpy(&canary, at<const void>(static_cast<std::uintptr_t>(p[1])), sizeof canary);
  // A zero low byte stops a string copy from reading or writing past it.
  __stack_chk_guard = canary & ~std::uintptr_t{0xFF};
  sys::exit_group(program_main());
}

extern "C" [[noreturn]] __attribute__((no_stack_protector)) void __stack_chk_fail() {
  sys::write_error("decide: stack smashing detected\n");
  abort_run();
}

// What _GLIBCXX_ASSERTIONS calls when a check of the standard library fails:
// one line in the words of libstdc++, then the same end as a failed stack
// check. The parts are the program's own texts, cut to fit the line.
namespace std { // NOLINT(cert-dcl58-cpp): libstdc++ declares it there, for its user to define
[[noreturn]] void __glibcxx_assert_fail(const char* file, int line, const char* function,
                                        const char* condition) noexcept;

[[noreturn]] void __glibcxx_assert_fail(const char* file, int line, const char* function,
                                        const char* condition) noexcept {
  std::array<char, 512> text; // NOLINT(cppcoreguidelines-pro-type-member-init): filled as used
  std::size_t size = 0;
  const auto put = [&](std::string_view part) {
    // Not substr: its bounds check throws, and nothing here defines the throw.
    part = std::string_view(part.data(), std::min(part.size(), text.size() - 1 - size));
    std::memcpy(text.data() + size, part.data(), part.size());
    size += part.size();
  };
  std::array<char, rt::decimal_size> number{};
  put("decide: ");
  put(file);
  put(":");
  put(rt::decimal(line, number));
  put(": ");
  put(function);
  put(": Assertion '");
  put(condition);
  put("' failed.");
  text[size++] = '\n';
  sys::write_error({text.data(), size});
  abort_run();
}
} // namespace std
