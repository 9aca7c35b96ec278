// A program on the linux runtime that checks the runtime's own memmove and
// memcmp against byte loops: every length from 0 to 64, at odd alignments,
// overlapping either way or not at all, and for memcmp the sign of the first
// byte that differs, as unsigned bytes, whatever follows it. It says what
// failed first and exits 1, or exits 0.

#include <array>
#include <cstddef>
#include <cstring>

#include "runtime/runtime.hpp"

namespace {

// Called through these, so that no compiler expands a call inline: each is
// the runtime's function.
void* (*volatile move)(void*, const void*, std::size_t) = std::memmove;
int (*volatile compare)(const void*, const void*, std::size_t) = std::memcmp;

constexpr std::size_t longest = 64;
constexpr std::size_t room = 160;

// The empty asm keeps each loop a loop, not a call to what it checks.
void fill(std::array<unsigned char, room>& bytes, unsigned seed) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(seed + i * 37U);
    __asm__ volatile("");
  }
}

bool fail(const char* what) {
  std::size_t size = 0;
  while (what[size] != '\0') {
    ++size;
    __asm__ volatile("");
  }
  rt::write(rt::standard_error, what, size);
  return false;
}

// One move of size bytes from one offset of a buffer to another.
bool memmove_copies_as_bytes(std::size_t size, std::size_t from, std::size_t to) {
  std::array<unsigned char, room> bytes{};
  fill(bytes, static_cast<unsigned>(size + from));
  std::array<unsigned char, room> expected = bytes;
  std::array<unsigned char, longest> between{};
  for (std::size_t i = 0; i < size; ++i) {
    between[i] = bytes[from + i];
    __asm__ volatile("");
  }
  for (std::size_t i = 0; i < size; ++i) {
    expected[to + i] = between[i];
    __asm__ volatile("");
  }
  if (move(bytes.data() + to, bytes.data() + from, size) != bytes.data() + to) {
    return fail("memmove returned another address\n");
  }
  for (std::size_t i = 0; i < room; ++i) {
    if (bytes[i] != expected[i]) {
      return fail(from < to ? "memmove forwards over an overlap, or past its end, differs\n"
                            : "memmove backwards over an overlap, or past its end, differs\n");
    }
  }
  return true;
}

bool memmove_copies_as_bytes() {
  for (std::size_t size = 0; size <= longest; ++size) {
    for (std::size_t from = 1; from < 8 + 16; from += 3) {
      for (std::size_t to = 1; to < 8 + 16; to += 2) { // from - to: -22 to 22, both ways
        if (!memmove_copies_as_bytes(size, from, to)) {
          return false;
        }
      }
    }
  }
  return true;
}

int sign(int value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

bool memcmp_gives_the_first_difference() {
  // Pairs of bytes, the first below the second as unsigned bytes: the high
  // ones would compare the other way as signed characters.
  constexpr std::array<std::array<unsigned char, 2>, 4> pairs = {
      {{0x00, 0x01}, {0x01, 0xFF}, {0x7F, 0x80}, {0x80, 0xFE}}};
  for (std::size_t size = 0; size <= longest; ++size) {
    for (std::size_t offset = 1; offset < 8; offset += 3) {
      std::array<unsigned char, room> left{};
      fill(left, static_cast<unsigned>(size));
      std::array<unsigned char, room> right = left;
      // Beyond size the two differ: memcmp must not read that far.
      right[offset + size] = static_cast<unsigned char>(left[offset + size] + 1);
      if (compare(left.data() + offset, right.data() + offset, size) != 0) {
        return fail("memcmp of equal bytes is not 0\n");
      }
      for (std::size_t at = 0; at < size; ++at) {
        for (const auto& [low, high] : pairs) {
          std::array<unsigned char, room> l = left;
          std::array<unsigned char, room> r = left;
          l[offset + at] = low;
          r[offset + at] = high;
          // A later difference the other way, which must not count.
          if (at + 1 < size) {
            l[offset + at + 1] = 0xFF;
            r[offset + at + 1] = 0x00;
          }
          if (sign(compare(l.data() + offset, r.data() + offset, size)) != -1 ||
              sign(compare(r.data() + offset, l.data() + offset, size)) != 1) {
            return fail("memcmp's sign is not that of the first differing byte\n");
          }
        }
      }
    }
  }
  return true;
}

} // namespace

int main() {
  const bool moved = memmove_copies_as_bytes();
  const bool compared = memcmp_gives_the_first_difference();
  return moved && compared ? 0 : 1;
}
