// The built program as a process at the edges that need POSIX: closed and
// unreadable descriptors, pipes held open, non-blocking descriptors, SIGPIPE,
// the rest of a seekable input, and faults injected by strace. The cases of
// plain input and output are in cases.cmake, for every target.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/process.hpp"

// The suite is the runtime of the program under test, linux or libc, which the
// build names in DECIDE_SUITE; GNU C++ predefines linux as a macro, which would
// stand in its place.
#undef linux

namespace {

// The decide under test: the one built with these tests, or DECIDE_TEST_PROGRAM.
std::vector<std::string> decide_command() {
  return program_command("DECIDE_TEST_PROGRAM", DECIDE_EXE);
}

// decide, with opt's descriptors, unless opt names another program.
result run(std::string_view input, options opt = {}) {
  if (opt.command.empty()) {
    opt.command = decide_command();
  }
  child c(opt);
  c.write(input);
  return c.finish();
}

// ---- The process's edges -----------------------------------------------------

TEST(DECIDE_SUITE, ignores_arguments) {
  const result r = run("10 2 3 4 5 6\n", {.args = {"--help", "--version", "-", "7"}});
  EXPECT_EQ(r, (result{"58", "", 0}));
}

TEST(DECIDE_SUITE, reports_a_stdin_it_cannot_read) {
  EXPECT_EQ(run("", {.close_stdin = true}),
            (result{"", "decide: read error: Bad file descriptor\n", 2}));
  EXPECT_EQ(run("", {.stdin_path = "/"}), (result{"", "decide: read error: Is a directory\n", 2}));
}

// A parent may leave O_NONBLOCK on a shared pipe; a run must not take the
// moment of no data for the end of the input.
TEST(DECIDE_SUITE, waits_on_a_nonblocking_stdin) {
  using namespace std::chrono_literals;
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"10 2 3 4 5", " 12\n"}, // between values
           {"10 2 3 4 5 1", "2\n"}, // inside the sixth value
           {"", "10 2 3 4 5 12\n"}, // nothing at first
       }) {
    child c({.command = decide_command(), .nonblocking_stdin = true});
    c.write(first);
    EXPECT_FALSE(c.ended_within(300ms)) << first;
    c.write(second);
    EXPECT_TRUE(c.ended_within(20s)) << first; // the pipe is still open
    EXPECT_EQ(c.finish(), (result{"76", "", 0})) << first;
  }
}

