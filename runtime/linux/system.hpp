// The linux runtime's portable core: the system calls it makes, and the few
// helpers that its parts share. The architecture's own file gives the system
// call instruction, the entry point and the relocation type; CMake names it
// in DECIDE_LINUX_ARCH_HEADER (runtime/linux/ARCH.hpp).
#pragma once

#include <asm/unistd.h>

#include <cstdint>
#include <string_view>

#include "runtime/runtime.hpp"

#include DECIDE_LINUX_ARCH_HEADER

static_assert(sizeof(void*) == 8, "the linux runtime is for 64-bit Linux; use the libc runtime");

namespace sys {

template <class T> long word(T* pointer) { return reinterpret_cast<long>(pointer); }

// An address that the ELF data or the kernel gives as a number.
template <class T> T* at(std::uintptr_t address) {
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
// ignored or blocked. The start-up calls this before relocating, so it has
// no canary, whose address may sit in a GOT entry not yet relocated.
[[noreturn]] __attribute__((no_stack_protector)) inline void abort_run() {
  // The kernel's struct sigaction of 64-bit architectures.
  struct signal_action {
    std::uintptr_t handler; // 0 is SIG_DFL
    unsigned long flags;
    std::uintptr_t restorer;
    std::uint64_t mask;
  };
  constexpr int sigabrt = 6;
  constexpr long sig_unblock = 1;
  constexpr long sigset_size = 8;
  const signal_action by_default{};
  call(__NR_rt_sigaction, sigabrt, word(&by_default), 0, sigset_size);
  const std::uint64_t abrt = std::uint64_t{1} << (sigabrt - 1);
  call(__NR_rt_sigprocmask, sig_unblock, word(&abrt), 0, sigset_size);
  call(__NR_kill, call(__NR_getpid), sigabrt);
  __builtin_trap();
  exit_group(127);
}

} // namespace sys
