// Every scan path that the build has and the CPU can run, by name and on its
// own, whatever the input's length: each must stop at every byte outside its
// class, put after a run of the class of any length, and run to the end of a
// run that fills the input, though the bytes past the input's end are of its
// class too. The word path besides: each byte value at each offset within
// a word, runs of whole words and bytes from each alignment, and a run to
// the last byte of a buffer before a page that cannot be read; and its
// repeats: runs that repeat every few words with one byte changed at each
// place, in the class or not. It names the paths it skips, and why. A plain
// program, so that it runs on every target, through the emulator on a cross
// build: exit status 0, or 1 after a line for each failure.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "scan/scan.hpp"
#include "tests/unit/cpu.hpp"

namespace {

using scan_function = const char* (*)(const char*, const char*);

struct path {
  const char* name;
  std::array<scan_function, 3> scans; // space, zero, digit
  const char* skipped;                // why the path cannot run here, or nullptr
};

// Failures of the CPU probe, which paths() checks.
int probe_failures = 0;

std::vector<path> paths() {
  std::vector<path> all{
      {"bytes", {scan_bytes<space>, scan_bytes<zero>, scan_bytes<digit>}, nullptr},
      {"scan", {scan<space>, scan<zero>, scan<digit>}, nullptr},
      {"words", {scan_words<space>, scan_words<zero>, scan_words<digit>}, nullptr}};
#ifdef DECIDE_SSE2
  all.push_back({"sse2", {scan_sse2<space>, scan_sse2<zero>, scan_sse2<digit>}, nullptr});
#else
  all.push_back({"sse2", {}, "not an SSE2 build"});
#endif
#ifdef DECIDE_AVX2
  // Skipped only where the kernel lists no AVX2, and the probe must agree
  // with it: a probe that says no where it is listed fails, not skips.
  // Where there is no /proc/cpuinfo the probe alone decides.
#if defined(__linux__)
  const char* const missing = avx2_missing();
  if ((missing == nullptr) != wide_scan_usable()) {
    std::printf("avx2: the probe says %s, but /proc/cpuinfo %s avx2\n",
                wide_scan_usable() ? "yes" : "no", missing == nullptr ? "lists" : "does not list");
    ++probe_failures;
  }
#else
  const char* const missing = wide_scan_usable() ? nullptr : "the probe finds no AVX2";
#endif
  all.push_back({"avx2", {scan_avx2<space>, scan_avx2<zero>, scan_avx2<digit>}, missing});
#else
  all.push_back({"avx2", {}, "not an x86-64 build with AVX2 functions"});
#endif
#ifdef DECIDE_NEON
  all.push_back({"neon", {scan_neon<space>, scan_neon<zero>, scan_neon<digit>}, nullptr});
#else
  all.push_back({"neon", {}, "not an aarch64 build"});
#endif
  return all;
}

// The members of each class, which a run cycles through.
constexpr std::array<std::string_view, 3> members = {" \t\n\v\f\r", "0", "0123456789"};
constexpr std::array<const char*, 3> class_names = {"space", "zero", "digit"};

bool in_class(std::size_t c, unsigned char byte) {
  return members.at(c).find(static_cast<char>(byte)) != std::string_view::npos;
}

// A run of each length, alone and before each byte outside its class: the
// failures, each with its line; checked counts the edges tried.
int check_runs(const path& p, std::size_t& checked) {
  constexpr std::array<std::size_t, 20> lengths = {0,  1,  2,  15,  16,  17,  31,  32,  33,  63,
                                                   64, 65, 96, 127, 128, 129, 191, 255, 256, 1000};
  int failures = 0;
  for (std::size_t c = 0; c < members.size(); ++c) {
    for (const std::size_t length : lengths) {
      std::string run;
      for (std::size_t i = 0; i < length; ++i) {
        run += members.at(c)[i % members.at(c).size()];
      }
      // A run that fills the input: the scan must reach its end.
      if (p.scans.at(c)(run.data(), run.data() + run.size()) != run.data() + run.size()) {
        std::printf("%s %s: a run of %zu ends early\n", p.name, class_names.at(c), length);
        ++failures;
      }
      // Each byte outside the class after the run, and the class again after it.
      for (int b = 0; b < 256; ++b) {
        if (in_class(c, static_cast<unsigned char>(b))) {
          continue;
        }
        std::string input = run;
        input += static_cast<char>(b);
        input += run;
        const char* const got = p.scans.at(c)(input.data(), input.data() + input.size());
        ++checked;
        if (got != input.data() + length) {
          std::printf("%s %s: after a run of %zu, byte 0x%02X: stopped at %td\n", p.name,
                      class_names.at(c), length, b, got - input.data());
          ++failures;
        }
      }
    }
  }
  return failures;
}

// The byte at i of a run of class c: its members cycled, or in an order that
// repeats every repeat_words words (each word of it unlike the next where the
// class has more than one member), which the word path takes by its repeats.
// Cycled, a run of white space repeats too; one of digits does not.
using pattern = char (*)(std::size_t c, std::size_t i);

char cycled(std::size_t c, std::size_t i) { return members.at(c)[i % members.at(c).size()]; }

char repeating(std::size_t c, std::size_t i) {
  const std::size_t j = i % static_cast<std::size_t>(repeat_words * word_size);
  return members.at(c)[(j * 7 + j / 3) % members.at(c).size()];
}

constexpr std::array<pattern, 2> patterns = {cycled, repeating};

// The class's members over a buffer, in a pattern.
template <std::size_t N>
void fill(std::array<char, N>& buffer, std::size_t c, pattern at = cycled) {
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    buffer.at(i) = at(c, i);
  }
}

