// One line for standard error, put together from parts in a fixed buffer,
// each cut to what still fits. The start-up's and the failed checks' words,
// which must go out in one write with nothing but the line at hand: no C
// library, and before relocation no canary either. In a header of its own, so
// that a test on the C library can hold it to its bounds.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace sys {

// Inlined, so that a start-up with no canary yet checks none in it.
template <std::size_t size> class error_line {
public:
  [[gnu::always_inline]] error_line& operator<<(std::string_view part) {
    const std::size_t room = size - 1 - used_; // one byte kept for the line feed
    const std::size_t count = part.size() < room ? part.size() : room;
    for (std::size_t i = 0; i < count; ++i) { // an empty part's data may be null
      text_[used_ + i] = part[i];
    }
    used_ += count;
    return *this;
  }

  // The line, its line feed added, to be written once.
  [[gnu::always_inline]] std::string_view finished() {
    text_[used_++] = '\n';
    return {text_.data(), used_};
  }

private:
  std::size_t used_ = 0;
  // Last, so that a byte written past it is past the object, where
  // AddressSanitizer sees it.
  std::array<char, size> text_; // NOLINT(cppcoreguidelines-pro-type-member-init): filled as used
};

} // namespace sys
