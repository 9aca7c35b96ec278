// A program on the linux runtime whose data holds pointers, so that its
// static PIE has relocations for the start-up to apply, in the part that the
// start-up then makes read-only. It prints through every pointer, the last
// relocated one among them, then tries to change one, which must end it by
// SIGSEGV. Linked with packed relocations, the pointers side by side are a
// first address and bitmaps of 63 words: 200 of them take several.

#include <array>
#include <cstddef>

#include "runtime/runtime.hpp"

namespace {

constexpr std::array text = std::to_array("relocated\n");
constexpr std::size_t length = text.size() - 1;
constexpr std::size_t count = 200;

constexpr std::array<const char*, count> table = [] {
  std::array<const char*, count> pointers{};
  for (std::size_t i = 0; i < count; ++i) {
    pointers[i] = text.data() + i % length;
  }
  return pointers;
}();

} // namespace

int main() {
  std::array<char, count> out{};
  for (std::size_t i = 0; i < count; ++i) {
    // Through a volatile pointer, so that each is read from the table at run time.
    out[i] = **static_cast<const char* const volatile*>(&table[i]);
  }
  rt::write(rt::standard_output, out.data(), out.size());
  *const_cast<const char* volatile*>(table.data()) = nullptr;
  return 0;
}
