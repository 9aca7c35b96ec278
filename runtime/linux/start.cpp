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

// Defined by the linker: the ELF header, where the program was loaded.
// Hidden, so that it is reached without the GOT.
extern "C" __attribute__((visibility("hidden"))) const Elf64_Ehdr __ehdr_start;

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

// The packed relocations of Android's formats, which no header of the system
// names: lld makes them with --pack-dyn-relocs=android, and its RELR table
// under these tags with --use-android-relr-tags.
constexpr std::uint64_t dt_android_rel = 0x6000000F;
constexpr std::uint64_t dt_android_relasz = 0x60000012;
constexpr std::uint64_t dt_android_relr = 0x6FFFE000;
constexpr std::uint64_t dt_android_relrent = 0x6FFFE003;

[[noreturn]] __attribute__((noinline, cold, no_stack_protector)) void
refuse_tag(std::uint64_t tag) {
  switch (tag) {
  case DT_NEEDED:
    refuse("DT_NEEDED");
  case DT_PLTRELSZ:
    refuse("PLT relocations");
  case DT_REL:
  case DT_RELSZ:
  case DT_RELENT:
    refuse("DT_REL");
  case DT_TEXTREL:
    refuse("DT_TEXTREL");
  case DT_FLAGS:
    refuse("DF_TEXTREL");
  case DT_INIT:
    refuse("constructors (DT_INIT)");
  case DT_INIT_ARRAYSZ:
    refuse("constructors (DT_INIT_ARRAY)");
  case DT_PREINIT_ARRAYSZ:
    refuse("constructors (DT_PREINIT_ARRAY)");
  case DT_FINI:
    refuse("destructors (DT_FINI)");
  case DT_FINI_ARRAYSZ:
    refuse("destructors (DT_FINI_ARRAY)");
  default:
    break;
  }
  if (tag - dt_android_rel <= dt_android_relasz - dt_android_rel) {
    refuse(tag < dt_android_rel + 2 ? "DT_ANDROID_REL" : "DT_ANDROID_RELA");
  }
  if (tag - dt_android_relr <= dt_android_relrent - dt_android_relr) {
    refuse("DT_ANDROID_RELR");
  }
  std::array<char, 19> hex{'0', 'x'};
  std::size_t digits = 1;
  while (digits < 16 && (tag >> (4 * digits)) != 0) {
    ++digits;
  }
  for (std::size_t d = 0; d < digits; ++d) {
    hex[2 + d] = "0123456789abcdef"[(tag >> (4 * (digits - 1 - d))) & 0xF];
  }
  refuse("dynamic tag ", std::string_view(hex.data(), 2 + digits));
}

// What the program headers say: the dynamic section, RELRO, and the first
// and last writable segments (the segments are in the order of their
// addresses). The places that relocations change must lie in the writable
// segments, and their tables before them, in the read-only part of the
// program, as every linker lays them out.
struct segments {
  const Elf64_Phdr* dynamic = nullptr;
  const Elf64_Phdr* relro = nullptr;
  const Elf64_Phdr* first_writable = nullptr;
  const Elf64_Phdr* last_writable = nullptr;
};

// Where the relocations are, as the dynamic section says: addresses of the link.
struct relocations {
  std::uintptr_t rela = 0;
  std::uintptr_t rela_size = 0;
  std::uintptr_t relr = 0;
  std::uintptr_t relr_size = 0;
};

