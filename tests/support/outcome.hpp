// Six reads on one input and everything they leave behind, taken by the
// program's reader or by the standard library's extraction of long long.
#pragma once

#include <cstdio>
#include <cstdlib>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "decide/program.hpp"

// Stands in a destination that a read must leave untouched.
constexpr std::int64_t untouched = 0x5EED5EED5EED5EED;

struct outcome {
  std::array<std::int64_t, 6> values{};
  std::string statuses; // a letter a read: v valid, - input ended, . not read, x no digit,
                        // r out of range
  bool end_reached = false;
  bool failed = false;
  std::string rest;

  bool operator==(const outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const outcome& o) {
  out << "{";
  for (const std::int64_t v : o.values) {
    out << (v == untouched ? std::string("untouched") : std::to_string(v)) << " ";
  }
  return out << o.statuses << " end=" << o.end_reached << " failed=" << o.failed << " rest=\""
             << o.rest << "\"}";
}

// A letter a read_status, in the order of its values.
inline constexpr std::string_view letters = "v-.xr";

inline char letter_of(read_status s) { return letters.at(static_cast<std::size_t>(s)); }

inline read_status status_of(char letter) { return static_cast<read_status>(letters.find(letter)); }

// Six reads, as main makes them; rest is what the stream still holds.
inline outcome read_six(reader& in) {
  outcome o;
  o.values.fill(untouched);
  for (std::int64_t& v : o.values) {
    o.statuses += letter_of(read_value(in, v));
  }
  o.end_reached = in.end_reached;
  o.failed = in.failed;
  o.rest = in.stream.rest();
  return o;
}

inline outcome read_six(std::string_view bytes) {
  reader in{input(bytes)};
  return read_six(in);
}

// Six reads from a file through a buffer of the given size, the way the
// program reads; after give_back, rest is everything from the file's offset on.
inline outcome read_six_from_file(const std::string& bytes, std::size_t buffer_size) {
#ifdef __linux__
  const int fd = ::memfd_create("decide-input", 0); // no file system: fast enough to fuzz
#else
  std::string path = "/tmp/decide-input-XXXXXX";
  const int fd = ::mkstemp(path.data());
  ::unlink(path.c_str());
#endif
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    // The machine, not the reader, failed: no outcome to compare.
    std::perror("decide tests: cannot make the input file");
    std::abort();
  }
  std::vector<char> buffer(buffer_size);
  reader in{input(fd, buffer)};
  outcome o = read_six(in);
  in.stream.give_back();
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  o.rest = bytes.substr(static_cast<std::size_t>(offset));
  ::close(fd);
  return o;
}

// The same six reads by std::istream in the classic locale; no statuses.
inline outcome extracted(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  outcome o;
  for (std::int64_t& v : o.values) {
    long long value = untouched;
    in >> value;
    v = value;
  }
  o.end_reached = in.eof();
  o.failed = in.fail();
  in.clear();
  o.rest.assign(std::istreambuf_iterator<char>(in), {});
  return o;
}