TEST(DECIDE_SUITE, waits_on_a_full_nonblocking_stdout) {
  child c({.command = decide_command(), .full_nonblocking_stdout = true});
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

TEST(DECIDE_SUITE, survives_injected_faults) {
  if (const char* why = strace_unusable(decide_command())) {
    GTEST_SKIP() << why;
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
    EXPECT_EQ(run(input, {.program = strace, .args = strace_command(faults)}), expected) << name;
  }
}

// A file that takes one byte: the first write is short, and the second fails.
TEST(DECIDE_SUITE, reports_a_short_write_that_cannot_go_on) {
  const char* const prlimit = "/usr/bin/prlimit";
  if (::access(prlimit, X_OK) != 0) {
    GTEST_SKIP() << "prlimit (util-linux) was not found";
  }
  const std::string path = testing::TempDir() + "decide-output-" + std::to_string(::getpid());
  ASSERT_TRUE(std::ofstream(path)) << "cannot create " << path;
  // Ignored here, so in decide too: a write past the limit fails with EFBIG.
  EXPECT_NE(::signal(SIGXFSZ, SIG_IGN), SIG_ERR);
  std::vector<std::string> args = {"--fsize=1", "--"};
  for (const std::string& word : decide_command()) {
    args.push_back(word);
  }
  EXPECT_EQ(run("10 2 3 4 5 6", {.program = prlimit, .args = args, .stdout_path = path.c_str()}),
            (result{"", "decide: write error: File too large\n", 2}));
  EXPECT_NE(::signal(SIGXFSZ, SIG_DFL), SIG_ERR);
  std::ifstream file(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "5");
  EXPECT_EQ(std::remove(path.c_str()), 0) << path;
}

TEST(DECIDE_SUITE, reports_a_result_it_cannot_write) {
  EXPECT_EQ(run("10 2 3 4 5 6", {.close_stdout = true}),
            (result{"", "decide: write error: Bad file descriptor\n", 2}));
  if (::access("/dev/full", W_OK) == 0) { // Linux and FreeBSD have it
    EXPECT_EQ(run("10 2 3 4 5 6", {.stdout_path = "/dev/full"}),
              (result{"", "decide: write error: No space left on device\n", 2}));
  }
  EXPECT_EQ(run("10 2 3 4 5 6", {.stdout_without_reader = true, .ignore_sigpipe = true}),
            (result{"", "decide: write error: Broken pipe\n", 2}));
}

TEST(DECIDE_SUITE, ends_by_sigpipe_when_the_reader_is_gone) {
  EXPECT_EQ(run("10 2 3 4 5 6", {.stdout_without_reader = true}), (result{"", "", -1, SIGPIPE}));
}

TEST(DECIDE_SUITE, needs_no_more_than_the_byte_after_the_sixth_value) {
  child c({.command = decide_command()});
  c.write("1 2 3 4 5 6\n");
  EXPECT_TRUE(c.ended_within(std::chrono::seconds(20)));
  EXPECT_EQ(c.finish(), (result{"5", "", 0}));
}

TEST(DECIDE_SUITE, waits_while_the_sixth_value_may_go_on) {
  child c({.command = decide_command()});
  c.write("10 2 3 4 5 6");
  EXPECT_FALSE(c.ended_within(std::chrono::milliseconds(300)));
  c.write("7\n"); // c is 67, not 6
  EXPECT_EQ(c.finish(), (result{"50", "", 0}));
}

// Reads of chosen sizes through a real pipe: a long run of spaces that fills
// decide's buffer (and, on a CPU with AVX2, turns its wide scans on), a short
// run, then the values. Each write fits the enlarged pipe, so decide takes it
// in whole, and the next is written only once the pipe is empty, so no read
// takes two: the short run's read leaves the long run's spaces after it,
// where a scan that runs past the end of what was read takes them for input.
TEST(DECIDE_SUITE, reads_a_short_run_over_the_stale_bytes_of_a_long_one) {
#ifndef F_SETPIPE_SZ
  GTEST_SKIP() << "no F_SETPIPE_SZ to make the pipe hold a whole buffer";
#else
  // A full read of 512 KiB, then one of the rest.
  const std::size_t long_run = std::size_t{600} * 1024;
  for (const std::size_t short_run : {1U, 19U, 35U, 67U, 131U}) {
    child c({.command = decide_command()});
    if (!c.hold_stdin(long_run)) {
      GTEST_SKIP() << "a pipe cannot hold " << long_run << " bytes (fs.pipe-max-size)";
    }
    for (const std::string& piece :
         {std::string(long_run, ' '), std::string(short_run, ' '), std::string("1 2 3 4 5 6\n")}) {
      c.write(piece);
      while (c.unread() != 0 && !c.ended_within(std::chrono::milliseconds(1))) {
      }
    }
    EXPECT_EQ(c.finish(), (result{"5", "", 0})) << "a short run of " << short_run;
  }
#endif
}

// { decide; cat; } < file: cat goes on where decide stopped consuming.
TEST(DECIDE_SUITE, leaves_the_unconsumed_rest_of_a_file_to_the_next_reader) {
  const std::string path = testing::TempDir() + "decide-input-" + std::to_string(::getpid());
  // Past the read buffer on both sides of the values.
  std::string long_input(200000, ' ');
  long_input.append("1 2 3 4 5 6").append(200000, '\n');
  std::string long_rest = "5";
  long_rest.append(200000, '\n');
  // About the 512 KiB of decide's buffer: the values' text ends at end, in
  // a file of size bytes, whose bytes after it differ by their offset.
  const std::size_t kib = 1024;
  const auto around_the_buffer = [](std::size_t size, std::size_t end) {
    const std::string values = "1 2 3 4 5 6";
    std::string rest;
    for (std::size_t i = end; i < size; ++i) {
      rest += "\nabcdefghijklmnopqrstuvwxyz"[(i - end) % 27];
    }
    return std::pair{std::string(end - values.size(), ' ') + values + rest,
                     result{"5" + rest, "", 0}};
  };
  std::vector<std::string> sh_args = {"-c", R"({ "$0" "$@"; cat; })"};
  for (const std::string& word : decide_command()) {
    sh_args.push_back(word);
  }
  for (const auto& [input, expected] : std::vector<std::pair<std::string, result>>{
           {"1 2 3 4 5 6 rest", {"5 rest", "", 0}},
           {"1 2 x 4 5 6 rest", {"x 4 5 6 rest", "decide: k is not an integer\n", 0}},
           {long_input, {long_rest, "", 0}},
           around_the_buffer(512 * kib - 1, 1000),        // one read short of the buffer
           around_the_buffer(512 * kib, 1000),            // one read of it all
           around_the_buffer(512 * kib + 1, 1000),        // and one byte more
           around_the_buffer(1024 * kib + 7, 768 * kib),  // in the second read
           around_the_buffer(512 * kib + 100, 512 * kib), // ending at the buffer's edge
           around_the_buffer(512 * kib + 1, 512 * kib),   // and one byte after it
           around_the_buffer(512 * kib, 512 * kib),       // and the file's end
       }) {
    std::ofstream(path, std::ios::binary) << input;
    EXPECT_EQ(run("", {.program = "/bin/sh", .args = sh_args, .stdin_path = path.c_str()}),
              expected);
  }
  EXPECT_EQ(std::remove(path.c_str()), 0) << path;
}

// Every error number that Linux has words for, and numbers that no system
// knows, in the C library's words, whichever runtime the program is built on.
TEST(DECIDE_SUITE, describes_errors_as_the_c_library_does) {
  if (const char* why = strace_unusable(decide_command())) {
    GTEST_SKIP() << why;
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
    EXPECT_EQ(run("", {.program = strace, .args = strace_command({fault})}),
              (result{"", message, 2}))
        << error;
  }
}

} // namespace
