// The plain version, for scale: the same rule behind std::cin and std::cout.

#include <iostream>

#include "decide/program.hpp"

int main() {
  std::int64_t n = 0;
  std::int64_t m = 0;
  std::int64_t k = 0;
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::int64_t c = 0;
  std::cin >> n >> m >> k >> a >> b >> c;
  std::cout << decide(n, m, k, a, b, c);
}
