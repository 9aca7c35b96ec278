// A program that prints its runtime's words for every error number that a
// system call can return, 1 to 4095, a line each: built on the linux runtime
// and on the C library, whose strerror the test holds the other to.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "runtime/decimal.hpp"
#include "runtime/runtime.hpp"

int main() {
  // The lines gathered into few writes: a run under an emulator stays short.
  std::array<char, 8192> out{};
  std::size_t used = 0;
  for (int error = 1; error <= 4095; ++error) {
    std::array<char, rt::decimal_size> digits{};
    std::array<char, 32> scratch{};
    const std::string_view number = rt::decimal(error, digits);
    const std::string_view words = rt::describe(error, scratch);
    if (out.size() - used < number.size() + words.size() + 3) {
      rt::write(rt::standard_output, out.data(), used);
      used = 0;
    }
    for (const std::string_view part :
         {number, std::string_view(": "), words, std::string_view("\n")}) {
      // Not memcpy: _FORTIFY_SOURCE would make it __memcpy_chk, which the
      // linux runtime does not have.
      std::copy(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
      used += part.size();
    }
  }
  rt::write(rt::standard_output, out.data(), used);
  return 0;
}
