// The decimal text of a signed 64-bit integer: "-" before a negative value,
// no sign otherwise, no leading zeros. The one formatter of the program and
// of its runtime; no system in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace rt {

// The longest text, that of -2^63.
inline constexpr std::size_t decimal_size = 20;

// Writes the text at the end of text and returns it. Digits from the right,
// by repeated division: no table to fault in. Always inlined, so that the
// linux runtime's start-up, which has no canary yet, checks none in it in an
// unoptimised build either.
[[gnu::always_inline]] constexpr std::string_view decimal(std::int64_t value,
                                                          std::span<char, decimal_size> text) {
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* const end = text.data() + text.size();
  char* p = end;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) {
    *--p = '-';
  }
  return {p, static_cast<std::size_t>(end - p)};
}

} // namespace rt
