// The byte classes that the reader skips in bulk, and the scans that find
// the end of a run of one: a byte at a time, by the vectors the build has
// (SSE2, and AVX2 where the CPU has it, on x86-64; NEON on aarch64), and a
// word at a time where it has none. DECIDE_PORTABLE leaves the
// byte-at-a-time scan alone.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(DECIDE_PORTABLE)
#define DECIDE_SSE2 1
#include <emmintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
// AVX2 for long runs, in functions of their own, chosen once the input is seen to be long.
#define DECIDE_AVX2 __attribute__((target("avx2")))
#include <cpuid.h>
#include <immintrin.h>
#endif
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(DECIDE_PORTABLE)
#define DECIDE_NEON 1
#include <arm_neon.h>
#elif !defined(DECIDE_PORTABLE)
#define DECIDE_WORDS 1
#endif

// Unnamed, as main.cpp's own code: each program has one translation unit
// that includes this.
namespace { // NOLINT(cert-dcl59-cpp)

// Byte classes that the reader skips in bulk: white space, leading zeros, and
// the digits of a value already known to be out of range. On aarch64 each is
// a table of the bytes 0 to 63, which holds all three, for one TBL a vector.
struct space {
  // One compare and one bit test: the six bytes are all at or below ' '.
  static constexpr bool has(unsigned char c) {
    constexpr std::uint64_t set = std::uint64_t{1} << ' ' | std::uint64_t{0x1F} << '\t';
    return c <= ' ' && (set >> c & 1U) != 0;
  }
#ifdef DECIDE_SSE2
  static __m128i has(__m128i v) {
    // Moves '\t'..'\r' to the bottom of the signed range, where one compare finds them.
    const __m128i x = _mm_add_epi8(v, _mm_set1_epi8(0x80 - '\t'));
    return _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                        _mm_cmplt_epi8(x, _mm_set1_epi8(-0x80 + '\r' - '\t' + 1)));
  }
#endif
#ifdef DECIDE_AVX2
  DECIDE_AVX2 static __m256i has(__m256i v) {
    const __m256i x = _mm256_add_epi8(v, _mm256_set1_epi8(0x80 - '\t'));
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')),
                           _mm256_cmpgt_epi8(_mm256_set1_epi8(-0x80 + '\r' - '\t' + 1), x));
  }
#endif
};

struct zero {
  static constexpr bool has(unsigned char c) { return c == '0'; }
#ifdef DECIDE_SSE2
  static __m128i has(__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8('0')); }
#endif
#ifdef DECIDE_AVX2
  DECIDE_AVX2 static __m256i has(__m256i v) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8('0')); }
#endif
};

struct digit {
  static constexpr bool has(unsigned char c) { return c >= '0' && c <= '9'; }
#ifdef DECIDE_SSE2
  static __m128i has(__m128i v) {
    const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(9)), x);
  }
#endif
#ifdef DECIDE_AVX2
  DECIDE_AVX2 static __m256i has(__m256i v) {
    const __m256i x = _mm256_sub_epi8(v, _mm256_set1_epi8('0'));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(9)), x);
  }
#endif
};

// The first byte in [p, e) that is not in Class, or e: one byte at a time.
template <class Class> const char* scan_bytes(const char* p, const char* e) {
  while (p != e && Class::has(static_cast<unsigned char>(*p))) {
    ++p;
  }
  return p;
}

// ---- a word at a time ------------------------------------------------------
// Eight bytes a step on a 64-bit target, four on a 32-bit one.
using scan_word = std::uintptr_t;
constexpr scan_word word_ones = ~scan_word{0} / 0xFF; // 0x01 in every byte
constexpr auto word_size = static_cast<std::ptrdiff_t>(sizeof(scan_word));

// A class as arithmetic on every byte of a word at once: ((w + add) ^ w) |
// (w - low) leaves a bit of mask set in each byte outside the class, and
// none in a byte inside. No byte of the class makes a carry or a borrow, so
// the least significant byte outside is always marked, whatever the bytes
// above it; those above may be marked or not. The constants come from has
// when compiling, byte by byte, so has stays the one definition of a class;
// the first add that works is taken (0 for a class of one byte, where the
// form is only w - low).
struct word_form {
  unsigned low;
  unsigned add;
  unsigned mask;
};

