// What ends a run of the linux runtime that cannot go on: abort_run, which
// the start-up's refusals end with too, and the two failed checks that call
// it, the stack protector's and the standard library's.

#include <array>
#include <cstdint>

#include "runtime/decimal.hpp"
#include "runtime/linux/error_line.hpp"
#include "runtime/linux/system.hpp"

namespace sys {

// As abort(3) does, the process ends by SIGABRT even if the parent left it
// ignored or blocked, and by a trap where the signal cannot end it (the first
// process of a PID namespace, which ignores default signals from within) or
// cannot be sent. The signal goes to this thread by its own ids, by tgkill,
// which names no group: an id that is not positive (a call refused, say by a
// seccomp filter) is no id, and gets the trap instead, never a kill(2) that
// would name a process group or every process.
// The start-up calls this before relocating, so it has no canary, whose
// address may sit in a GOT entry not yet relocated.
[[noreturn]] __attribute__((no_stack_protector)) void abort_run() {
  const struct sigaction by_default {}; // SIG_DFL, nothing masked
  const std::uint64_t abrt = std::uint64_t{1} << (SIGABRT - 1);
  static_assert(sizeof(sigset_t) == sizeof abrt, "the kernel's signal set of 64 signals");
  call(__NR_rt_sigaction, SIGABRT, word(&by_default), 0, sizeof(sigset_t));
  call(__NR_rt_sigprocmask, SIG_UNBLOCK, word(&abrt), 0, sizeof(sigset_t));
  const long process = call(__NR_getpid);
  const long thread = call(__NR_gettid);
  if (process > 0 && thread > 0) {
    call(__NR_tgkill, process, thread, SIGABRT);
  }
  __builtin_trap();
}

} // namespace sys

extern "C" [[noreturn]] void __stack_chk_fail();

extern "C" [[noreturn]] __attribute__((no_stack_protector)) void __stack_chk_fail() {
  sys::write_error("decide: stack smashing detected\n");
  sys::abort_run();
}

// What _GLIBCXX_ASSERTIONS calls when a check of the standard library fails:
// one line in the words of libstdc++, then the same end as a failed stack
// check. The parts are the program's own texts, cut to fit the line.
// Declared as libstdc++ declares it where the flags set _GLIBCXX_ASSERTIONS,
// with the GNU attribute: Clang takes [[noreturn]] only on a first declaration.
namespace std { // NOLINT(cert-dcl58-cpp): libstdc++ declares it there, for its user to define
__attribute__((__noreturn__)) void __glibcxx_assert_fail(const char* file, int line,
                                                         const char* function,
                                                         const char* condition) noexcept;

__attribute__((__noreturn__)) void __glibcxx_assert_fail(const char* file, int line,
                                                         const char* function,
                                                         const char* condition) noexcept {
  std::array<char, rt::decimal_size> number{};
  sys::error_line<512> text;
  text << "decide: " << file << ":" << rt::decimal(line, number) << ": " << function
       << ": Assertion '" << condition << "' failed.";
  sys::write_error(text.finished());
  sys::abort_run();
}
} // namespace std
