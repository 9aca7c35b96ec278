// The built program as a process at the edges that need POSIX: closed and
// unreadable descriptors, pipes held open, non-blocking descriptors, SIGPIPE,
// the rest of a seekable input, and faults injected by strace. The cases of
// plain input and output are in cases.cmake, for every target.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The program under test: the decide built with these tests, or another one
// (a cross-built decide, say) named by DECIDE_TEST_PROGRAM, started through
// DECIDE_TEST_EMULATOR when that is set.
std::vector<std::string> decide_command() {
  const char* program = std::getenv("DECIDE_TEST_PROGRAM");
  const char* emulator = std::getenv("DECIDE_TEST_EMULATOR");
  std::vector<std::string> words;
  if (emulator != nullptr && *emulator != '\0') {
    words.emplace_back(emulator);
  }
  words.emplace_back(program != nullptr && *program != '\0' ? program : DECIDE_EXE);
  return words;
}

#ifdef DECIDE_STRACE
// strace would see the emulator's system calls, not the program's.
bool emulated() { return decide_command().size() > 1; }
#endif

struct options {
  const char* program = nullptr; // decide, or this with args
  std::vector<std::string> args{};
  const char* stdin_path = nullptr; // opened for reading in place of a pipe
  bool close_stdin = false;
  bool close_stdout = false;
  const char* stdout_path = nullptr; // opened for writing in place of a pipe
  bool stdout_without_reader = false;
  bool ignore_sigpipe = false;
  bool nonblocking_stdin = false;
  bool full_nonblocking_stdout = false; // the pipe is filled before decide starts
};

struct result {
  std::string out;
  std::string err;
  int status = -1; // the exit status, or 128 + the signal that ended the process
  bool operator==(const result&) const = default;
};

std::ostream& operator<<(std::ostream& o, const result& r) {
  return o << "{out=\"" << r.out << "\" err=\"" << r.err << "\" status=" << r.status << "}";
}