// The dynamic section of a static PIE, which names only its relative
// relocations and what no one needs to read. A tag that would need more (a
// PLT relocation such as an IFUNC's, the old or Android's tables, a library,
// a constructor or destructor, relocations in the code), or that is not known
// here, ends the run. The walk ends at DT_NULL, within PT_DYNAMIC. Nothing
// here may itself need a relocation.
[[gnu::always_inline]] inline relocations read_dynamic(std::uintptr_t base,
                                                       const Elf64_Phdr* dynamic) {
  relocations found;
  // The tags below 64 by a bit each: those passed over, as none needs
  // reading (the tables that go with a size are empty where that is 0, and
  // the walks step by the entries' own sizes, whatever DT_RELAENT and
  // DT_RELRENT say), and those looked at; any other is refused.
  constexpr auto bit = [](std::uint64_t tag) { return std::uint64_t{1} << tag; };
  constexpr std::uint64_t passed =
      bit(DT_PLTGOT) | bit(DT_HASH) | bit(DT_STRTAB) | bit(DT_SYMTAB) | bit(DT_STRSZ) |
      bit(DT_SYMENT) | bit(DT_SONAME) | bit(DT_SYMBOLIC) | bit(DT_PLTREL) | bit(DT_DEBUG) |
      bit(DT_JMPREL) | bit(DT_BIND_NOW) | bit(DT_INIT_ARRAY) | bit(DT_FINI_ARRAY) |
      bit(DT_PREINIT_ARRAY) | bit(DT_SYMTAB_SHNDX) | bit(DT_RELAENT) | bit(DT_RELRENT);
  constexpr std::uint64_t refused_unless_0 =
      bit(DT_PLTRELSZ) | bit(DT_INIT_ARRAYSZ) | bit(DT_FINI_ARRAYSZ) | bit(DT_PREINIT_ARRAYSZ);
  const auto* const first = at<const Elf64_Dyn>(base + dynamic->p_vaddr);
  const Elf64_Dyn* const end = first + dynamic->p_memsz / sizeof(Elf64_Dyn);
  for (const Elf64_Dyn* d = first; d < end; ++d) {
    const auto tag = static_cast<std::uint64_t>(d->d_tag);
    if (tag < 64 && (passed >> tag & 1U) != 0) {
      continue;
    }
    if (tag == DT_NULL) {
      return found;
    }
    const std::uint64_t value = d->d_un.d_val;
    if (tag == DT_FLAGS && (value & DF_TEXTREL) == 0) {
      continue;
    }
    if (tag == DT_RELA) {
      found.rela = value;
    } else if (tag == DT_RELASZ) {
      found.rela_size = value;
    } else if (tag == DT_RELR) {
      found.relr = value;
    } else if (tag == DT_RELRSZ) {
      found.relr_size = value;
    } else if (tag < 64 ? (refused_unless_0 >> tag & 1U) != 0 && value == 0
                        : tag == DT_GNU_HASH || tag == DT_FLAGS_1 || tag == DT_RELACOUNT ||
                              tag == DT_VERSYM || tag == DT_VERDEF || tag == DT_VERDEFNUM ||
                              tag == DT_RELCOUNT || sys::harmless_processor_tag(tag)) {
      continue;
    } else {
      refuse_tag(tag);
    }
  }
  refuse("no DT_NULL in the dynamic section");
}

// A table of relocations, of a size other than 0: whole entries, its
// address given with it, and all of it before the writable segments, beyond
// which no table runs. Named by the tag of its size.
[[gnu::always_inline]] inline void check_table(std::uintptr_t address, std::uintptr_t size,
                                               std::uintptr_t entry, std::uintptr_t writable,
                                               const char* name) {
  if (size % entry != 0) {
    refuse(name, " of no whole entries");
  }
  if (address == 0) {
    refuse(name, " without its table");
  }
  if (address > writable || size > writable - address) {
    refuse(name, " past the read-only part");
  }
}

[[noreturn]] __attribute__((noinline, cold, no_stack_protector)) void refuse_place() {
  refuse("a relocation outside the writable segments");
}

// The words that relocations may change, in the addresses of the link:
// [low, last] for the first.
struct writable_words {
  std::uintptr_t low;
  std::uintptr_t last;
  [[gnu::always_inline]] void check(std::uintptr_t place) const {
    if (place < low || place > last) {
      refuse_place();
    }
  }
};

[[gnu::always_inline]] inline void apply_rela(std::uintptr_t base, const relocations& found,
                                              writable_words writable) {
  const auto* r = at<const Elf64_Rela>(base + found.rela);
  for (const auto* const end = at<const Elf64_Rela>(base + found.rela + found.rela_size); r < end;
       ++r) {
    if (ELF64_R_TYPE(r->r_info) != sys::r_relative) {
      refuse_relocation(ELF64_R_TYPE(r->r_info));
    }
    writable.check(r->r_offset);
    *at<std::uintptr_t>(base + r->r_offset) = base + static_cast<std::uintptr_t>(r->r_addend);
  }
}

// Packed: an even entry is the address of a word to relocate, and each odd
// one a bitmap, from bit 1 up, of the words that follow the last one named,
// so the first must be an address.
[[gnu::always_inline]] inline void apply_relr(std::uintptr_t base, const relocations& found,
                                              writable_words writable) {
  constexpr std::size_t bitmap_words = sizeof(std::uintptr_t) * CHAR_BIT - 1;
  const auto* e = at<const std::uintptr_t>(base + found.relr);
  const auto* const end = at<const std::uintptr_t>(base + found.relr + found.relr_size);
  if (e < end && (*e & 1U) != 0) {
    refuse("DT_RELR begins with a bitmap");
  }
  std::uintptr_t next = 0;
  for (; e < end; ++e) {
    if ((*e & 1U) == 0) {
      writable.check(*e);
      *at<std::uintptr_t>(base + *e) += base;
      next = *e + sizeof(std::uintptr_t);
      continue;
    }
    std::uintptr_t place = next;
    for (std::uintptr_t bits = *e >> 1U; bits != 0; bits >>= 1U, place += sizeof place) {
      if ((bits & 1U) != 0) {
        writable.check(place);
        *at<std::uintptr_t>(base + place) += base;
      }
    }
    next += bitmap_words * sizeof(std::uintptr_t);
  }
}

