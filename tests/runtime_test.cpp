// The linux runtime's stack protector, on a program that overruns its stack.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

struct ending {
  std::string err;
  int signal = 0;
};

// Runs DECIDE_SMASH; SIGABRT may be ignored and blocked, as a parent can leave it.
ending run_smash(bool abrt_ignored) {
  std::array<int, 2> err{};
  EXPECT_EQ(::pipe(err.data()), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], 2);
    if (abrt_ignored) {
      ::signal(SIGABRT, SIG_IGN);
      sigset_t abrt;
      sigemptyset(&abrt);
      sigaddset(&abrt, SIGABRT);
      ::sigprocmask(SIG_BLOCK, &abrt, nullptr);
    }
    ::execl(DECIDE_SMASH, DECIDE_SMASH, nullptr);
    ::_exit(127);
  }
  ::close(err[1]);
  ending e;
  std::array<char, 256> chunk{};
  for (ssize_t got; (got = ::read(err[0], chunk.data(), chunk.size())) > 0;) {
    e.err.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
  return e;
}

TEST(runtime, a_failed_stack_check_ends_by_sigabrt_after_one_line) {
  for (const bool ignored : {false, true}) {
    const ending e = run_smash(ignored);
    EXPECT_EQ(e.err, "decide: stack smashing detected\n") << ignored;
    EXPECT_EQ(e.signal, SIGABRT) << ignored;
  }
}

} // namespace