template <class Class> constexpr word_form find_word_form() {
  const auto in = [](unsigned b) { return Class::has(static_cast<unsigned char>(b)); };
  unsigned low = 0;
  while (!in(low)) {
    ++low;
  }
  for (unsigned add = 0; add < 256; ++add) {
    const auto marks = [&](unsigned b) {
      return ((((b + add) & 0xFFU) ^ b) | ((b - low) & 0xFFU));
    };
    unsigned inside = 0;
    bool carries = false;
    for (unsigned b = low; b < 256; ++b) {
      if (in(b)) {
        carries = carries || b + add > 0xFF;
        inside |= marks(b);
      }
    }
    const unsigned mask = ~inside & 0xFFU;
    bool every_outside_marked = !carries && mask != 0;
    for (unsigned b = 0; b < 256; ++b) {
      every_outside_marked = every_outside_marked && (in(b) || (marks(b) & mask) != 0);
    }
    if (every_outside_marked) {
      return {low, add, mask};
    }
  }
  return {0, 0, 0};
}

template <class Class> constexpr word_form word_form_of = find_word_form<Class>();

// The constants of a class's word form, in every byte.
template <class Class> struct word_constants {
  static_assert(word_form_of<Class>.mask != 0, "no word form for this class");
  scan_word add = word_form_of<Class>.add * word_ones;
  scan_word low = word_form_of<Class>.low * word_ones;
  scan_word mask = word_form_of<Class>.mask * word_ones;
};

// The marks of the bytes of w that are outside Class, before the mask.
template <class Class> constexpr scan_word word_marks(scan_word w, const word_constants<Class>& k) {
  if constexpr (word_form_of<Class>.add == 0) {
    return w - k.low;
  } else {
    return ((w + k.add) ^ w) | (w - k.low);
  }
}

// The word at p, which is aligned: RISC-V and MIPS would split a load that
// may not be into bytes. memcpy, so that no type is punned.
inline scan_word load_word(const char* p) {
  scan_word w = 0;
  __builtin_memcpy(&w, __builtin_assume_aligned(p, sizeof w), sizeof w);
  return w;
}

// The same with its first byte in memory the least significant, as the
// carries of word_marks need to find the first byte outside: swapped on a
// big-endian target (s390x), where a load puts the first byte at the top.
inline scan_word load_word_in_order(const char* p) {
  const scan_word w = load_word(p);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof w == 8) {
      return static_cast<scan_word>(__builtin_bswap64(w));
    } else {
      return static_cast<scan_word>(__builtin_bswap32(w));
    }
  }
  return w;
}

// The index of the least significant byte with a mark in m, which is not 0.
// Below the lowest mark every bit is set: whole bytes of 0xFF, then part of
// the marked byte, whose top bit stays clear. One multiply sums the top bits,
// where a count of trailing zeros would be a call into libgcc on RISC-V
// without Zbb.
constexpr std::ptrdiff_t first_marked_byte(scan_word m) {
  const scan_word below = (m & (0 - m)) - 1;
  return static_cast<std::ptrdiff_t>(((below >> 7U) & word_ones) * word_ones >>
                                     (sizeof(scan_word) * 8 - 8));
}

// The words of a step while the whole block is in the class, by the class's
// own test.
constexpr std::ptrdiff_t word_block = 8;

// A long run of white space is mostly one byte over and over, or a few in
// turn (" \t", "\r\n", " \t\n"): then each word equals the word
// repeat_words before it, and a compare costs less than the class's test. If
// the repeat_words words before p are in the class, so is each word that
// equals the one repeat_words before it, word by word from p. Three words
// take in every period that divides 24 bytes on a 64-bit target, 12 on a
// 32-bit one; other runs are left to the class's test.
constexpr std::ptrdiff_t repeat_words = 3;
constexpr std::ptrdiff_t repeat_block = 4 * repeat_words;

