// Running a built program as a process, for the tests that need one: the
// program, through the emulator of a cross build where there is one, its
// descriptors as a test sets them up, and what it gives back.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A program under test: the one built with these tests, or another one (a
// cross-built one, say) named by the environment variable variable, started
// through DECIDE_TEST_EMULATOR when that is set.
inline std::vector<std::string> program_command(const char* variable, const char* built) {
  const char* program = std::getenv(variable);
  const char* emulator = std::getenv("DECIDE_TEST_EMULATOR");
  std::vector<std::string> words;
  if (emulator != nullptr && *emulator != '\0') {
    words.emplace_back(emulator);
  }
  words.emplace_back(program != nullptr && *program != '\0' ? program : built);
  return words;
}

// strace, which the build names in DECIDE_STRACE where it found it and the
// program under test is static, or nullptr.
#ifdef DECIDE_STRACE
inline constexpr const char* strace = DECIDE_STRACE;
#else
inline constexpr const char* strace = nullptr;
#endif

// Why strace cannot inject faults into a program started by command, or
// nullptr when it can: strace counts system calls from exec on, so the
// program must be static, and run natively, since strace would see an
// emulator's calls.
inline const char* strace_unusable(const std::vector<std::string>& command) {
  if (strace == nullptr) {
    return "strace was not found, or the program is linked dynamically";
  }
  return command.size() > 1 ? "strace would see the emulator's system calls" : nullptr;
}

// A file opened for a child to inherit, which it reaches by name as
// /proc/self/fd/N whatever the folders above the file let its user search.
class inherited_file {
public:
  explicit inherited_file(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY)) { // no O_CLOEXEC: inherited
    EXPECT_GE(fd_, 0) << "cannot open " << path;
  }
  inherited_file(const inherited_file&) = delete;
  inherited_file& operator=(const inherited_file&) = delete;
  ~inherited_file() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  [[nodiscard]] std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
  int fd_;
};

struct options {
  std::vector<std::string> command{}; // the program under test and its first words
  const char* program = nullptr;      // or this instead, with args
  std::vector<std::string> args{};
  const char* stdin_path = nullptr; // opened for reading in place of a pipe
  bool close_stdin = false;
  bool close_stdout = false;
  const char* stdout_path = nullptr; // opened for writing in place of a pipe
  bool stdout_without_reader = false;
  bool ignore_sigpipe = false;
  bool nonblocking_stdin = false;
  bool full_nonblocking_stdout = false;  // the pipe is filled before decide starts
  bool abrt_ignored_and_blocked = false; // as a parent may leave SIGABRT
  bool empty_argv = false; // not even argv[0]; the file run is still the command's first word
  std::optional<std::vector<std::string>> environment{}; // in place of the test's own
};

