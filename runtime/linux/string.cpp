// The string and memory functions that the C library would otherwise
// provide: copies, fills, comparisons. The compiler emits calls to them on its
// own, for a copy or fill of an object, a loop it recognises, or the standard
// library's builtins that it does not expand inline. The runtime calls
// memcpy and strlen by name as well (start.cpp, errors.cpp), and memmove
// calls memcpy.

// These are the definitions themselves: the C library's fortified inline
// versions of them (_FORTIFY_SOURCE, which distributions' flags set), which
// Clang will not let a later definition replace, have no place here.
#undef _FORTIFY_SOURCE

#include <cstddef>
#include <cstring>

// The empty asm in each loop keeps the compiler from turning the loop back
// into a call to the function itself.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < size; ++i) {
    d[i] = s[i];
    __asm__ volatile("");
  }
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    return memcpy(to, from, size);
  }
  for (std::size_t i = size; i-- > 0;) {
    d[i] = s[i];
    __asm__ volatile("");
  }
  return to;
}

void* memset(void* to, int byte, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < size; ++i) {
    d[i] = static_cast<unsigned char>(byte);
    __asm__ volatile("");
  }
  return to;
}

int memcmp(const void* left, const void* right, std::size_t size) noexcept {
  const auto* l = static_cast<const unsigned char*>(left);
  const auto* r = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < size; ++i) {
    if (l[i] != r[i]) {
      return l[i] < r[i] ? -1 : 1;
    }
  }
  return 0;
}

std::size_t strlen(const char* text) noexcept {
  std::size_t size = 0;
  while (text[size] != '\0') {
    ++size;
    __asm__ volatile("");
  }
  return size;
}

} // extern "C"
