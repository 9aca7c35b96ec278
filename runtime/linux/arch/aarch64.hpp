// The linux runtime on aarch64: what differs from the other architectures.
#pragma once

#include <elf.h>

#include <cstdint>

namespace sys {

// The system call: number in x8, arguments in x0 to x4, result in x0.
[[gnu::always_inline]] inline long call(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                                        long e = 0) {
  register long x8 __asm__("x8") = number;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  register long x3 __asm__("x3") = d;
  register long x4 __asm__("x4") = e;
  __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3), "r"(x4) : "memory");
  return x0;
}

constexpr std::uint32_t r_relative = R_AARCH64_RELATIVE;
constexpr std::uintptr_t fixed_page_size = 0; // 4, 16 or 64 KiB: the kernel's AT_PAGESZ says

// The processor's dynamic tags that need nothing of a static PIE: the marks
// of a PLT (which it has none of) and of functions that save more registers.
[[gnu::always_inline]] constexpr bool harmless_processor_tag(std::uint64_t tag) {
  return tag == DT_AARCH64_BTI_PLT || tag == DT_AARCH64_PAC_PLT || tag == DT_AARCH64_VARIANT_PCS;
}

} // namespace sys

// Where the objects are marked for BTI, the entry point has its landing pad
// too; "hint 34" is BTI C, which assemblers without BTI also take.
#if defined(__ARM_FEATURE_BTI_DEFAULT)
#define DECIDE_LANDING_PAD "hint 34"
#else
#define DECIDE_LANDING_PAD ""
#endif

// The entry point's code, which start.cpp emits as _start: the stack pointer is at argc, and
// the frame pointer and link register are cleared to end the frame chain.
#define DECIDE_ENTRY_CODE                                                                          \
  "  mov x29, #0\n"                                                                                \
  "  mov x30, #0\n"                                                                                \
  "  mov x0, sp\n"                                                                                 \
  "  bl decide_start\n"                                                                            \
  "  brk #0\n"