std::string drain(int fd) {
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
    ::signal(SIGPIPE, SIG_IGN); // for the test itself: decide may stop reading early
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
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words =
        opt.program != nullptr ? std::vector<std::string>{opt.program} : decide_command();
    words.insert(words.end(), opt.args.begin(), opt.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) {
      argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    EXPECT_EQ(::posix_spawnp(&pid_, argv[0], &actions, &attr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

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
    r.status = WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : 128 + WTERMSIG(wait_status_);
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

result run(std::string_view input, const options& opt = {}) {
  child c(opt);
  c.write(input);
  return c.finish();
}

// ---- The process's edges -----------------------------------------------------

TEST(process, ignores_arguments) {
  const result r = run("10 2 3 4 5 6\n", {.args = {"--help", "--version", "-", "7"}});
  EXPECT_EQ(r, (result{"58", "", 0}));
}

TEST(process, reports_a_stdin_it_cannot_read) {
  EXPECT_EQ(run("", {.close_stdin = true}),
            (result{"", "decide: read error: Bad file descriptor\n", 2}));
  EXPECT_EQ(run("", {.stdin_path = "/"}), (result{"", "decide: read error: Is a directory\n", 2}));
}

// A parent may leave O_NONBLOCK on a shared pipe; a run must not take the
// moment of no data for the end of the input.
TEST(process, waits_on_a_nonblocking_stdin) {
  using namespace std::chrono_literals;
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"10 2 3 4 5", " 12\n"}, // between values
           {"10 2 3 4 5 1", "2\n"}, // inside the sixth value
           {"", "10 2 3 4 5 12\n"}, // nothing at first
       }) {
    child c({.nonblocking_stdin = true});
    c.write(first);
    EXPECT_FALSE(c.ended_within(300ms)) << first;
    c.write(second);
    EXPECT_TRUE(c.ended_within(20s)) << first; // the pipe is still open
    EXPECT_EQ(c.finish(), (result{"76", "", 0})) << first;
  }
}

TEST(process, waits_on_a_full_nonblocking_stdout) {
  child c({.full_nonblocking_stdout = true});
  ASSERT_GT(c.filled(), 0U);
  c.write("10 2 3 4 5 6\n");
  EXPECT_FALSE(c.ended_within(std::chrono::milliseconds(300)));
  EXPECT_EQ(c.finish(), (result{std::string(c.filled(), 'f') + "58", "", 0}));
}

// Faults injected into the system calls of the built program by strace: the
// input is written in one piece, so the first read(2) gets all of it. A wait
// is poll(2) or ppoll(2), as the runtime has it.
struct injected {
  const char* name;
  std::vector<std::string> faults;
  std::string input;
  result expected;
};

std::vector<std::string> strace_command(const std::vector<std::string>& faults) {
  std::vector<std::string> words = {"-qq", "-o", "/dev/null"};
  for (const std::string& fault : faults) {
    words.insert(words.end(), {"-e", "inject=" + fault});
  }
  words.push_back(decide_command().front());
  return words;
}

TEST(process, survives_injected_faults) {
#ifndef DECIDE_STRACE
  GTEST_SKIP() << "strace was not found, or the program is linked dynamically";
#else
  if (emulated()) {
    GTEST_SKIP() << "strace would see the emulator's system calls";
  }
  const std::string eio = "decide: read error: Input/output error\n";
  const std::string example = "10 2 3 4 5 6\n";
  const result ok = {"58", "", 0};
  for (const auto& [name, faults, input, expected] : std::vector<injected>{
           {"error_on_the_first_read", {"read:error=EIO:when=1"}, example, {"", eio, 2}},
           {"error_in_white_space", {"read:error=EIO:when=2"}, "10 2 3 4 5 ", {"", eio, 2}},
           {"error_inside_the_sixth_value",
            {"read:error=EIO:when=2"},
            "10 2 3 4 5 1",
            {"", eio, 2}},
           {"error_instead_of_a_missing_value", {"read:error=EIO:when=2"}, "1 2", {"", eio, 2}},
           {"read_interrupted", {"read:error=EINTR:when=1"}, example, ok},
           {"read_would_block", {"read:error=EAGAIN:when=1"}, example, ok},
           {"read_would_block_and_the_wait_is_interrupted",
            {"read:error=EAGAIN:when=1", "poll,ppoll:error=EINTR:when=1"},
            example,
            ok},
           {"read_would_block_and_the_wait_fails",
            {"read:error=EAGAIN:when=1", "poll,ppoll:error=ENOMEM:when=1"},
            example,
            {"", "decide: read error: Cannot allocate memory\n", 2}},
           {"write_interrupted", {"write:error=EINTR:when=1"}, example, ok},
           {"write_would_block", {"write:error=EAGAIN:when=1"}, example, ok},
           {"write_would_block_and_the_wait_is_interrupted",
            {"write:error=EAGAIN:when=1", "poll,ppoll:error=EINTR:when=1"},
            example,
            ok},
           {"write_would_block_and_the_wait_fails",
            {"write:error=EAGAIN:when=1", "poll,ppoll:error=ENOMEM:when=1"},
            example,
            {"", "decide: write error: Cannot allocate memory\n", 2}},
           {"write_fails",
            {"write:error=EIO:when=1"},
            example,
            {"", "decide: write error: Input/output error\n", 2}},
           // A write of nothing would go round for ever: the device takes no more.
           {"write_writes_nothing",
            {"write:retval=0:when=1"},
            example,
            {"", "decide: write error: No space left on device\n", 2}},
       }) {
    EXPECT_EQ(run(input, {.program = DECIDE_STRACE, .args = strace_command(faults)}), expected)
        << name;
  }
#endif
}

// A file that takes one byte: the first write is short, and the second fails.
TEST(process, reports_a_short_write_that_cannot_go_on) {
  const char* const prlimit = "/usr/bin/prlimit";
  if (::access(prlimit, X_OK) != 0) {
    GTEST_SKIP() << "prlimit (util-linux) was not found";
  }
  const std::string path = testing::TempDir() + "decide-output-" + std::to_string(::getpid());
  std::ofstream{path};
  // Ignored here, so in decide too: a write past the limit fails with EFBIG.
  ::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> args = {"--fsize=1", "--"};
  for (const std::string& word : decide_command()) {
    args.push_back(word);
  }
  EXPECT_EQ(run("10 2 3 4 5 6", {.program = prlimit, .args = args, .stdout_path = path.c_str()}),
            (result{"", "decide: write error: File too large\n", 2}));
  ::signal(SIGXFSZ, SIG_DFL);
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "5");
  std::remove(path.c_str());
}

