// The linux runtime as processes: how a failed run ends. The program is the
// smash built with these tests, or DECIDE_TEST_SMASH (a cross build's,
// through DECIDE_TEST_EMULATOR). The other start-up programs are checked by
// CMake scripts.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/process.hpp"

namespace {

#ifdef DECIDE_STRACE
const char* const strace = DECIDE_STRACE;
#else
const char* const strace = nullptr;
#endif

constexpr std::string_view smashed = "decide: stack smashing detected\n";

std::vector<std::string> smash_command() {
  return program_command("DECIDE_TEST_SMASH", DECIDE_SMASH);
}

// The signal of the trap instruction that a run ends by when SIGABRT cannot
// end it: the target's, which a cross build names in DECIDE_TEST_TRAP_SIGNAL.
int trap_signal() {
  const char* named = std::getenv("DECIDE_TEST_TRAP_SIGNAL");
  return named != nullptr && *named != '\0' ? std::atoi(named) : DECIDE_TRAP_SIGNAL;
}

// Whether the programs run through an emulator, as program_command has them.
bool emulated() {
  const char* emulator = std::getenv("DECIDE_TEST_EMULATOR");
  return emulator != nullptr && *emulator != '\0';
}

// A run of opt's command on input, less what an emulator adds to standard
// error after the expected text: its own report of the signal.
result run(const options& opt, std::string_view input, std::string_view expected_err) {
  child c(opt);
  c.write(input);
  result r = c.finish();
  if (emulated() && r.err.starts_with(expected_err)) {
    r.err.resize(expected_err.size());
  }
  return r;
}

TEST(runtime, a_failed_stack_check_ends_by_sigabrt_after_one_line) {
  for (const bool abrt_ignored_and_blocked : {false, true}) {
    const options opt{.command = smash_command(),
                      .abrt_ignored_and_blocked = abrt_ignored_and_blocked};
    EXPECT_EQ(run(opt, "", smashed), (result{"", std::string(smashed), -1, SIGABRT}))
        << abrt_ignored_and_blocked;
  }
}

// As the init of a PID namespace a process gets no signal that it leaves to
// its default action, not even from itself: the trap after kill(2) ends the
// run. unshare --fork ends by the signal that ended its child, raised on
// itself, so that the test sees that signal as it would the child's.
TEST(runtime, an_abort_as_the_init_of_a_pid_namespace_ends_by_the_trap) {
  const char* const unshare = "/usr/bin/unshare";
  if (::access(unshare, X_OK) != 0) {
    GTEST_SKIP() << "unshare (util-linux) was not found";
  }
  if (emulated()) {
    // qemu-user raises the guest's signal on itself, which the kernel drops
    // for the init too, and then waits for it for ever.
    GTEST_SKIP() << "the emulator, as the init, cannot end by the program's signal";
  }
  // Unprivileged, a PID namespace needs a user namespace of its own.
  std::string why;
  for (const std::vector<std::string>& way : std::vector<std::vector<std::string>>{
           {"--pid", "--fork"}, {"--user", "--map-root-user", "--pid", "--fork"}}) {
    std::vector<std::string> args = way;
    args.emplace_back("true");
    const result probe = run({.program = unshare, .args = args}, "", "");
    if (probe.status != 0) {
      why += probe.err;
      continue;
    }
    args.back() = smash_command().front();
    EXPECT_EQ(run({.program = unshare, .args = args}, "", ""),
              (result{"", std::string(smashed), -1, trap_signal()}));
    return;
  }
  GTEST_SKIP() << "no PID namespace can be made here: " << why;
}

// kill(2) fails, as strace makes it: the trap after it ends the run, which
// wrote its line all the same. strace ends by the signal that ended the
// program, as unshare does. Native programs only.
TEST(runtime, an_abort_whose_kill_fails_ends_by_the_trap) {
  if (const char* why = strace_unusable(smash_command(), strace)) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run({.program = strace,
                 .args = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=kill:error=EPERM",
                          smash_command().front()}},
                "", ""),
            (result{"", std::string(smashed), -1, trap_signal()}));
}

// kill(2) of SIGABRT refused by a seccomp filter, which an emulator's calls
// for its guest meet too: the trap ends the run by the target's own signal.
TEST(runtime, an_abort_whose_sigabrt_is_refused_ends_by_the_trap) {
  const result probe = run({.program = DECIDE_ABRT_REFUSED, .args = {"true"}}, "", "");
  if (probe.status != 0) {
    GTEST_SKIP() << probe.err;
  }
  EXPECT_EQ(run({.program = DECIDE_ABRT_REFUSED, .args = smash_command()}, "", smashed),
            (result{"", std::string(smashed), -1, trap_signal()}));
}

} // namespace