// The bytes that a run of words takes before its repeats: a block of the
// class's test, then blocks of repeats.
constexpr auto tested_block = static_cast<std::size_t>(word_block * word_size);
constexpr auto repeat_bytes = static_cast<std::size_t>(repeat_block * word_size);

// A run of length bytes of class c in a buffer of the class in a pattern,
// from each alignment within a word, to e and to a byte outside the class
// just before e: the failures.
int stale_cases(const path& p, std::size_t c, pattern fill_with, std::size_t length,
                std::size_t& checked) {
  alignas(64) std::array<char, 1024> buffer{};
  fill(buffer, c, fill_with);
  int failures = 0;
  for (std::size_t offset = 0; offset < sizeof(scan_word); ++offset) {
    for (const std::size_t expected : {length, length > 0 ? length - 1 : length}) {
      const char* const start = buffer.data() + offset;
      const char kept = buffer.at(offset + expected);
      buffer.at(offset + expected) = expected != length ? 'x' : kept;
      const char* const got = p.scans.at(c)(start, start + length);
      buffer.at(offset + expected) = kept;
      ++checked;
      if (got != start + expected) {
        std::printf("%s %s%s: %zu bytes from offset %zu before stale ones: stopped at %td, "
                    "not %zu\n",
                    p.name, class_names.at(c), fill_with == cycled ? "" : " repeating", length,
                    offset, got - start, expected);
        ++failures;
      }
    }
  }
  return failures;
}

// The input's end in the middle of a buffer that a longer earlier read
// filled with the class, as refill leaves it: the stale bytes past e are
// no NUL that would stop a scan run past e by chance. Lengths about
// every block size of the paths, and each number of bytes past a whole word
// (4 or 8 bytes) for the word path, from each alignment within a word, and
// every length to past two blocks of its repeats, whose stale bytes repeat
// the run; a run to e, and a run to a byte outside the class just before e.
int check_stale(const path& p, std::size_t& checked) {
  std::vector<std::size_t> stale_lengths = {131, 255, 256, 257};
  for (std::size_t length = 0; length <= tested_block + 2 * repeat_bytes + 2 * word_size;
       ++length) {
    stale_lengths.push_back(length);
  }
  int failures = 0;
  for (const pattern fill_with : patterns) {
    for (std::size_t c = 0; c < members.size(); ++c) {
      for (const std::size_t length : stale_lengths) {
        failures += stale_cases(p, c, fill_with, length, checked);
      }
    }
  }
  return failures;
}

// Where a byte at a time by has stops in [0, length) of buffer.
template <std::size_t N>
std::size_t stop_by_has(const std::array<char, N>& buffer, std::size_t length, std::size_t c) {
  const std::array<bool (*)(unsigned char), 3> has = {space::has, zero::has, digit::has};
  std::size_t stop = 0;
  while (stop < length && has.at(c)(static_cast<unsigned char>(buffer.at(stop)))) {
    ++stop;
  }
  return stop;
}

