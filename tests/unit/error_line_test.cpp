// The linux runtime's line for standard error, on its own: parts cut to the
// line's size, which keeps its last byte for the line feed. Built with the
// standard library's checks, which see an index past the array in any build,
// and in the asan preset with AddressSanitizer, which sees a byte written
// past the object.

#include "runtime/linux/error_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The parts, and the line that a line of 16 bytes makes of them.
struct cut {
  std::vector<std::string_view> parts;
  std::string_view line;
};

TEST(error_line, cuts_its_parts_to_its_size_and_ends_in_one_line_feed) {
  for (const auto& [parts, line] : std::vector<cut>{
           {{}, "\n"},
           {{"ab", {}, "cd"}, "abcd\n"},
           {{"0123456789abcd"}, "0123456789abcd\n"},
           {{"0123456789abcde"}, "0123456789abcde\n"},
           {{"0123456789abcdef"}, "0123456789abcde\n"},
           {{"0123456789", "abcdefghij", "xyz"}, "0123456789abcde\n"},
           {{"0123456789abcdefghijklmnopqrstuvwxyz", "more"}, "0123456789abcde\n"},
       }) {
    sys::error_line<16> text;
    for (const std::string_view part : parts) {
      text << part;
    }
    EXPECT_EQ(text.finished(), line) << testing::PrintToString(parts);
  }
}

// At the size of the failed check's line, with parts each longer than it.
TEST(error_line, a_line_of_parts_longer_than_it_is_its_size_exactly) {
  const std::string part(600, 'x');
  sys::error_line<512> text;
  text << "decide: " << part << part;
  EXPECT_EQ(text.finished(), "decide: " + std::string(503, 'x') + "\n");
}

} // namespace
