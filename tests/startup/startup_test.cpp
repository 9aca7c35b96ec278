// The linux runtime as processes: how its start-up finds the auxiliary
// vector, and how a failed run ends. The programs are those built with these
// tests, or those that DECIDE_TEST_PROGRAM, DECIDE_TEST_SMASH and
// DECIDE_TEST_RELRO name (a cross build's, through DECIDE_TEST_EMULATOR). The
// other start-up programs are checked by CMake scripts.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/process.hpp"

namespace {

constexpr std::string_view smashed = "decide: stack smashing detected\n";

std::vector<std::string> smash_command() {
  return program_command("DECIDE_TEST_SMASH", DECIDE_SMASH);
}

// The signal of the trap instruction that a run ends by when SIGABRT cannot
// end it: the target's, which a cross build names in DECIDE_TEST_TRAP_SIGNAL.
int trap_signal() {
  const char* named = std::getenv("DECIDE_TEST_TRAP_SIGNAL");
  if (named == nullptr || *named == '\0') {
    return DECIDE_TRAP_SIGNAL;
  }
  char* end = nullptr;
  const long number = std::strtol(named, &end, 10);
  EXPECT_EQ(*end, '\0') << "DECIDE_TEST_TRAP_SIGNAL is no signal number: " << named;
  return static_cast<int>(number);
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

// The command line of a run under confined.cpp: each call of denied refused,
// and any signal to a group, to every process, or from another ABI, ended
// by SIGSYS, inside a PID namespace where one can be made. A regression on
// the abort path (a kill(2) of -1 once getpid failed, say) then harms no
// other process and fails the test. Empty where no filter can be had here,
// with the reason in why.
std::vector<std::string> confined(const std::vector<std::string>& denied,
                                  const std::vector<std::string>& command, std::string& why) {
  const result probe = run({.program = DECIDE_CONFINED, .args = {"--probe"}}, "", "");
  if (probe.status != 0) {
    why = "no seccomp filter can be installed here: " + probe.err;
    return {};
  }
  if (probe.out.find("no PID namespace") != std::string::npos) {
    std::cerr << "confined by the filter alone: " << probe.out;
  }
  std::vector<std::string> words = {DECIDE_CONFINED};
  for (const std::string& call : denied) {
    words.push_back("--deny=" + call);
  }
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

TEST(startup, a_failed_stack_check_ends_by_sigabrt_after_one_line) {
  std::string why;
  const std::vector<std::string> command = confined({}, smash_command(), why);
  if (command.empty()) {
    GTEST_SKIP() << why;
  }
  for (const bool abrt_ignored_and_blocked : {false, true}) {
    const options opt{.command = command, .abrt_ignored_and_blocked = abrt_ignored_and_blocked};
    EXPECT_EQ(run(opt, "", smashed), (result{"", std::string(smashed), -1, SIGABRT}))
        << abrt_ignored_and_blocked;
  }
}

// As the init of a PID namespace a process gets no signal that it leaves to
// its default action, not even from itself: the trap after kill(2) ends the
// run. unshare --fork ends by the signal that ended its child, raised on
// itself, so that the test sees that signal as it would the child's.
TEST(startup, an_abort_as_the_init_of_a_pid_namespace_ends_by_the_trap) {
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

// tgkill(2) fails, as strace makes it: the trap after it ends the run, which
// wrote its line all the same. strace ends by the signal that ended the
// program, as unshare does. Native programs only.
TEST(startup, an_abort_whose_tgkill_fails_ends_by_the_trap) {
  if (const char* why = strace_unusable(smash_command())) {
    GTEST_SKIP() << why;
  }
  std::string why;
  const std::vector<std::string> command =
      confined({},
               {strace, "-f", "-qq", "-o", "/dev/null", "-e", "inject=tgkill:error=EPERM",
                smash_command().front()},
               why);
  if (command.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run({.command = command}, "", ""),
            (result{"", std::string(smashed), -1, trap_signal()}));
}

// The calls by which the abort path signals the process, each refused by the
// filter (whose calls an emulator makes for its guest meet too): the trap
// ends the run by the target's own signal.
TEST(startup, an_abort_whose_ids_or_signal_are_refused_ends_by_the_trap) {
  for (const char* call : {"gettid", "tgkill"}) {
    std::string why;
    const std::vector<std::string> command = confined({call}, smash_command(), why);
    if (command.empty()) {
      GTEST_SKIP() << why;
    }
    EXPECT_EQ(run({.command = command}, "", smashed),
              (result{"", std::string(smashed), -1, trap_signal()}))
        << call << " refused";
  }
}

// getpid(2) refused: its error is no process id, and the run ends by the
// trap. With kill(2) of that result, as once, every process that the caller
// may signal would have got SIGABRT: here the filter ends the program by
// SIGSYS at that kill, and the PID namespace holds no other process.
TEST(startup, an_abort_whose_getpid_is_refused_ends_by_the_trap_and_signals_no_other_process) {
  if (emulated()) {
    // qemu-user ends by the guest's signal with kill(getpid()) of its own,
    // which the filter then ends by SIGSYS.
    GTEST_SKIP() << "the emulator needs getpid to end by the program's signal";
  }
  std::string why;
  const std::vector<std::string> command = confined({"getpid"}, smash_command(), why);
  if (command.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(run({.command = command}, "", smashed),
            (result{"", std::string(smashed), -1, trap_signal()}));
}

// A folder that only this user may enter (mode 0700), as a build's home
// folder may be, in the working folder, the build's; removed with what it
// holds.
class private_folder {
public:
  private_folder()
      : path_(std::filesystem::current_path() / ("private-" + std::to_string(::getpid()))) {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    EXPECT_TRUE(std::filesystem::create_directory(path_, error))
        << path_ << ": " << error.message();
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
    EXPECT_FALSE(error) << path_ << ": " << error.message();
  }
  private_folder(const private_folder&) = delete;
  private_folder& operator=(const private_folder&) = delete;
  ~private_folder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }

  // A copy of file in the folder, with its modes.
  [[nodiscard]] std::string copy(const std::string& file) const {
    const std::filesystem::path to = path_ / std::filesystem::path(file).filename();
    std::error_code error;
    std::filesystem::copy_file(file, to, std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << file << ": " << error.message();
    return to;
  }

private:
  std::filesystem::path path_;
};

// exit_group(2) refused: exit(2) ends the process, whose one thread it is,
// with the run's status; with that refused too, the trap ends it. Before,
// the call was retried for ever (the filter's CPU limit ends that by
// SIGXCPU).
TEST(startup, a_run_whose_exit_group_is_refused_still_ends) {
  if (emulated()) {
    // qemu-user's own exit_group is refused too, and its other threads live on.
    GTEST_SKIP() << "the emulator needs exit_group to end";
  }
  const std::vector<std::string> program = program_command("DECIDE_TEST_PROGRAM", DECIDE_EXE);
  for (const auto& [denied, expected] : std::vector<std::pair<std::vector<std::string>, result>>{
           {{"exit_group"}, {"58", "", 0}},
           {{"exit_group", "exit"}, {"58", "", -1, trap_signal()}}}) {
    std::string why;
    const std::vector<std::string> command = confined(denied, program, why);
    if (command.empty()) {
      GTEST_SKIP() << why;
    }
    EXPECT_EQ(run({.command = command}, "10 2 3 4 5 6", ""), expected)
        << testing::PrintToString(denied) << " refused";
  }
}

// Programs whose run shows that the start-up found the auxiliary vector:
// decide, which needs AT_RANDOM, and the relro program, whose RELRO the
// start-up protects by AT_PAGESZ where the page size is not fixed (aarch64).
struct program_run {
  std::vector<std::string> command;
  std::string input;
  result expected;
};

std::vector<program_run> startup_programs() {
  return {{program_command("DECIDE_TEST_PROGRAM", DECIDE_EXE), "10 2 3 4 5 6", {"58", "", 0}},
          {program_command("DECIDE_TEST_RELRO", DECIDE_RELRO), "", {"relro\n", "", -1, SIGSEGV}}};
}

// The whole environment: as many variables as given.
std::vector<std::string> environment(int variables) {
  std::vector<std::string> words;
  words.reserve(static_cast<std::size_t>(variables));
  for (int v = 0; v < variables; ++v) {
    words.push_back("DECIDE_" + std::to_string(v) + "=x");
  }
  return words;
}

// The start-up skips argc, the arguments and the environment to reach the
// auxiliary vector, then walks it in pairs: a walk one word off reads values
// as types, which only some counts of arguments and of variables show. One
// word late with no environment, it falls back in step at the first zero
// value (AT_BASE's or AT_FLAGS') but past AT_PAGESZ: only the relro program
// shows that, and only where the page size is not fixed.
// As_id, if not empty, is the command that runs the program as another user
// and group, which the folders above the build's may keep out (a home
// folder of mode 0700): the program is then run from a copy in such a
// folder, and it and its emulator by the names of descriptors that the test
// opened, which the kernel, the emulator (which opens the program itself)
// and a shell (for an emulator that is a script) take without a search of
// the folders on the way.
void expect_start_up_past_any_arguments_and_environment(const std::vector<std::string>& as_id) {
  std::optional<private_folder> folder;
  if (!as_id.empty()) {
    folder.emplace();
  }
  for (const auto& [program, input, expected] : startup_programs()) {
    std::vector<std::string> command = as_id;
    std::list<inherited_file> files;
    for (const std::string& word : program) {
      if (!folder) {
        command.push_back(word);
        continue;
      }
      // The program, the last word, from the private folder; its emulator where it is.
      const std::string file = &word == &program.back() ? folder->copy(word) : word;
      command.push_back(files.emplace_back(file).name());
    }
    for (int arguments = 0; arguments <= 3; ++arguments) {
      for (int variables = 0; variables <= 3; ++variables) {
        const std::vector<std::string> args(static_cast<std::size_t>(arguments), "x");
        const options opt{.command = command, .args = args, .environment = environment(variables)};
        EXPECT_EQ(run(opt, input, expected.err), expected)
            << testing::PrintToString(command) << ": " << arguments << " arguments, " << variables
            << " variables";
      }
    }
  }
}

TEST(startup, start_up_finds_the_auxiliary_vector_past_any_arguments_and_environment) {
  expect_start_up_past_any_arguments_and_environment({});
}

// The auxiliary vector gives the user and group ids as values (AT_UID to
// AT_EGID): ids equal to the types that the walk looks for, AT_RANDOM's (25)
// and AT_PAGESZ's (6), which a walk out of step by one word would take for
// those, at any parity of arguments and environment. setpriv changes them
// only for root or with CAP_SETUID and CAP_SETGID.
TEST(startup, start_up_takes_ids_equal_to_the_types_it_looks_for_as_values) {
  const char* const setpriv = "/usr/bin/setpriv";
  if (::access(setpriv, X_OK) != 0) {
    GTEST_SKIP() << "setpriv (util-linux) was not found";
  }
  for (const int id : {25, 6}) {
    const std::vector<std::string> as_id = {setpriv, "--reuid=" + std::to_string(id),
                                            "--regid=" + std::to_string(id), "--clear-groups"};
    std::vector<std::string> probe = as_id;
    probe.emplace_back("true");
    if (const result r = run({.command = probe}, "", ""); r.status != 0) {
      GTEST_SKIP() << "setpriv cannot change the ids here: " << r.err;
    }
    expect_start_up_past_any_arguments_and_environment(as_id);
  }
}

// execve(2) with no arguments at all, not even the program's name. Linux
// since 5.18 then puts in an empty argv[0], so argc is 1; before, it was 0.
TEST(startup, start_up_takes_an_empty_argument_vector) {
  if (emulated()) {
    GTEST_SKIP() << "the emulator gives the program an argv[0] of its own";
  }
  for (const auto& [command, input, expected] : startup_programs()) {
    for (int variables = 0; variables <= 3; ++variables) {
      const options opt{
          .command = command, .empty_argv = true, .environment = environment(variables)};
      EXPECT_EQ(run(opt, input, expected.err), expected)
          << command.back() << ": " << variables << " variables";
    }
  }
}

} // namespace
