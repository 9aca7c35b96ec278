// Whether this machine has AVX2, as the kernel says, to check the program's
// own probe against: the kernel lists avx2 among a CPU's flags only when it
// saves the AVX registers too.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// Why the AVX2 path cannot run here, or nullptr when /proc/cpuinfo lists avx2.
inline const char* avx2_missing() {
#if defined(__linux__) && defined(__x86_64__)
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("flags", 0) == 0) {
      std::istringstream flags(line.substr(line.find(':') + 1));
      for (std::string flag; flags >> flag;) {
        if (flag == "avx2") {
          return nullptr;
        }
      }
      return "the CPU or the kernel lacks AVX2 (no avx2 in /proc/cpuinfo)";
    }
  }
  return "/proc/cpuinfo has no flags";
#else
  return "not x86-64 Linux, whose /proc/cpuinfo would say whether the CPU has AVX2";
#endif
}
