// The decision rule and the text of its result.

#include <gtest/gtest.h>

#include <string>

#include "decide/program.hpp"

namespace {

// Inputs at the ends of the 64-bit range: min divided by -1 has no int64_t quotient, as max is one
// short of it.
constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
// The products built from these powers leave 64 bits: p32 * p32 is 2^64, whose low 64 bits are
// zero, and p62 * 2 is 2^63, which wraps to min.
constexpr std::int64_t p32 = std::int64_t{1} << 32;
constexpr std::int64_t p62 = std::int64_t{1} << 62;

struct rule_case {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::array<std::int64_t, 6> in; // n m k a b c
  std::int64_t d;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in rule_case's namespace;
// without it a failure would show the struct's raw bytes.
void PrintTo(const rule_case& r, std::ostream* out) { *out << r.name; }

class rule : public testing::TestWithParam<rule_case> {};

TEST_P(rule, yields) {
  // Binds by position, so each row must list its inputs in this order; swapped values would still
  // compile.
  const auto& [n, m, k, a, b, c] = GetParam().in;
  EXPECT_EQ(decide(n, m, k, a, b, c), GetParam().d);
}

// With n = 10 and k = 3, z = 3 and r = 1. The instantiation has no name, so
// that the tests are named rule.yields/CASE.
INSTANTIATE_TEST_SUITE_P(
    , rule,
    testing::Values(rule_case{"first_branch", {10, 2, 3, 4, 9, 100}, 80},
                    rule_case{"second_branch", {10, 2, 3, 4, 5, 100}, 50},
                    rule_case{"both_reach_c", {10, 1, 3, 1, 5, 2}, 8},
                    rule_case{"example", {10, 2, 3, 4, 5, 6}, 58},
                    rule_case{"first_branch_remainder", {10, 1, 3, 1, 2, 3}, 19},
                    rule_case{"larger_is_r_b", {10, -5, 3, -1, 2, 6}, 20},
                    rule_case{"negative_c", {10, 1, 3, -1, 2, -3}, -7},
                    rule_case{"m_a_equals_b", {10, 2, 3, 4, 8, 100}, 80},
                    rule_case{"k_m_a_equals_c", {10, 2, 3, 4, 9, 24}, 112},
                    rule_case{"k_b_equals_c", {10, 2, 3, 4, 5, 15}, 85},
                    rule_case{"r_b_equals_c", {10, 2, 3, 4, 5, 5}, 20},
                    rule_case{"r_a_n_equals_c", {10, 12, 3, 1, 11, 10}, 40},
                    rule_case{"r_b_equals_r_a_n", {10, 12, 3, 1, 10, 20}, 70},
                    rule_case{"truncates_toward_zero", {-7, 1, 2, 1, 5, 1}, 4},
                    rule_case{"negative_k", {7, 6, -2, 1, 5, -10}, 20},
                    rule_case{"n_below_k", {2, 4, 5, 1, 3, 5}, 6},
                    rule_case{"m_a_wraps_negative", {10, p62, 3, 2, 1, 100}, 0},
                    rule_case{"m_a_wraps_to_zero", {10, p32, 3, p32, 1, 100}, 0},
                    rule_case{"min_by_minus_one", {min, 1, -1, 1, 1, 1}, min},
                    rule_case{"min_by_minus_one_remainder", {min, 1, -1, 1, 1, -2}, 0},
                    rule_case{"max_by_minus_one", {max, 1, -1, 1, 1, -1}, max}),
    [](const testing::TestParamInfo<rule_case>& p) { return std::string(p.param.name); });

TEST(decimal, writes_the_shortest_text) {
  const std::vector<std::pair<std::int64_t, std::string_view>> cases = {
      {0, "0"},
      {-1, "-1"},
      {42, "42"},
      {1234567, "1234567"},
      {max, "9223372036854775807"},
      {min, "-9223372036854775808"},
  };
  for (const auto& [d, text] : cases) {
    // The longest text just fits: min takes a sign and 19 digits, 20 characters, with no room for
    // a terminating NUL. Each case gets a fresh buffer, so no digits carry over.
    std::array<char, 20> buffer{};
    EXPECT_EQ(rt::decimal(d, buffer), text);
  }
}

} // namespace
