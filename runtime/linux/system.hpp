// The linux runtime's portable core: the system calls it makes, and the few
// helpers that its parts share. The architecture's own file (arch.hpp picks
// it) gives the system call instruction, the entry point and the relocation
// type.
#pragma once

#include <asm/signal.h>
#include <asm/unistd.h>

#include <cstdint>
#include <string_view>

#include "runtime/runtime.hpp"

#include "runtime/linux/arch.hpp"

static_assert(sizeof(void*) == 8, "the linux runtime is for 64-bit Linux; use the libc runtime");

namespace sys {

// The helpers here and the system call are always inlined: the start-up uses
// them before it has relocated or set the canary, and out of line, as an
// unoptimised build would leave them, they could check a canary through a
// GOT entry not yet relocated.

template <class T> [[gnu::always_inline]] inline long word(T* pointer) {
  return reinterpret_cast<long>(pointer);
}

// An address that the ELF data or the kernel gives as a number.
template <class T> [[gnu::always_inline]] inline T* at(std::uintptr_t address) {
  return reinterpret_cast<T*>(address); // NOLINT(performance-no-int-to-ptr)
}

[[noreturn]] inline void exit_group(int status) {
  for (;;) {
    call(__NR_exit_group, status);
  }
}

inline void write_error(std::string_view text) {
  call(__NR_write, rt::standard_error, word(text.data()), static_cast<long>(text.size()));
}

// As abort(3) does, the process ends by SIGABRT even if the parent left it
// ignored or blocked, and by a trap where kill cannot signal it (the first
// process of a PID namespace, which ignores default signals from within).
// The start-up calls this before relocating, so it has no canary, whose
// address may sit in a GOT entry not yet relocated.
[[noreturn]] __attribute__((no_stack_protector)) inline void abort_run() {
  const struct sigaction by_default {}; // SIG_DFL, nothing masked
  const std::uint64_t abrt = std::uint64_t{1} << (SIGABRT - 1);
  static_assert(sizeof(sigset_t) == sizeof abrt, "the kernel's signal set of 64 signals");
  call(__NR_rt_sigaction, SIGABRT, word(&by_default), 0, sizeof(sigset_t));
  call(__NR_rt_sigprocmask, SIG_UNBLOCK, word(&abrt), 0, sizeof(sigset_t));
  call(__NR_kill, call(__NR_getpid), SIGABRT);
  __builtin_trap();
}

} // namespace sys
