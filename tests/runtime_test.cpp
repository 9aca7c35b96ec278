// The linux runtime's start-up on a program that overruns its stack, run as
// a parent may leave SIGABRT: it must end by SIGABRT after one line all the
// same. The program is the smash built with these tests, or DECIDE_TEST_SMASH
// (a cross build's, through DECIDE_TEST_EMULATOR). The other start-up
// programs are checked by CMake scripts.

#include <signal.h>

#include <string_view>

#include "tests/process.hpp"

namespace {

TEST(runtime, a_failed_stack_check_ends_by_sigabrt_after_one_line) {
  constexpr std::string_view line = "decide: stack smashing detected\n";
  for (const bool abrt_ignored_and_blocked : {false, true}) {
    child c({.command = program_command("DECIDE_TEST_SMASH", DECIDE_SMASH),
             .abrt_ignored_and_blocked = abrt_ignored_and_blocked});
    const result r = c.finish();
    // An emulator may add its own report of the signal after the line.
    EXPECT_EQ(r.err.substr(0, line.size()), line) << abrt_ignored_and_blocked;
    EXPECT_EQ(r.out, "") << abrt_ignored_and_blocked;
    EXPECT_EQ(r.status, -1) << abrt_ignored_and_blocked;
    EXPECT_EQ(r.signal, SIGABRT) << abrt_ignored_and_blocked;
  }
}

} // namespace