TEST(process, reports_a_result_it_cannot_write) {
  EXPECT_EQ(run("10 2 3 4 5 6", {.close_stdout = true}),
            (result{"", "decide: write error: Bad file descriptor\n", 2}));
  if (::access("/dev/full", W_OK) == 0) { // Linux and FreeBSD have it
    EXPECT_EQ(run("10 2 3 4 5 6", {.stdout_path = "/dev/full"}),
              (result{"", "decide: write error: No space left on device\n", 2}));
  }
  EXPECT_EQ(run("10 2 3 4 5 6", {.stdout_without_reader = true, .ignore_sigpipe = true}),
            (result{"", "decide: write error: Broken pipe\n", 2}));
}

TEST(process, ends_by_sigpipe_when_the_reader_is_gone) {
  EXPECT_EQ(run("10 2 3 4 5 6", {.stdout_without_reader = true}), (result{"", "", 128 + SIGPIPE}));
}

TEST(process, needs_no_more_than_the_byte_after_the_sixth_value) {
  child c;
  c.write("1 2 3 4 5 6\n");
  EXPECT_TRUE(c.ended_within(std::chrono::seconds(20)));
  EXPECT_EQ(c.finish(), (result{"5", "", 0}));
}

TEST(process, waits_while_the_sixth_value_may_go_on) {
  child c;
  c.write("10 2 3 4 5 6");
  EXPECT_FALSE(c.ended_within(std::chrono::milliseconds(300)));
  c.write("7\n"); // c is 67, not 6
  EXPECT_EQ(c.finish(), (result{"50", "", 0}));
}

// { decide; cat; } < file: cat goes on where decide stopped consuming.
TEST(process, leaves_the_unconsumed_rest_of_a_file_to_the_next_reader) {
  const std::string path = testing::TempDir() + "decide-input-" + std::to_string(::getpid());
  // Past the read buffer on both sides of the values.
  std::string long_input(200000, ' ');
  long_input.append("1 2 3 4 5 6").append(200000, '\n');
  std::string long_rest = "5";
  long_rest.append(200000, '\n');
  std::vector<std::string> sh_args = {"-c", "{ \"$0\" \"$@\"; cat; }"};
  for (const std::string& word : decide_command()) {
    sh_args.push_back(word);
  }
  for (const auto& [input, expected] : std::vector<std::pair<std::string, result>>{
           {"1 2 3 4 5 6 rest", {"5 rest", "", 0}},
           {"1 2 x 4 5 6 rest", {"x 4 5 6 rest", "decide: k is not an integer\n", 0}},
           {long_input, {long_rest, "", 0}},
       }) {
    std::ofstream(path, std::ios::binary) << input;
    EXPECT_EQ(run("", {.program = "/bin/sh", .args = sh_args, .stdin_path = path.c_str()}),
              expected);
  }
  std::remove(path.c_str());
}

// Every error number that Linux has words for, and numbers that no system
// knows, in the C library's words, whichever runtime the program is built on.
TEST(process, describes_errors_as_the_c_library_does) {
#ifndef DECIDE_STRACE
  GTEST_SKIP() << "strace was not found, or the program is linked dynamically";
#else
  if (emulated()) {
    GTEST_SKIP() << "strace would see the emulator's system calls";
  }
  std::vector<int> errors;
  for (int error = 1; error <= 134; ++error) {
    if (error != EINTR && error != EAGAIN) { // retried, not reported: survives_injected_faults
      errors.push_back(error);
    }
  }
  errors.insert(errors.end(), {999, 4095});
  for (const int error : errors) {
    std::string fault = "read:when=1:error=";
    fault.append(std::to_string(error));
    std::string message = "decide: read error: ";
    message.append(std::strerror(error)).append("\n");
    EXPECT_EQ(run("", {.program = DECIDE_STRACE, .args = strace_command({fault})}),
              (result{"", message, 2}))
        << error;
  }
#endif
}

} // namespace