struct result {
  std::string out;
  std::string err;
  int status = -1; // the exit status, or -1 if a signal ended the process
  int signal = 0;  // the signal that ended the process, or 0 if it exited
  bool operator==(const result&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const result& r) {
  return o << "{out=\"" << r.out << "\" err=\"" << r.err << "\" status=" << r.status
           << " signal=" << r.signal << "}";
}

inline std::string drain(int fd) {
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (ssize_t got; (got = ::read(fd, chunk.data(), chunk.size())) > 0;) {
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// A running decide, its standard input a pipe that the test writes and closes.
class child {
public:
  explicit child(const options& opt = {}) {
    // For the test itself: decide may stop reading early.
    EXPECT_NE(::signal(SIGPIPE, SIG_IGN), SIG_ERR);
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    for (std::array<int, 2>* p : {&in, &out, &err}) {
      EXPECT_EQ(::pipe(p->data()), 0);
      for (const int fd : *p) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC); // only the dup2'ed copies reach decide
      }
    }
    if (opt.nonblocking_stdin) {
      EXPECT_EQ(::fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
    }
    if (opt.full_nonblocking_stdout) {
      EXPECT_EQ(::fcntl(out[1], F_SETFL, O_NONBLOCK), 0);
      const std::string chunk(4096, 'f');
      for (ssize_t put; (put = ::write(out[1], chunk.data(), chunk.size())) > 0;) {
        filled_ += static_cast<std::size_t>(put);
      }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (opt.close_stdin) {
      posix_spawn_file_actions_addclose(&actions, 0);
    } else if (opt.stdin_path != nullptr) {
      posix_spawn_file_actions_addopen(&actions, 0, opt.stdin_path, O_RDONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    }
    if (opt.close_stdout) {
      posix_spawn_file_actions_addclose(&actions, 1);
    } else if (opt.stdout_path != nullptr) {
      posix_spawn_file_actions_addopen(&actions, 1, opt.stdout_path, O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!opt.ignore_sigpipe) {
      sigaddset(&defaults, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    // Ignored here, for the child to inherit, and blocked in the child.
    struct sigaction abrt_before {};
    if (opt.abrt_ignored_and_blocked) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGABRT, &ignore, &abrt_before);
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, SIGABRT);
      posix_spawnattr_setsigmask(&attr, &blocked);
      flags |= POSIX_SPAWN_SETSIGMASK;
    }
    posix_spawnattr_setflags(&attr, flags);

    std::vector<std::string> words =
        opt.program != nullptr ? std::vector<std::string>{opt.program} : opt.command;
    words.insert(words.end(), opt.args.begin(), opt.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
      argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> variables = opt.environment.value_or(std::vector<std::string>{});
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (std::string& v : variables) {
      envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    EXPECT_EQ(::posix_spawnp(&pid_, words.front().c_str(), &actions, &attr,
                             opt.empty_argv ? &argv.back() : argv.data(),
                             opt.environment ? envp.data() : environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (opt.abrt_ignored_and_blocked) {
      ::sigaction(SIGABRT, &abrt_before, nullptr);
    }

    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (opt.stdout_without_reader || opt.close_stdout || opt.stdout_path != nullptr) {
      ::close(out[0]);
      out[0] = -1;
    }
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
  }

  // How many bytes of filler the full standard output held at the start.
  [[nodiscard]] std::size_t filled() const { return filled_; }

  child(const child&) = delete;
  child& operator=(const child&) = delete;
  ~child() {
    if (pid_ > 0) {
      static_cast<void>(finish());
    }
  }

  // Writes to standard input; the pipe stays open.
  void write(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t put = ::write(stdin_, bytes.data(), bytes.size());
      if (put <= 0) {
        return; // decide is gone or has stopped reading
      }
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
  }

#ifdef F_SETPIPE_SZ
  // Makes the standard input pipe hold at least size bytes, or says it cannot.
  // A write that fits an empty pipe goes in whole, under the pipe's lock, so
  // decide's next read takes all of it, up to the size of its buffer.
  [[nodiscard]] bool hold_stdin(std::size_t size) const {
    return ::fcntl(stdin_, F_SETPIPE_SZ, static_cast<int>(size)) >= static_cast<int>(size);
  }
#endif

  // The bytes written to standard input that decide has not read yet.
  [[nodiscard]] std::size_t unread() const {
    int bytes = 0;
    EXPECT_EQ(::ioctl(stdin_, FIONREAD, &bytes), 0);
    return static_cast<std::size_t>(bytes);
  }

  // True once the process has ended, waiting at most the given time.
  bool ended_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      if (::waitpid(pid_, &wait_status_, WNOHANG) == pid_) {
        waited_ = true;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // Closes standard input and collects everything.
  result finish() {
    if (stdin_ >= 0) {
      ::close(stdin_);
      stdin_ = -1;
    }
    result r;
    if (stdout_ >= 0) {
      r.out = drain(stdout_);
    }
    r.err = drain(stderr_);
    if (!waited_) {
      ::waitpid(pid_, &wait_status_, 0);
    }
    pid_ = -1;
    if (WIFSIGNALED(wait_status_)) {
      r.signal = WTERMSIG(wait_status_);
    } else {
      r.status = WEXITSTATUS(wait_status_);
    }
    return r;
  }

private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  int stderr_ = -1;
  int wait_status_ = 0;
  bool waited_ = false;
  std::size_t filled_ = 0;
};
