// A program whose stack check fails, linked on the linux runtime: it must
// end by SIGABRT after one line on standard error.

#include <array>
#include <cstddef>

namespace {

__attribute__((noinline)) void overrun(char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = 'x';
  }
  __asm__ volatile("" : : "r"(bytes) : "memory");
}

} // namespace

int main() {
  std::array<char, 16> buffer;
  volatile std::size_t size = 64; // past the buffer, over the canary
  overrun(buffer.data(), size);
  return 0;
}
