// The linux runtime on riscv64: what differs from the other architectures.
#pragma once

#include <elf.h>

#include <cstdint>

namespace sys {

// The system call: number in a7, arguments in a0 to a4, result in a0.
[[gnu::always_inline]] inline long call(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                                        long e = 0) {
  register long a7 __asm__("a7") = number;
  register long a0 __asm__("a0") = a;
  register long a1 __asm__("a1") = b;
  register long a2 __asm__("a2") = c;
  register long a3 __asm__("a3") = d;
  register long a4 __asm__("a4") = e;
  __asm__ volatile("ecall" : "+r"(a0) : "r"(a7), "r"(a1), "r"(a2), "r"(a3), "r"(a4) : "memory");
  return a0;
}

constexpr std::uint32_t r_relative = R_RISCV_RELATIVE;
constexpr std::uintptr_t fixed_page_size = 4096; // the only base page size of riscv64

// The processor's dynamic tags that need nothing of a static PIE: the mark
// of functions of another calling convention, which only a PLT would heed.
[[gnu::always_inline]] constexpr bool harmless_processor_tag(std::uint64_t tag) {
  return tag == DT_RISCV_VARIANT_CC;
}

} // namespace sys

#define DECIDE_LANDING_PAD "" // the build marks no landing pads here

// The entry point's code, which start.cpp emits as _start: the stack pointer is at argc. The
// global pointer is set, unrelaxed, as the ABI wants before any code runs
// that the linker may have relaxed against it.
#define DECIDE_ENTRY_CODE                                                                          \
  "  .option push\n"                                                                               \
  "  .option norelax\n"                                                                            \
  "  lla gp, __global_pointer$\n"                                                                  \
  "  .option pop\n"                                                                                \
  "  mv fp, zero\n"                                                                                \
  "  mv ra, zero\n"                                                                                \
  "  mv a0, sp\n"                                                                                  \
  "  andi sp, sp, -16\n"                                                                           \
  "  call decide_start\n"                                                                          \
  "  ebreak\n"
