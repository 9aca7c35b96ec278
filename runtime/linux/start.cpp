// The linux runtime's start-up: where the kernel enters the program. It does
// what a dynamic loader and the C library's start-up would do for a static
// PIE, and no more: one walk of the auxiliary vector, the relocations, RELRO,
// the stack protector's canary, then main. What a program would need beyond
// that (constructors, thread-local storage, other relocations) the check of
// each link turns away, and the start-up too, with one line and SIGABRT, in
// case a binary was changed since.

#include <asm/errno.h>
#include <asm/mman.h>
#include <elf.h>
#include <linux/auxvec.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/decimal.hpp"
#include "runtime/linux/error_line.hpp"
#include "runtime/linux/system.hpp"

using sys::abort_run;
using sys::at;
using sys::call;
using sys::error_line;

// The entry point: its landing pad, if the build has them, then the
// architecture's code. %function is ELF's function type on every target.
__asm__(".text\n"
        ".global _start\n"
        ".type _start, %function\n"
        "_start:\n" DECIDE_LANDING_PAD "\n" DECIDE_ENTRY_CODE ".size _start, . - _start\n");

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

// Both defined by the linker: the ELF header, where the program was loaded,
// and the dynamic section. Hidden, so they are reached without the GOT.
extern "C" __attribute__((visibility("hidden"))) const Elf64_Ehdr __ehdr_start;
extern "C" __attribute__((visibility("hidden"))) const Elf64_Dyn _DYNAMIC[]; // NOLINT

