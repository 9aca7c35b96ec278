// The linux runtime's start-up on a program that overruns its stack, with
// SIGABRT as the parent may leave it. The other start-up programs are checked
// by CMake scripts, through the emulator where there is one.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

struct ending {
  std::string out;
  std::string err;
  int signal = 0; // or minus the exit status
};

std::string drain(int fd) {
  std::string bytes;
  std::array<char, 256> chunk{};
  for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0;) {
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// Runs program; SIGABRT may be ignored and blocked, as a parent can leave it.
ending run(const char* program, bool abrt_ignored = false) {
  std::array<int, 2> out{};
  std::array<int, 2> err{};
  EXPECT_EQ(::pipe(out.data()), 0);
  EXPECT_EQ(::pipe(err.data()), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (abrt_ignored) {
      ::signal(SIGABRT, SIG_IGN);
      sigset_t abrt;
      sigemptyset(&abrt);
      sigaddset(&abrt, SIGABRT);
      ::sigprocmask(SIG_BLOCK, &abrt, nullptr);
    }
    ::execl(program, program, nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  ending e;
  e.out = drain(out[0]);
  e.err = drain(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
  return e;
}

TEST(runtime, a_failed_stack_check_ends_by_sigabrt_after_one_line) {
  for (const bool ignored : {false, true}) {
    const ending e = run(DECIDE_SMASH, ignored);
    EXPECT_EQ(e.err, "decide: stack smashing detected\n") << ignored;
    EXPECT_EQ(e.signal, SIGABRT) << ignored;
  }
}

} // namespace