// What a dynamic loader does for a static PIE: add the load address to each
// place that a relative relocation names, the only kind a static PIE has.
// Each place must be a word of the writable segments.
[[gnu::always_inline]] inline void relocate(std::uintptr_t base, const segments& image) {
  const relocations found = read_dynamic(base, image.dynamic);
  if ((found.rela_size | found.relr_size) == 0) {
    return;
  }
  if (image.first_writable == nullptr) {
    refuse_place();
  }
  const writable_words writable = {image.first_writable->p_vaddr, image.last_writable->p_vaddr +
                                                                      image.last_writable->p_memsz -
                                                                      sizeof(std::uintptr_t)};
  if (found.rela_size != 0) {
    check_table(found.rela, found.rela_size, sizeof(Elf64_Rela), writable.low, "DT_RELASZ");
    apply_rela(base, found, writable);
  }
  if (found.relr_size != 0) {
    check_table(found.relr, found.relr_size, sizeof(std::uintptr_t), writable.low, "DT_RELRSZ");
    apply_relr(base, found, writable);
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

[[noreturn]] __attribute__((noinline, cold, no_stack_protector)) void
refuse_missing(bool stack, const segments& image) {
  refuse(!stack ? "no PT_GNU_STACK" : image.relro == nullptr ? "no PT_GNU_RELRO" : "no PT_DYNAMIC");
}

// A writable segment, which must not be executable too.
[[gnu::always_inline]] inline void read_writable(segments& image, const Elf64_Phdr* h) {
  if ((h->p_flags & PF_X) != 0) {
    refuse("a segment both writable and executable");
  }
  image.first_writable = image.first_writable == nullptr ? h : image.first_writable;
  image.last_writable = h;
}

// Turns away what the program headers ask for that no one here would do (a
// dynamic loader, thread-local storage), or that would leave the program
// unprotected (an executable stack, memory both writable and executable, no
// RELRO), and returns what the rest of the start-up reads from them.
[[gnu::always_inline]] inline segments read_segments(std::uintptr_t base) {
  const auto* const headers = at<const Elf64_Phdr>(base + __ehdr_start.e_phoff);
  segments image;
  bool stack = false;
  // The other types by a bit each for their low six bits, to pass over most
  // of those not looked at in one test.
  constexpr auto bit = [](std::uint32_t type) { return std::uint64_t{1} << (type & 63); };
  constexpr std::uint64_t wanted =
      bit(PT_DYNAMIC) | bit(PT_INTERP) | bit(PT_TLS) | bit(PT_GNU_STACK) | bit(PT_GNU_RELRO);
  for (const Elf64_Phdr* h = headers; h != headers + __ehdr_start.e_phnum; ++h) {
    if (h->p_type == PT_LOAD) {
      if ((h->p_flags & PF_W) != 0) {
        read_writable(image, h);
      }
    } else if ((wanted >> (h->p_type & 63) & 1U) == 0) {
      continue;
    } else if (h->p_type == PT_DYNAMIC) {
      image.dynamic = h;
    } else if (h->p_type == PT_GNU_RELRO) {
      image.relro = h;
    } else if (h->p_type == PT_GNU_STACK) {
      if ((h->p_flags & PF_X) != 0) {
        refuse("an executable stack");
      }
      stack = true;
    } else if (h->p_type == PT_TLS) {
      refuse("thread-local storage");
    } else if (h->p_type == PT_INTERP) {
      refuse("PT_INTERP");
    }
  }
  // Without PT_GNU_STACK the kernel may map the stack executable; every
  // build links with RELRO and a dynamic section.
  if (!stack || image.relro == nullptr || image.dynamic == nullptr) {
    refuse_missing(stack, image);
  }
  return image;
}

// Makes the RELRO range read-only, as a loader does once it has relocated.
// The linker ends the range on a page boundary; where it did not for this
// page size, part of it would stay writable, so the run ends instead.
[[gnu::always_inline]] inline void protect_relro(std::uintptr_t base, const Elf64_Phdr* relro,
                                                 std::uintptr_t page_size) {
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
  const segments image = read_segments(base);
  relocate(base, image); // before the canary: on aarch64 it is reached through the GOT
  protect_relro(base, image.relro, page_size);
  std::uintptr_t canary = 0;
  std::memcpy(&canary, at<const void>(random), sizeof canary);
  // A zero low byte stops a string copy from reading or writing past it.
  __stack_chk_guard = canary & ~std::uintptr_t{0xFF};
  sys::exit_group(program_main());
}