// Whether a class's scan takes the repeats: where its test costs more than
// the compare.
template <class Class> constexpr bool scans_repeats = word_form_of<Class>.add != 0;

// From p, the blocks of repeat_block words that repeat v, the repeat_words
// words before p, which are in the class: the end of them. A compare and a
// branch a word; equality does not depend on the order of the bytes, so these
// loads are never swapped. A block that differs anywhere is left to the
// class's test.
inline const char* scan_repeats(const char* p, const char* e,
                                const std::array<scan_word, repeat_words>& v) {
  for (; e - p >= repeat_block * word_size; p += repeat_block * word_size) {
#pragma GCC unroll 12
    for (std::ptrdiff_t i = 0; i < repeat_block; ++i) {
      if (load_word(p + i * word_size) != v[static_cast<std::size_t>(i % repeat_words)]) {
        return p;
      }
    }
  }
  return p;
}

// The last repeat_words words of a block.
constexpr std::array<scan_word, repeat_words>
last_words(const std::array<scan_word, word_block>& w) {
  std::array<scan_word, repeat_words> last{};
  for (std::size_t i = 0; i < last.size(); ++i) {
    last[i] = w[w.size() - last.size() + i];
  }
  return last;
}

// As scan_bytes: a byte at a time to a word boundary, then word_block words a
// step while they are all in the class (whether any byte is marked does not
// depend on the order of the bytes, so these loads are never swapped), and
// after each such block the repeats of its last words; then a word at a time
// to find the edge, and the bytes left a byte at a time. No load reaches past
// e.
template <class Class> const char* scan_words(const char* p, const char* e) {
  for (; p != e && reinterpret_cast<std::uintptr_t>(p) % sizeof(scan_word) != 0; ++p) {
    if (!Class::has(static_cast<unsigned char>(*p))) {
      return p;
    }
  }
  if (e - p < word_size) {
    // Before the constants: the reader's last run often ends at e.
    return scan_bytes<Class>(p, e);
  }
  word_constants<Class> k;
  if constexpr (sizeof(scan_word) == 8) {
    // Held in registers: a 64-bit constant takes two instructions on s390x,
    // which GCC would repeat for each word. (i386 has too few registers.)
    // Those that fold away (an add of 0, a mask of all ones) are left be.
    __asm__("" : "+r"(k.low));
    if constexpr (word_form_of<Class>.add != 0) {
      __asm__("" : "+r"(k.add));
    }
    if constexpr (word_form_of<Class>.mask != 0xFF) {
      __asm__("" : "+r"(k.mask));
    }
  }
  while (e - p >= word_block * word_size) {
    std::array<scan_word, word_block> w{};
    scan_word marked = 0;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < w.size(); ++i) {
      w[i] = load_word(p + static_cast<std::ptrdiff_t>(i) * word_size);
      marked |= word_marks(w[i], k);
    }
    if ((marked & k.mask) != 0) {
      break;
    }
    p += word_block * word_size;
    // Only where the block's last word repeats: a run in no pattern then
    // pays one compare a block.
    if (scans_repeats<Class> && w.back() == w[w.size() - 1 - repeat_words]) {
      p = scan_repeats(p, e, last_words(w));
    }
  }
  for (; e - p >= word_size; p += word_size) {
    const scan_word marked = word_marks(load_word_in_order(p), k) & k.mask;
    if (marked != 0) {
      return p + first_marked_byte(marked);
    }
  }
  return scan_bytes<Class>(p, e);
}

#ifdef DECIDE_SSE2
// As scan_bytes, 64 bytes a step while the whole block is in the class, then
// 16 to find the edge.
template <class Class> const char* scan_sse2(const char* p, const char* e) {
  const auto load = [](const char* q) {
    return Class::has(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
  };
  while (e - p >= 64 &&
         _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(load(p), load(p + 16)),
                                         _mm_and_si128(load(p + 32), load(p + 48)))) == 0xFFFF) {
    p += 64;
  }
  for (; e - p >= 16; p += 16) {
    const auto outside = static_cast<unsigned>(~_mm_movemask_epi8(load(p))) & 0xFFFFU;
    if (outside != 0) {
      return p + __builtin_ctz(outside);
    }
  }
  return scan_bytes<Class>(p, e);
}
#endif

