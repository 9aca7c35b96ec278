// The reader in process: six reads on one input, their values, statuses,
// flags and the bytes left unconsumed.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/outcome.hpp"
#include "tests/unit/cpu.hpp"

namespace {

// Also the values the reader stores when a number is out of range: max for one too large, min for
// one too small.
constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();

// ---- The state table and the edges of the input format ----------------------

struct row {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it
  // must be unique and hold only letters, digits and underscores.
  const char* name;
  // A std::string, not a char pointer, so that a row can hold a NUL byte; such a row gives its
  // length explicitly.
  std::string input;
  outcome expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in row's namespace. A
// failing row then shows its name instead of a dump of its bytes.
void PrintTo(const row& r, std::ostream* out) { *out << r.name; }

class six_reads : public testing::TestWithParam<row> {};

// The input is read straight from memory, with no file descriptor. One comparison covers values,
// statuses, both flags and the rest, since outcome's operator== compares every member.
TEST_P(six_reads, give_the_values_flags_and_rest) {
  EXPECT_EQ(read_six(GetParam().input), GetParam().expected);
}

// Short enough to keep the table's rows readable. It marks a destination no read wrote to, which
// differs from 0: a read that finds no digit stores 0, while one that meets the end of input, or
// comes after a failure, stores nothing.
constexpr std::int64_t u = untouched;

// Each expected outcome lists values, statuses, end_reached, failed and rest. In "1,000 2 3 4 5 6"
// the first read takes 1 and stops at the comma; the second finds no digit there, stores 0 and
// fails; the other four are not made, so the rest is ",000 2 3 4 5 6". A sign is consumed even
// when no digit follows, so "+-5" leaves "-5". An out-of-range number is consumed to its last
// digit. The end counts as reached only when a read had to look past the last byte, so a line feed
// after the sixth value keeps that flag false.
INSTANTIATE_TEST_SUITE_P(
    reader, six_reads,
    testing::Values(
        row{"line", "1 2 3 4 5 6\n", {{1, 2, 3, 4, 5, 6}, "vvvvvv", false, false, "\n"}},
        row{"no_line_break", "1 2 3 4 5 6", {{1, 2, 3, 4, 5, 6}, "vvvvvv", true, false, ""}},
        row{"all_white_space",
            std::string(3000, ' ') + "1\t2\n3\v4\f5\r\n \t\v\f\r6\r\n",
            {{1, 2, 3, 4, 5, 6}, "vvvvvv", false, false, "\r\n"}},
        row{"zeros_and_signs",
            "007 -009 +0 -0 08 0000",
            {{7, -9, 0, 0, 8, 0}, "vvvvvv", true, false, ""}},
        row{"sign_ends_a_value", "1-2+3 4 5 6", {{1, -2, 3, 4, 5, 6}, "vvvvvv", true, false, ""}},
        row{"both_bounds",
            "9223372036854775807 -9223372036854775808 1 2 3 4",
            {{max, min, 1, 2, 3, 4}, "vvvvvv", true, false, ""}},
        row{"above_max",
            "9223372036854775808 1 2 3 4 5",
            {{max, u, u, u, u, u}, "r.....", false, true, " 1 2 3 4 5"}},
        row{"far_above_max",
            "18446744073709551616 1 2 3 4 5",
            {{max, u, u, u, u, u}, "r.....", false, true, " 1 2 3 4 5"}},
        row{"below_min",
            "-9223372036854775809 1 2 3 4 5",
            {{min, u, u, u, u, u}, "r.....", false, true, " 1 2 3 4 5"}},
        row{"c_out_of_range_at_end",
            "1 2 3 4 5 99999999999999999999",
            {{1, 2, 3, 4, 5, max}, "vvvvvr", true, true, ""}},
        row{"c_without_digit", "1 2 3 4 5 x", {{1, 2, 3, 4, 5, 0}, "vvvvvx", false, true, "x"}},
        row{"c_only_a_sign", "1 2 3 4 5 -", {{1, 2, 3, 4, 5, 0}, "vvvvvx", true, true, ""}},
        row{"no_hexadecimal",
            "0x1F 2 3 4 5 6",
            {{0, 0, u, u, u, u}, "vx....", false, true, "x1F 2 3 4 5 6"}},
        row{"letters_end_a_value",
            "12abc 3 4 5 6 7",
            {{12, 0, u, u, u, u}, "vx....", false, true, "abc 3 4 5 6 7"}},
        row{"no_decimal_point",
            "1.5 2 3 4 5 6",
            {{1, 0, u, u, u, u}, "vx....", false, true, ".5 2 3 4 5 6"}},
        row{"no_grouping",
            "1,000 2 3 4 5 6",
            {{1, 0, u, u, u, u}, "vx....", false, true, ",000 2 3 4 5 6"}},
        row{"no_exponent",
            "1e3 2 3 4 5 6",
            {{1, 0, u, u, u, u}, "vx....", false, true, "e3 2 3 4 5 6"}},
        row{"sign_then_space",
            "- 5 1 2 3 4 5",
            {{0, u, u, u, u, u}, "x.....", false, true, " 5 1 2 3 4 5"}},
        row{"two_signs",
            "+-5 1 2 3 4 5",
            {{0, u, u, u, u, u}, "x.....", false, true, "-5 1 2 3 4 5"}},
        row{"only_a_sign", "-", {{0, u, u, u, u, u}, "x.....", true, true, ""}},
        row{"three_values", "1 2 3", {{1, 2, 3, u, u, u}, "vvv-..", true, true, ""}},
        row{"three_values_and_space", "1 2 3 \n", {{1, 2, 3, u, u, u}, "vvv-..", true, true, ""}},
        row{"empty", "", {{u, u, u, u, u, u}, "-.....", true, true, ""}},
        row{"white_space_only", " \t\n\r\v\f", {{u, u, u, u, u, u}, "-.....", true, true, ""}},
        row{"byte_order_mark",
            "\xEF\xBB\xBF"
            "1 2 3 4 5 6",
            {{0, u, u, u, u, u},
             "x.....",
             false,
             true,
             "\xEF\xBB\xBF"
             "1 2 3 4 5 6"}},
        row{"no_break_space",
            "1\xA0"
            "2 3 4 5 6",
            {{1, 0, u, u, u, u},
             "vx....",
             false,
             true,
             "\xA0"
             "2 3 4 5 6"}},
        row{"nul_byte",
            std::string("\0 1 2 3 4 5", 11),
            {{0, u, u, u, u, u}, "x.....", false, true, std::string("\0 1 2 3 4 5", 11)}},
        row{"k_without_digit",
            "5 2 x 4 5 6",
            {{5, 2, 0, u, u, u}, "vvx...", false, true, "x 4 5 6"}},
        row{"text_after_six",
            "1 2 3 4 5 6 7 8",
            {{1, 2, 3, 4, 5, 6}, "vvvvvv", false, false, " 7 8"}}),
    [](const testing::TestParamInfo<row>& p) { return std::string(p.param.name); });

// ---- One value: the white-space set, signs and both bounds ------------------

TEST(reader, skips_exactly_the_six_white_space_bytes) {
  const std::string_view white_space = "\t\n\v\f\r ";
  // An int, because a byte-wide counter could not reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char ch = static_cast<char>(byte);
    // Digits and signs would join the 7 into a number of their own, as in "57" or "-7", and so say
    // nothing about skipping.
    if (digit::has(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-') {
      continue;
    }
    const std::string text = std::string(1, ch) + "7";
    reader in{input(text)};
    std::int64_t v = untouched;
    const read_status status = read_value(in, v);
    // The view's length leaves out the literal's terminator, so byte 0 is not found here and is
    // expected to be rejected.
    if (white_space.find(ch) != std::string_view::npos) {
      EXPECT_EQ(status, read_status::ok) << "byte " << byte;
      EXPECT_EQ(v, 7) << "byte " << byte;
    } else {
      EXPECT_EQ(status, read_status::not_integer) << "byte " << byte;
      // The byte that stops a read is not consumed: both it and the 7 are still there.
      EXPECT_EQ(in.stream.rest(), text) << "byte " << byte;
    }
  }
}

TEST(reader, bounds_hold_with_any_number_of_leading_zeros) {
  // Far more zeros than the 19 digits of either bound, so a limit on length that counted leading
  // zeros would reject valid numbers.
  const std::string zeros(100, '0');
  struct one {
    std::string text;
    read_status status;
    std::int64_t value;
  };
  // The bounds are not symmetric: 9223372036854775808 is valid only after a minus sign. Several
  // cases would look valid if 64-bit arithmetic wrapped unnoticed. "1" with 100 zeros is one of
  // them: 10^100 is a multiple of 2^64, so it would wrap to 0.
  const std::vector<one> cases = {
      {"9223372036854775807", read_status::ok, max},
      {"+" + zeros + "9223372036854775807", read_status::ok, max},
      {"-9223372036854775808", read_status::ok, min},
      {"-" + zeros + "9223372036854775808", read_status::ok, min},
      {"-9223372036854775807", read_status::ok, min + 1},
      {"9223372036854775808", read_status::out_of_range, max},
      {zeros + "9223372036854775808", read_status::out_of_range, max},
      {"-9223372036854775809", read_status::out_of_range, min},
      {"-" + zeros + "9223372036854775809", read_status::out_of_range, min},
      {"9999999999999999999", read_status::out_of_range, max},   // 19 digits
      {"10000000000000000000", read_status::out_of_range, max},  // 20 digits
      {"18446744073709551615", read_status::out_of_range, max},  // 2^64 - 1
      {"18446744073709551617", read_status::out_of_range, max},  // 2^64 + 1: wraps to 1
      {"-18446744073709551616", read_status::out_of_range, min}, // 2^64: wraps to 0
      {"1" + zeros, read_status::out_of_range, max},
      {zeros, read_status::ok, 0},
      {"-" + zeros, read_status::ok, 0},
      {"+", read_status::not_integer, 0},
  };
  for (const one& c : cases) {
    // The same number before the end of input, white space and a letter: what follows must change
    // neither status nor value.
    for (const char* after : {"", " 1", "x"}) {
      const std::string text = c.text + after;
      reader in{input(text)};
      // Every case expects a stored value, 0 for the lone sign included, so a read that forgot to
      // store would show up as this marker.
      std::int64_t v = untouched;
      EXPECT_EQ(read_value(in, v), c.status) << text;
      EXPECT_EQ(v, c.value) << text;
      EXPECT_EQ(in.stream.rest(), after) << text;
      // True only for the empty ending: the reader learns that a number is over by looking at the
      // next byte, and there only the end is left.
      EXPECT_EQ(in.end_reached, *after == '\0') << text;
    }
  }
}

// ---- Buffer edges -------------------------------------------------------------

// Inputs whose runs of each bulk-skipped class are long enough for the wide
// steps and cross the buffer's edge at every place.
std::vector<std::string> long_runs() {
  const std::string ws = " \t\n\v\f\r";
  std::string spaces;
  for (int i = 0; i < 150; ++i) {
    // Cycles through the six bytes, 25 times in all, so the run is not one byte repeated.
    spaces += ws[static_cast<std::size_t>(i) % ws.size()];
  }
  const std::string zeros(150, '0');
  const std::string nines(150, '9');
  // In order, these end as six valid values; a valid one, then one below min; a first value above
  // max; five valid ones, then one above max at the very end; and a zero followed by the end of
  // input. Both success and each way to fail except a missing digit thus meet every buffer edge.
  return {
      spaces + "-" + zeros + "9223372036854775808" + spaces + "+" + zeros + "42 1 2 3 4\n",
      "1" + spaces + "-" + nines + " 7 " + zeros + spaces + "5 6 7x",
      zeros + "12" + nines + spaces + "3",
      spaces + "1 2 3 4 5 " + nines,
      spaces + zeros + spaces,
  };
}

TEST(reader, gives_the_same_outcome_through_buffers_of_every_size) {
  for (const std::string& text : long_runs()) {
    // The read from memory has no buffer edges and serves as the reference.
    const outcome whole = read_six(text);
    // From one byte, where every byte needs a refill, through an exact fit, to one byte of room to
    // spare.
    for (std::size_t size = 1; size <= text.size() + 1; ++size) {
      // The rest is taken from the file's offset after give_back, so this also checks that bytes
      // buffered but not consumed are handed back. ASSERT stops at the first size that differs.
      ASSERT_EQ(read_six_from_file(text, size), whole) << "buffer of " << size << " on " << text;
    }
  }
}

TEST(reader, crosses_megabytes_of_white_space_and_zeros) {
  const std::size_t mib = std::size_t{1} << 20;
  // Follows the sixth value, so none of it may be consumed, although its digits alone would be out
  // of range.
  const std::string after = " " + std::string(3 * mib, '9') + " rest";
  const std::string text = std::string(3 * mib, ' ') + "-" + std::string(3 * mib, '0') +
                           "9223372036854775808 " + std::string(3 * mib, '0') + "17" +
                           std::string(mib, '\n') + "1 2 3 4" + after;
  // A buffer of 128 KiB, so each run of 3 MiB spans 24 buffers' worth of input.
  const outcome got = read_six_from_file(text, std::size_t{1} << 17);
  EXPECT_EQ(got.values, (std::array<std::int64_t, 6>{min, 17, 1, 2, 3, 4}));
  EXPECT_EQ(got.statuses, "vvvvvv");
  EXPECT_FALSE(got.end_reached);
  EXPECT_FALSE(got.failed);
  // Not EXPECT_EQ, which would print both strings of over 3 MiB on a failure.
  EXPECT_TRUE(got.rest == after);
}

TEST(reader, takes_a_pipe_that_delivers_one_byte_at_a_time) {
  const std::string text = " -12 +0034\t9223372036854775807 5\n6 -7 8";
  std::array<int, 2> ends{};
  ASSERT_EQ(::pipe(ends.data()), 0);
  // Writes while the main thread reads, so that reads can come back short. The scheduler may still
  // let bytes pile up, and the expected result does not depend on how they are split.
  std::thread writer([&] {
    for (const char ch : text) {
      EXPECT_EQ(::write(ends[1], &ch, 1), 1);
      std::this_thread::yield();
    }
    ::close(ends[1]);
  });
  // Larger than the whole text of 39 bytes, so short reads come from the pipe and not from a full
  // buffer.
  std::array<char, 64> buffer{};
  reader in{input(ends[0], buffer)};
  const outcome got = read_six(in);
  // Must come before the read end is closed: the reader may stop before the final 8 is written,
  // and a write to a pipe without a reader raises SIGPIPE.
  writer.join();
  ::close(ends[0]);
  // The parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(got.values, (std::array<std::int64_t, 6>{-12, 34, max, 5, 6, -7}));
  EXPECT_EQ(got.statuses, "vvvvvv");
  EXPECT_FALSE(got.failed);
}

// A read that fills the buffer turns on the AVX2 scans where the kernel lists
// AVX2; a shorter input never asks the CPU. Through a buffer of 4 KiB.
TEST(reader, takes_the_avx2_path_once_a_read_fills_the_buffer) {
#if !defined(DECIDE_AVX2) || !defined(__linux__)
  GTEST_SKIP() << "not an x86-64 Linux build with AVX2 functions";
#else
  if (const char* why = avx2_missing()) {
    GTEST_SKIP() << why;
  }
  const std::string values = "1 2 3 4 5 6";
  // One byte short of the buffer, exactly its size, and more than two fills.
  for (const auto& [size, wide] :
       std::vector<std::pair<std::size_t, bool>>{{4095, false}, {4096, true}, {10000, true}}) {
    // Pads in front, so the reader must skip the white space before the first value: 4084 spaces
    // and 11 bytes of values make 4095.
    const std::string text = std::string(size - values.size(), ' ') + values;
    const int fd = ::memfd_create("decide-input", 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    std::vector<char> buffer(4096);
    reader in{input(fd, buffer)};
    EXPECT_EQ(read_six(in).values, (std::array<std::int64_t, 6>{1, 2, 3, 4, 5, 6})) << size;
    // Asked after the six reads, since it is reading that switches the wide scans on.
    EXPECT_EQ(in.stream.wide(), wide) << "an input of " << size << " bytes";
    ::close(fd);
  }
#endif
}

// ---- Against the standard library --------------------------------------------

// Random inputs from the pieces that matter to the reader.
std::string generated(std::mt19937_64& random) {
  // Pieces are joined without separators, so they also form new cases: "42", "-" and "7" make
  // "42-7", which reads as 42 and -7. The long runs are there for the bulk skipping, the large
  // numbers for both sides of the bounds.
  static const std::vector<std::string> pieces = {" ",
                                                  "\t",
                                                  "\n",
                                                  "\r\n",
                                                  "\v",
                                                  "\f",
                                                  std::string(70, ' '),
                                                  "+",
                                                  "-",
                                                  "0",
                                                  std::string(40, '0'),
                                                  "7",
                                                  "42",
                                                  "9223372036854775807",
                                                  "9223372036854775808",
                                                  "18446744073709551616",
                                                  std::string(30, '9'),
                                                  "x",
                                                  ".",
                                                  ",",
                                                  "e",
                                                  "\xA0",
                                                  "\xFF",
                                                  std::string(1, '\0')};
  // Zero pieces are possible, so the empty input comes up too.
  std::uniform_int_distribution<std::size_t> count(0, 16);
  // Both ends of the distribution are inclusive, hence the minus one.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string text;
  for (std::size_t i = count(random); i > 0; --i) {
    text += pieces[pick(random)];
  }
  return text;
}

TEST(reader, agrees_with_the_standard_library_extraction) {
  // A fixed seed, so that a failure comes back on the next run with the same standard library.
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 5000; ++i) {
    const std::string text = generated(random);
    outcome ours = read_six(text);
    // The standard library's side records no statuses, so ours are dropped before comparing;
    // values, flags and rest must still match.
    ours.statuses.clear();
    ASSERT_EQ(ours, extracted(text)) << '"' << text << '"';
  }
}

} // namespace
