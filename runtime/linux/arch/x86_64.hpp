// The linux runtime on x86-64: what differs from the other architectures.
#pragma once

#include <elf.h>

#include <cstdint>

namespace sys {

// The system call: number in rax, arguments in rdi, rsi, rdx, r10, r8.
[[gnu::always_inline]] inline long call(long number, long a = 0, long b = 0, long c = 0, long d = 0,
                                        long e = 0) {
  register long r10 __asm__("r10") = d;
  register long r8 __asm__("r8") = e;
  long result = 0;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                   : "rcx", "r11", "memory");
  return result;
}

constexpr std::uint32_t r_relative = R_X86_64_RELATIVE;
constexpr std::uintptr_t fixed_page_size = 4096; // the only base page size of x86-64

// The processor's dynamic tags that need nothing of a static PIE: none
// (x86-64's own describe a PLT, which it has none of).
[[gnu::always_inline]] constexpr bool harmless_processor_tag(std::uint64_t /*tag*/) {
  return false;
}

} // namespace sys

// Where the objects are marked for indirect branch tracking, the entry point
// has its landing pad too, so that the mark is true of the hand-written code.
#if defined(__CET__) && (__CET__ & 1) != 0
#define DECIDE_LANDING_PAD "endbr64"
#else
#define DECIDE_LANDING_PAD ""
#endif

// The entry point's code, which start.cpp emits as _start: the kernel enters with argc at the
// stack pointer, and the ABI wants the stack aligned to 16 bytes at a call.
#define DECIDE_ENTRY_CODE                                                                          \
  "  xor %ebp, %ebp\n"                                                                             \
  "  mov %rsp, %rdi\n"                                                                             \
  "  and $-16, %rsp\n"                                                                             \
  "  call decide_start\n"                                                                          \
  "  hlt\n"
