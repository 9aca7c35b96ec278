// The linux runtime's portable core: the system calls it makes, and the few
// helpers that its parts share. The architecture's own file (arch.hpp picks
// it) gives the system call instruction, the entry point and the relocation
// type.
#pragma once

#include <asm/unistd.h>

#include <cstdint>
#include <string_view>

#include "runtime/runtime.hpp"

#include "runtime/linux/arch.hpp"

// As the kernel and the C library number them, on every architecture.
#ifndef SIGABRT
#define SIGABRT 6
#endif
#ifndef SIG_UNBLOCK
#define SIG_UNBLOCK 1
#endif

static_assert(sizeof(void*) == 8, "the linux runtime is for 64-bit Linux; use the libc runtime");

namespace sys {

// The kernel's signal interface, typed here rather than taken from
// <asm/signal.h>: its sigset_t, and timeval by <linux/time.h>, clash with the
// C library's, which the C++ library may include (libc++'s <array> does). On
// every architecture of this runtime a set holds 64 signals.
using sigset_t = std::uint64_t;
struct sigaction {
  std::uintptr_t handler;
  unsigned long flags;
#if !defined(__riscv) // SA_RESTORER's field, which riscv64 has not
  std::uintptr_t restorer;
#endif
  sigset_t mask;
};

// word, at and the system call are always inlined: the start-up uses them
// before it has relocated or set the canary, and out of line, as an
// unoptimised build would leave them, they could check a canary through a
// GOT entry not yet relocated.

template <class T> [[gnu::always_inline]] inline long word(T* pointer) {
  return reinterpret_cast<long>(pointer);
}

// An address that the ELF data or the kernel gives as a number.
template <class T> [[gnu::always_inline]] inline T* at(std::uintptr_t address) {
  return reinterpret_cast<T*>(address); // NOLINT(performance-no-int-to-ptr)
}

// Where exit_group is refused (a seccomp filter), exit ends the one thread
// there is, and the process with it; where that is refused too, the trap.
[[noreturn]] inline void exit_group(int status) {
  call(__NR_exit_group, status);
  call(__NR_exit, status);
  __builtin_trap();
}

inline void write_error(std::string_view text) {
  call(__NR_write, rt::standard_error, word(text.data()), static_cast<long>(text.size()));
}

// Ends a run that cannot go on by SIGABRT (abort.cpp). Hidden, so that a call
// binds to it directly, with no PLT or GOT entry that would need relocating:
// the start-up calls it before it has relocated.
[[noreturn]] __attribute__((visibility("hidden"))) void abort_run();

} // namespace sys
