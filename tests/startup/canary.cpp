// A program on the linux runtime that prints the stack protector's canary in
// hexadecimal, so that a test can see that the start-up took it from the
// kernel's random bytes.

#include <array>
#include <climits>
#include <cstdint>

#include "runtime/runtime.hpp"

extern "C" std::uintptr_t __stack_chk_guard;

int main() {
  constexpr std::size_t digits = sizeof(std::uintptr_t) * CHAR_BIT / 4;
  std::array<char, digits + 1> text{};
  std::uintptr_t canary = __stack_chk_guard;
  for (std::size_t i = digits; i-- > 0; canary >>= 4U) {
    text[i] = "0123456789abcdef"[canary & 0xFU];
  }
  text[digits] = '\n';
  rt::write(rt::standard_output, text.data(), text.size());
  return 0;
}