// Byte b at offset at of a run of length bytes of class c, with after (or
// the class, where it is -1) past it: whether path p stops where a byte at a
// time by has does, with a line where not.
bool word_form_case(const path& p, std::size_t c, std::size_t length, std::size_t at, int b,
                    int after) {
  alignas(64) std::array<char, static_cast<std::size_t>(word_block) * sizeof(scan_word)> buffer{};
  fill(buffer, c);
  for (std::size_t i = at + 1; i < length && after >= 0; ++i) {
    buffer.at(i) = static_cast<char>(after);
  }
  buffer.at(at) = static_cast<char>(b);
  const std::size_t stop = stop_by_has(buffer, length, c);
  const char* const got = p.scans.at(c)(buffer.data(), buffer.data() + length);
  if (got != buffer.data() + stop) {
    std::printf("%s %s: byte 0x%02X at %zu of %zu, then %d: stopped at %td, not %zu\n", p.name,
                class_names.at(c), b, at, length, after, got - buffer.data(), stop);
    return false;
  }
  return true;
}

// Each byte value at each offset within a word, after bytes of the class and
// before bytes of the class or outside it (which the carries of a word form
// must not let count): each path must stop where a byte at a time by has
// stops. In a word alone, and as the first word of a block of words, so both
// of the word path's loops see it.
int check_word_forms(const path& p, std::size_t& checked) {
  constexpr std::size_t word = sizeof(scan_word);
  constexpr std::size_t block = static_cast<std::size_t>(word_block) * word;
  // After the byte: the class, or a byte below it, at the top of the signed
  // range, at the bottom of the unsigned top half, or the highest.
  constexpr std::array<int, 5> afters = {-1, 0, 0x7F, 0x80, 0xFF};
  int failures = 0;
  for (std::size_t c = 0; c < members.size(); ++c) {
    for (const std::size_t length : {word, block}) {
      for (std::size_t at = 0; at < word; ++at) {
        for (int b = 0; b < 256; ++b) {
          for (const int after : afters) {
            ++checked;
            failures += word_form_case(p, c, length, at, b, after) ? 0 : 1;
          }
        }
      }
    }
  }
  return failures;
}

// Runs that the word path takes by its repeats: its tested block, then
// blocks that repeat the words before them, with byte b at offset at and
// after (or the run, where it is -1) past it; each path must stop where a
// byte at a time by has stops. buffer holds the run, and is left so.
template <std::size_t N>
bool repeat_case(const path& p, std::size_t c, std::array<char, N>& buffer, std::size_t length,
                 std::size_t at, int b, int after) {
  const std::array<bool (*)(unsigned char), 3> has = {space::has, zero::has, digit::has};
  std::array<char, N> kept = buffer;
  for (std::size_t i = at + 1; i < length && after >= 0; ++i) {
    buffer.at(i) = static_cast<char>(after);
  }
  buffer.at(at) = static_cast<char>(b);
  std::size_t stop = at; // the bytes before it are the run's
  while (stop < length && has.at(c)(static_cast<unsigned char>(buffer.at(stop)))) {
    ++stop;
  }
  const char* const got = p.scans.at(c)(buffer.data(), buffer.data() + length);
  std::copy(kept.begin() + static_cast<std::ptrdiff_t>(at),
            kept.begin() + static_cast<std::ptrdiff_t>(length),
            buffer.begin() + static_cast<std::ptrdiff_t>(at));
  if (got != buffer.data() + stop) {
    std::printf("%s %s: a run that repeats, byte 0x%02X at %zu of %zu, then %d: stopped at %td, "
                "not %zu\n",
                p.name, class_names.at(c), b, at, length, after, got - buffer.data(), stop);
    return false;
  }
  return true;
}

// A run in each pattern, with one byte changed at each place from the tested
// block's last word to the end of the second block of repeats: each byte
// value (those of the class must be passed, even where they break the
// repeats), then the run again or a byte outside the class to the end. The
// latter repeats too: a compare with a word not yet known to be in the
// class would pass it.
int check_repeats(const path& p, std::size_t& checked) {
  constexpr std::size_t length = tested_block + 3 * repeat_bytes + word_size / 2;
  int failures = 0;
  for (const pattern fill_with : patterns) {
    for (std::size_t c = 0; c < members.size(); ++c) {
      alignas(64) std::array<char, length> buffer{};
      fill(buffer, c, fill_with);
      for (std::size_t at = tested_block - word_size; at < tested_block + 2 * repeat_bytes; ++at) {
        for (int b = 0; b < 256; ++b) {
          for (const int after : {-1, 0x80}) {
            ++checked;
            failures += repeat_case(p, c, buffer, length, at, b, after) ? 0 : 1;
          }
        }
      }
    }
  }
  return failures;
}