#ifdef DECIDE_NEON
// The bytes 0 to 63 that are in Class, as the table of one TBL; the bytes
// above 63 are in no class, and TBL gives 0 for them.
template <class Class>
constexpr std::array<std::uint8_t, 64> neon_table = [] {
  std::array<std::uint8_t, 64> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = Class::has(static_cast<unsigned char>(i)) ? 0xFF : 0;
  }
  return bytes;
}();

// As scan_sse2: 128 bytes a step while the whole block is in the class, then
// 16 to find the edge.
template <class Class> const char* scan_neon(const char* p, const char* e) {
  const uint8x16x4_t table = vld1q_u8_x4(neon_table<Class>.data());
  const auto load = [&](const char* q) {
    return vqtbl4q_u8(table, vld1q_u8(reinterpret_cast<const std::uint8_t*>(q)));
  };
  while (e - p >= 128) {
    const uint8x16_t all = vandq_u8(
        vandq_u8(vandq_u8(load(p), load(p + 16)), vandq_u8(load(p + 32), load(p + 48))),
        vandq_u8(vandq_u8(load(p + 64), load(p + 80)), vandq_u8(load(p + 96), load(p + 112))));
    if (vminvq_u8(all) != 0xFF) {
      break;
    }
    p += 128;
  }
  for (; e - p >= 16; p += 16) {
    // Four bits a byte: the first byte outside is the lowest nibble set.
    const std::uint64_t outside =
        ~vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(load(p)), 4)), 0);
    if (outside != 0) {
      return p + __builtin_ctzll(outside) / 4;
    }
  }
  return scan_bytes<Class>(p, e);
}
#endif

// The first byte in [p, e) that is not in Class, or e, by the vectors the
// build has, or a word at a time; most runs are a byte or two long (one space, no leading zero),
// so the first 16 bytes are taken one by one.
template <class Class> const char* scan(const char* p, const char* e) {
  for (const char* const q = e - p > 16 ? p + 16 : e; p != q; ++p) {
    if (!Class::has(static_cast<unsigned char>(*p))) {
      return p;
    }
  }
#if defined(DECIDE_SSE2)
  return scan_sse2<Class>(p, e);
#elif defined(DECIDE_NEON)
  return scan_neon<Class>(p, e);
#elif defined(DECIDE_WORDS)
  return scan_words<Class>(p, e);
#else
  return scan_bytes<Class>(p, e);
#endif
}

#ifdef DECIDE_AVX2
template <class Class> DECIDE_AVX2 __m256i has_wide(const char* q) {
  return Class::has(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)));
}

// As scan_sse2, 128 bytes a step, for a CPU with AVX2: then the scan of a
// long run costs no more than reading it.
template <class Class> DECIDE_AVX2 const char* scan_avx2(const char* p, const char* e) {
  while (e - p >= 128 &&
         _mm256_movemask_epi8(_mm256_and_si256(
             _mm256_and_si256(has_wide<Class>(p), has_wide<Class>(p + 32)),
             _mm256_and_si256(has_wide<Class>(p + 64), has_wide<Class>(p + 96)))) == -1) {
    p += 128;
  }
  for (; e - p >= 32; p += 32) {
    const auto outside = ~static_cast<unsigned>(_mm256_movemask_epi8(has_wide<Class>(p)));
    if (outside != 0) {
      return p + __builtin_ctz(outside);
    }
  }
  return scan_sse2<Class>(p, e);
}

template <class Class> const char* scan_wide(const char* p, const char* e) {
  return scan_avx2<Class>(p, e);
}

// The CPU and the kernel support AVX2.
bool wide_scan_usable() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
    return false;
  }
  unsigned low = 0;
  unsigned high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0)); // the OS saves the AVX registers
  return (low & 6U) == 6U && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_AVX2) != 0;
}
#else
template <class Class> const char* scan_wide(const char* p, const char* e) {
  return scan<Class>(p, e);
}

constexpr bool wide_scan_usable() { return false; }
#endif

} // namespace
