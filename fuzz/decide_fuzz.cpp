// Feeds arbitrary bytes through the program's reader, rule and formatting,
// and stops on the first input where they disagree with the standard library
// or with themselves.

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "tests/support/outcome.hpp"

namespace {

void require(bool ok, const char* what, const std::string& input) {
  if (!ok) {
    // The abort stops the fuzzer on this input, whether the line is written or not.
    static_cast<void>(
        std::fprintf(stderr, "decide_fuzz: %s on an input of %zu bytes\n", what, input.size()));
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const outcome ours = read_six(text);

  // The program reads a file through its buffer; any buffer size gives the same.
  const std::size_t buffer_size = size == 0 ? 1 : 1 + data[size - 1] % 97;
  require(read_six_from_file(text, buffer_size) == ours, "the buffer's size changed the outcome",
          text);

  outcome theirs = extracted(text);
  theirs.statuses = ours.statuses;
  require(theirs == ours, "the reader disagrees with std::istream", text);

  // Each status tells what its read stored.
  std::array<read_status, 6> read{};
  bool any_unassigned = false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    read.at(i) = status_of(ours.statuses.at(i));
    const std::int64_t v = ours.values.at(i);
    switch (read.at(i)) {
    case read_status::ended:
    case read_status::not_read:
      any_unassigned = true;
      require(v == untouched, "a read that assigns nothing assigned its value", text);
      break;
    case read_status::not_integer:
      require(v == 0, "a text without digits did not give 0", text);
      break;
    case read_status::out_of_range:
      require(v == std::numeric_limits<std::int64_t>::max() ||
                  v == std::numeric_limits<std::int64_t>::min(),
              "a value out of range did not give a bound", text);
      break;
    case read_status::ok:
      break;
    }
  }
  // main computes only when all six values are assigned, and k is not 0.
  const bool computes = read_to_report(read) == read.size();
  require(computes != any_unassigned, "read_to_report missed an unassigned value", text);
  if (!computes) {
    return 0;
  }
  const auto [n, m, k, a, b, c] = ours.values;
  if (k == 0) {
    return 0;
  }
  std::array<char, 20> buffer{};
  const std::int64_t d = decide(n, m, k, a, b, c);
  const std::string_view result = rt::decimal(d, buffer);
  std::int64_t back = 0;
  const auto parsed = std::from_chars(result.data(), result.data() + result.size(), back);
  require(parsed.ec == std::errc{} && parsed.ptr == result.data() + result.size() && back == d,
          "the result's text does not parse back to the result", text);
  require(result == std::to_string(d), "the result's text is not the shortest decimal", text);
  return 0;
}