// A run of length bytes from offset of buffer, which holds the class c, then
// each byte outside the class: the failures.
template <std::size_t N>
int edge_cases(const path& p, std::size_t c, std::array<char, N>& buffer, bool cycled_fill,
               std::size_t offset, std::size_t length, std::size_t& checked) {
  char* const start = buffer.data() + offset;
  const char kept = start[length];
  int failures = 0;
  for (int b = 0; b < 256; ++b) {
    if (in_class(c, static_cast<unsigned char>(b))) {
      continue;
    }
    start[length] = static_cast<char>(b);
    const char* const got = p.scans.at(c)(start, buffer.data() + buffer.size());
    ++checked;
    if (got != start + length) {
      std::printf("%s %s%s: a run of %zu from offset %zu, then 0x%02X: stopped at %td\n", p.name,
                  class_names.at(c), cycled_fill ? "" : " repeating", length, offset, b,
                  got - start);
      ++failures;
    }
  }
  start[length] = kept;
  return failures;
}

// Runs of 0 to 3 words and 0 to 7 bytes, about a block of words, and about
// the tested block and 1 to 3 blocks of repeats, from each alignment within
// a word, in each pattern, before each byte outside the class.
int check_word_edges(const path& p, std::size_t& checked) {
  constexpr std::size_t word = sizeof(scan_word);
  constexpr auto block = static_cast<std::size_t>(word_block);
  std::vector<std::size_t> word_counts = {0, 1, 2, 3, block - 1, block, block + 1, 2 * block};
  for (std::size_t repeats = 1; repeats <= 3; ++repeats) {
    const std::size_t words = block + repeats * static_cast<std::size_t>(repeat_block);
    word_counts.insert(word_counts.end(), {words - 1, words, words + 1});
  }
  std::vector<std::size_t> lengths;
  for (const std::size_t words : word_counts) {
    for (std::size_t bytes = 0; bytes < 8; ++bytes) {
      lengths.push_back(words * word + bytes);
    }
  }
  int failures = 0;
  for (const pattern fill_with : patterns) {
    for (std::size_t c = 0; c < members.size(); ++c) {
      alignas(64) std::array<char, 512> buffer{};
      fill(buffer, c, fill_with);
      for (const std::size_t length : lengths) {
        for (std::size_t offset = 0; offset < word; ++offset) {
          failures += edge_cases(p, c, buffer, fill_with == cycled, offset, length, checked);
        }
      }
    }
  }
  return failures;
}

// A run that ends at the last byte of a buffer, which a page that cannot be
// read follows: a load past the end faults rather than passing unseen.
int check_last_byte(const path& p, std::size_t& checked) {
#if __has_include(<sys/mman.h>)
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* const map =
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) {
    std::printf("%s: mmap failed\n", p.name);
    return 1;
  }
  char* const end = static_cast<char*>(map) + page;
  int failures = 0;
  if (mprotect(end, page, PROT_NONE) != 0) {
    std::printf("%s: mprotect failed\n", p.name);
    ++failures;
  }
  // To past three blocks of repeats; each length puts the run's start at
  // another alignment.
  constexpr std::size_t longest = tested_block + 3 * repeat_bytes + 2 * word_size;
  for (const pattern fill_with : patterns) {
    for (std::size_t c = 0; c < members.size() && failures == 0; ++c) {
      for (std::size_t length = 0; length <= longest; ++length) {
        char* const start = end - length;
        for (std::size_t i = 0; i < length; ++i) {
          start[i] = fill_with(c, i);
        }
        ++checked;
        if (const char* const got = p.scans.at(c)(start, end); got != end) {
          std::printf("%s %s%s: a run of %zu to the buffer's end: stopped at %td\n", p.name,
                      class_names.at(c), fill_with == cycled ? "" : " repeating", length,
                      got - start);
          ++failures;
        }
      }
    }
  }
  munmap(map, 2 * page);
  return failures;
#else
  static_cast<void>(p);
  static_cast<void>(checked);
  return 0;
#endif
}

} // namespace

int main() {
  const std::vector<path> all = paths();
  int failures = probe_failures;
  for (const path& p : all) {
    if (p.skipped != nullptr) {
      std::printf("skipped %s: %s\n", p.name, p.skipped);
      continue;
    }
    std::size_t checked = 0;
    failures += check_runs(p, checked);
    failures += check_stale(p, checked);
    failures += check_word_forms(p, checked);
    failures += check_repeats(p, checked);
    failures += check_word_edges(p, checked);
    failures += check_last_byte(p, checked);
    std::printf("ran %s: %zu edges\n", p.name, checked);
  }
  return failures == 0 ? 0 : 1;
}
