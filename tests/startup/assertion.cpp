// A program on the linux runtime, built with the standard library's checks
// (_GLIBCXX_ASSERTIONS, as Fedora and Arch build), whose check fails: it must
// end by SIGABRT after one line, as a failed stack check does.

#include <array>
#include <cstddef>

int main() {
  std::array<int, 4> values{};
  volatile std::size_t i = values.size(); // past the end, known only at run time
  return values[i];
}
