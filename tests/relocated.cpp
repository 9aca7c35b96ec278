// A program on the linux runtime whose data holds a pointer, so that its
// static PIE has a relocation for the start-up to apply, in the part that the
// start-up then makes read-only: it writes what the pointer points to, then
// tries to change the pointer, which must end it by SIGSEGV.

#include <cstddef>

#include "runtime/runtime.hpp"

namespace {

constexpr char text[] = "relocated\n";
const char* const table[] = {text, text + 1}; // NOLINT(modernize-avoid-c-arrays)

} // namespace

int main() {
  volatile std::size_t i = 0; // so that the pointer is read from the table at run time
  rt::write(rt::standard_output, table[i], sizeof text - 1);
  *const_cast<const char* volatile*>(&table[i]) = nullptr;
  return 0;
}