namespace {

// What the start-up cannot do for a program (a binary changed after the
// build's own check, say): one line, then the end of a failed run. Before
// relocation too, so nothing here reads through the GOT.
[[noreturn]] __attribute__((noinline, cold, no_stack_protector)) void
refuse(std::string_view what, std::string_view detail = {}) {
  error_line<128> line;
  sys::write_error((line << "decide: cannot start: " << what << detail).finished());
  abort_run();
}

[[noreturn]] __attribute__((noinline, cold, no_stack_protector)) void
refuse_relocation(std::uint64_t type) {
  std::array<char, rt::decimal_size> number{};
  refuse("relocation type ", rt::decimal(static_cast<std::int64_t>(type), number));
}

[[noreturn]] __attribute__((noinline, cold, no_stack_protector)) void refuse_tag(std::int64_t tag) {
  switch (tag) {
  case DT_NEEDED:
    refuse("DT_NEEDED");
  case DT_PLTRELSZ:
    refuse("PLT relocations");
  case DT_REL:
  case DT_RELSZ:
    refuse("DT_REL");
  case DT_TEXTREL:
  case DT_FLAGS:
    refuse("DT_TEXTREL");
  default:
    refuse("constructors");
  }
}

// The packed relocations of Android's format, which no header of the system
// names: lld makes them with --pack-dyn-relocs=android.
constexpr std::int64_t dt_android_rel = 0x6000000F;
constexpr std::int64_t dt_android_relasz = 0x60000012;

// Where the relocations are, as the dynamic section says.
struct relocations {
  std::uintptr_t rela = 0;
  std::uintptr_t rela_size = 0;
  std::uintptr_t relr = 0;
  std::uintptr_t relr_size = 0;
};

// The dynamic section of a static PIE, which names only its relative
// relocations. What would need more (a PLT relocation such as an IFUNC's, the
// old or Android's tables, a library, a constructor, relocations in the code)
// ends the run. Nothing here may itself need a relocation.
[[gnu::always_inline]] inline relocations read_dynamic(std::uintptr_t base) {
  relocations found;
  // One test rules out most tags: a bit for each that is looked at (the end,
  // DT_NULL, among them), by the tag's low six bits, so that the few above 63
  // take one too (of those, the Android tables' fall on bits 15 to 18). Of
  // the tags looked at, some are refused whatever their value, some when it
  // is not 0 (an empty table), and DT_FLAGS when it marks text relocations.
  constexpr auto bit = [](std::int64_t tag) { return std::uint64_t{1} << (tag & 63); };
  constexpr std::uint64_t refused =
      bit(DT_NEEDED) | bit(DT_INIT) | bit(DT_REL) | bit(DT_RELSZ) | bit(DT_TEXTREL);
  constexpr std::uint64_t refused_unless_0 =
      bit(DT_PLTRELSZ) | bit(DT_INIT_ARRAYSZ) | bit(DT_PREINIT_ARRAYSZ);
  constexpr std::uint64_t wanted = bit(DT_NULL) | refused | refused_unless_0 | bit(DT_RELA) |
                                   bit(DT_RELASZ) | bit(DT_RELR) | bit(DT_RELRSZ) | bit(DT_FLAGS) |
                                   bit(dt_android_rel) | bit(dt_android_relasz);
  static_assert((bit(dt_android_rel) | bit(dt_android_relasz)) == (bit(DT_RPATH) | bit(DT_RELSZ)),
                "the Android tables' bits are those of DT_RPATH to DT_RELSZ");
  for (const Elf64_Dyn* d = _DYNAMIC;; ++d) {
    const auto tag = static_cast<std::uint64_t>(d->d_tag);
    if ((wanted >> (tag & 63) & 1U) == 0) {
      continue;
    }
    if (tag == DT_NULL) {
      return found;
    }
    const std::uint64_t value = d->d_un.d_val;
    if (tag >= 64) {
      if (tag - dt_android_rel <= dt_android_relasz - dt_android_rel) {
        refuse(tag < dt_android_rel + 2 ? "DT_ANDROID_REL" : "DT_ANDROID_RELA");
      }
    } else if ((refused >> tag & 1U) != 0 || ((refused_unless_0 >> tag & 1U) != 0 && value != 0) ||
               (tag == DT_FLAGS && (value & DF_TEXTREL) != 0)) {
      refuse_tag(d->d_tag);
    } else if (tag == DT_RELA) {
      found.rela = base + value;
    } else if (tag == DT_RELASZ) {
      found.rela_size = value;
    } else if (tag == DT_RELR) {
      found.relr = base + value;
    } else if (tag == DT_RELRSZ) {
      found.relr_size = value;
    }
  }
}

// What a dynamic loader does for a static PIE: add the load address to each
// place that a relative relocation names, the only kind a static PIE has.
[[gnu::always_inline]] inline void relocate(std::uintptr_t base) {
  const relocations found = read_dynamic(base);
  const auto* const rela_end = at<const Elf64_Rela>(found.rela + found.rela_size);
  for (const auto* r = at<const Elf64_Rela>(found.rela); r != rela_end; ++r) {
    if (ELF64_R_TYPE(r->r_info) != sys::r_relative) {
      refuse_relocation(ELF64_R_TYPE(r->r_info));
    }
    *at<std::uintptr_t>(base + r->r_offset) = base + static_cast<std::uintptr_t>(r->r_addend);
  }
  // Packed: an even entry is the address of a word to relocate, and each odd
  // one a bitmap, from bit 1 up, of the words that follow the last one named.
  constexpr std::size_t bitmap_words = sizeof(std::uintptr_t) * CHAR_BIT - 1;
  std::uintptr_t* next = nullptr;
  const auto* const relr_end = at<const std::uintptr_t>(found.relr + found.relr_size);
  for (const auto* e = at<const std::uintptr_t>(found.relr); e != relr_end; ++e) {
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

[[noreturn]] __attribute__((noinline, cold)) void refuse_relro(long error) {
  std::array<char, 32> scratch{};
  refuse("RELRO could not be protected: ", rt::describe(static_cast<int>(-error), scratch));
}

// Where mprotect failed on RELRO [start, end). lld ends the range on the
// largest page size in addresses alone, past the end of its segment, and
// with smaller pages nothing is mapped there (ENOMEM): nothing there can be
// written either, so only the pages of the segment are protected.
__attribute__((noinline, cold)) void
protect_mapped_relro(std::uintptr_t base, const Elf64_Phdr* relro, std::uintptr_t page_size,
                     std::uintptr_t start, std::uintptr_t end, long error) {
  const auto* const headers = at<const Elf64_Phdr>(base + __ehdr_start.e_phoff);
  for (const Elf64_Phdr* h = headers; h != headers + __ehdr_start.e_phnum; ++h) {
    if (h->p_type == PT_LOAD && h->p_vaddr <= relro->p_vaddr &&
        relro->p_vaddr < h->p_vaddr + h->p_memsz) {
      const std::uintptr_t mapped_end =
          (base + h->p_vaddr + h->p_memsz + page_size - 1) & ~(page_size - 1);
      if (error == -ENOMEM && mapped_end < end && mapped_end > start) {
        error = call(__NR_mprotect, static_cast<long>(start), static_cast<long>(mapped_end - start),
                     PROT_READ);
      }
      break;
    }
  }
  if (error < 0) {
    refuse_relro(error);
  }
}

// Turns away what the program headers ask for that no one here would do
// (a dynamic loader, thread-local storage), and returns the RELRO range's
// header, or nullptr.
[[gnu::always_inline]] inline const Elf64_Phdr* read_segments(std::uintptr_t base) {
  const auto* const headers = at<const Elf64_Phdr>(base + __ehdr_start.e_phoff);
  const Elf64_Phdr* relro = nullptr;
  // As for the dynamic tags, one test by the type's low six bits.
  constexpr auto bit = [](std::uint32_t type) { return std::uint64_t{1} << (type & 63); };
  constexpr std::uint64_t wanted = bit(PT_GNU_RELRO) | bit(PT_TLS) | bit(PT_INTERP);
  for (const Elf64_Phdr* h = headers; h != headers + __ehdr_start.e_phnum; ++h) {
    if ((wanted >> (h->p_type & 63) & 1U) == 0) {
      continue;
    }
    if (h->p_type == PT_GNU_RELRO) {
      relro = h;
    } else if (h->p_type == PT_TLS) {
      refuse("thread-local storage");
    } else if (h->p_type == PT_INTERP) {
      refuse("PT_INTERP");
    }
  }
  return relro;
}

// Makes the RELRO range read-only, as a loader does once it has relocated.
// The linker ends the range on a page boundary; where it did not for this
// page size, part of it would stay writable, so the run ends instead.
[[gnu::always_inline]] inline void protect_relro(std::uintptr_t base, const Elf64_Phdr* relro,
                                                 std::uintptr_t page_size) {
  if (relro == nullptr) {
    return;
  }
  const std::uintptr_t start = (base + relro->p_vaddr) & ~(page_size - 1);
  const std::uintptr_t end = base + relro->p_vaddr + relro->p_memsz;
  if ((end & (page_size - 1)) != 0) {
    refuse("RELRO does not end on a page boundary");
  }
  if (end > start) {
    const long done =
        call(__NR_mprotect, static_cast<long>(start), static_cast<long>(end - start), PROT_READ);
    if (done < 0) {
      protect_mapped_relro(base, relro, page_size, start, end, done);
    }
  }
}

} // namespace

// Called by _start with the stack as the kernel left it: argc, the
// arguments, a null, the environment, a null, and the auxiliary vector.
// It sets the canary, so it must not check one itself.
extern "C" [[noreturn]] __attribute__((used, visibility("hidden"), no_stack_protector)) void
decide_start(const long* stack) {
  const long* p = stack + 1 + stack[0] + 1;
  while (*p != 0) {
    ++p; // the environment
  }
  // The auxiliary vector, pairs of type and value up to AT_NULL. Linux gives
  // AT_RANDOM always (the C library needs it too), and AT_PAGESZ before it.
  // The walk ends there, or as soon as it has what it needs: AT_RANDOM, and
  // AT_PAGESZ where the page size is not fixed. One test, by the type's low
  // six bits, passes over the other types.
  std::uintptr_t page_size = sys::fixed_page_size;
  std::uintptr_t random = 0;
  constexpr auto bit = [](long type) { return std::uint64_t{1} << (type & 63); };
  constexpr std::uint64_t wanted =
      bit(AT_NULL) | bit(AT_RANDOM) | (sys::fixed_page_size == 0 ? bit(AT_PAGESZ) : 0);
  for (++p;; p += 2) {
    if ((wanted >> (p[0] & 63) & 1U) == 0) {
      continue;
    }
    if (p[0] == AT_NULL) {
      break;
    }
    if (p[0] == AT_RANDOM) {
      random = static_cast<std::uintptr_t>(p[1]);
    } else if (p[0] == AT_PAGESZ) {
      page_size = static_cast<std::uintptr_t>(p[1]);
    }
    if (random != 0 && page_size != 0) {
      break;
    }
  }
  if (random == 0) {
    refuse("no AT_RANDOM");
  }
  const auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  const Elf64_Phdr* const relro = read_segments(base);
  relocate(base); // before the canary: on aarch64 it is reached through the GOT
  protect_relro(base, relro, page_size);
  std::uintptr_t canary = 0;
  std::memcpy(&canary, at<const void>(random), sizeof canary);
  // A zero low byte stops a string copy from reading or writing past it.
  __stack_chk_guard = canary & ~std::uintptr_t{0xFF};
  sys::exit_group(program_main());
}
