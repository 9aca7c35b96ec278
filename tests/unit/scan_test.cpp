// Every scan path that the build has and the CPU can run, by name and on its
// own, whatever the input's length: each must stop at every byte outside its
// class, put after a run of the class of any length, and run to the end of a
// run that fills the input, though the bytes past the input's end are of its
// class too. It names the paths it skips, and why. A plain
// program, so that it runs on every target, through the emulator on a cross
// build: exit status 0, or 1 after a line for each failure.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
      {"scan", {scan<space>, scan<zero>, scan<digit>}, nullptr}};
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

// The input's end in the middle of a buffer that a longer earlier read
// filled with the class, as refill leaves it: the stale bytes past e are
// no NUL that would stop a scan run past e by chance. Lengths about
// every block size of the paths.
int check_stale(const path& p, std::size_t& checked) {
  constexpr std::array<std::size_t, 32> stale_lengths = {
      0,  1,  2,  3,  16, 17, 18, 19, 32,  33,  34,  35,  48,  49,  50,  51,
      64, 65, 66, 67, 96, 97, 98, 99, 112, 113, 114, 115, 128, 129, 130, 131};
  int failures = 0;
  for (std::size_t c = 0; c < members.size(); ++c) {
    std::string earlier;
    for (std::size_t i = 0; i < 1024; ++i) {
      earlier += members.at(c)[i % members.at(c).size()];
    }
    for (const std::size_t length : stale_lengths) {
      // A run to e, and a run to a byte outside the class just before e.
      for (const bool edge_at_e : {false, true}) {
        std::string buffer = earlier;
        const std::size_t expected = edge_at_e && length > 0 ? length - 1 : length;
        if (expected != length) {
          buffer.at(expected) = 'x';
        }
        const char* const got = p.scans.at(c)(buffer.data(), buffer.data() + length);
        ++checked;
        if (got != buffer.data() + expected) {
          std::printf("%s %s: %zu bytes before stale ones: stopped at %td, not %zu\n", p.name,
                      class_names.at(c), length, got - buffer.data(), expected);
          ++failures;
        }
      }
    }
  }
  return failures;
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
    std::printf("ran %s: %zu edges\n", p.name, checked);
  }
  return failures == 0 ? 0 : 1;
}
