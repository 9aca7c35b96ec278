// A program on the linux runtime whose failed check of the standard library
// has a function and a condition longer than the line that reports them:
// libstdc++'s call, made directly, so that its line number is known too.

#include <array>
#include <cstddef>

namespace std { // NOLINT(cert-dcl58-cpp): the runtime defines it there for libstdc++
// As libstdc++ declares it, with the GNU attribute (which Clang wants, the
// flags having _GLIBCXX_ASSERTIONS, on a first declaration and those after).
__attribute__((__noreturn__)) void __glibcxx_assert_fail(const char* file, int line,
                                                         const char* function,
                                                         const char* condition) noexcept;
} // namespace std

namespace {

// 600 copies of letter, in read-only data: nothing to relocate or allocate.
template <char letter>
constexpr std::array<char, 601> long_text = [] {
  std::array<char, 601> text{};
  for (std::size_t i = 0; i < 600; ++i) {
    text[i] = letter;
  }
  return text;
}();

} // namespace

int main() {
  std::__glibcxx_assert_fail("long_assertion.cpp", 2147483647, long_text<'f'>.data(),
                             long_text<'c'>.data());
}
