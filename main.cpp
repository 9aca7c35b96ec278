// decide: reads six signed 64-bit integers n m k a b c from standard input
// and writes the one integer that the decision rule yields for them.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string_view>

#include "runtime/decimal.hpp"
#include "runtime/runtime.hpp"
#include "scan/scan.hpp"

namespace {

// ---- The input stream ------------------------------------------------------

// After a call on fd failed with error (negated, as the runtime returns it):
// returns at once after an interruption, and waits until a non-blocking fd
// is ready, retrying an interrupted wait. 0 to make the call again, or the
// error number, the call's or the wait's, that ends the attempt.
int wait_to_retry(int fd, long error, rt::ready what) {
  if (error == -EAGAIN || error == -EWOULDBLOCK) {
    do {
      error = rt::wait(fd, what);
    } while (error == -EINTR);
    return error < 0 ? static_cast<int>(-error) : 0;
  }
  return error == -EINTR ? 0 : static_cast<int>(-error);
}

// Standard input as bytes with one byte of look-ahead. It reads file
// descriptor 0 into a buffer, or serves a fixed run of bytes (for tests).
class input {
public:
  input(int fd, std::span<char> buffer)
      : fd_(fd), to_probe_(static_cast<long>(buffer.size())), buffer_(buffer) {}
  explicit input(std::string_view bytes) : pos_(bytes.data()), end_(pos_ + bytes.size()) {}

  // The next byte, 0 to 255, or -1 at the end of the input.
  int peek() {
    if (pos_ == end_ && !refill()) {
      return -1;
    }
    return static_cast<unsigned char>(*pos_);
  }

  // Consumes the byte that peek returned.
  void take() { ++pos_; }

  // Consumes the bytes of Class and returns the first byte after them, as peek does.
  template <class Class> int skip() {
    for (;;) {
      pos_ = wide_ ? scan_wide<Class>(pos_, end_) : scan<Class>(pos_, end_);
      if (pos_ != end_) {
        return static_cast<unsigned char>(*pos_);
      }
      if (!refill()) {
        return -1;
      }
    }
  }

  // The errno of a read that failed, or 0. After a failure nothing more is read.
  [[nodiscard]] int error() const { return error_; }

  // What was read ahead but not consumed.
  [[nodiscard]] std::string_view rest() const {
    return {pos_, static_cast<std::size_t>(end_ - pos_)};
  }

  // Whether the scans use the wide vectors, for the tests to see that a long
  // input on a CPU with AVX2 gets them.
  [[nodiscard]] bool wide() const { return wide_; }

  // Leaves the unconsumed bytes to the next reader of a seekable input, as the
  // C library's streams do at exit. Pipes and terminals cannot seek; for them
  // this does nothing.
  void give_back() const {
    if (fd_ >= 0 && pos_ != end_) {
      static_cast<void>(rt::seek_back(fd_, static_cast<std::size_t>(end_ - pos_)));
    }
  }

private:
  // One read(2) of whatever has arrived, so a pipe or terminal is never waited
  // on for more than the byte the reader needs next. A descriptor left
  // non-blocking by whoever shares it is waited on instead; any other error
  // ends the reading, and main reports it rather than compute from a cut input.
  bool refill() {
    if (fd_ < 0 || error_ != 0) {
      return false;
    }
    for (;;) {
      const long got = rt::read(fd_, buffer_.data(), buffer_.size());
      if (got > 0) {
        pos_ = buffer_.data();
        end_ = pos_ + got;
        // CPUID is slow in a virtual machine (the probe took 16 us in one), so
        // the CPU is asked only once the input has brought a buffer's worth,
        // in any number of reads: a pipe gives 64 KiB a read.
        if (to_probe_ > 0 && (to_probe_ -= got) <= 0) {
          wide_ = wide_scan_usable();
        }
        return true;
      }
      if (got == 0 || (error_ = wait_to_retry(fd_, got, rt::ready::to_read)) != 0) {
        return false;
      }
    }
  }

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  int fd_ = -1;
  int error_ = 0;
  long to_probe_ = 0; // the bytes to read before the CPU is asked, once, for wide vectors
  bool wide_ = false;
  std::span<char> buffer_;
};

// ---- read_value ------------------------------------------------------------

struct reader {
  input stream;
  bool end_reached = false;
  bool failed = false;
};

// How one read went. ended and not_read leave the destination untouched:
// ended when the input ended before the value's text began, not_read when an
// earlier read had failed. not_integer stores 0, out_of_range the bound on
// the value's side.
enum class read_status { ok, ended, not_read, not_integer, out_of_range };

read_status read_value(reader& in, std::int64_t& v) {
  if (in.end_reached || in.failed) {
    const read_status status = in.failed ? read_status::not_read : read_status::ended;
    in.failed = true;
    return status;
  }
  int ch = in.stream.skip<space>();
  if (ch < 0) {
    in.end_reached = in.failed = true;
    return read_status::ended;
  }
  const bool negative = ch == '-';
  if (negative || ch == '+') {
    in.stream.take();
    ch = in.stream.peek();
  }
  const bool leading_zero = ch == '0';
  if (leading_zero) {
    ch = in.stream.skip<zero>();
  }
  // Past leading zeros, 19 digits always fit in 64 unsigned bits and 20 never fit the range.
  std::uint64_t magnitude = 0;
  int significant = 0;
  // The value of the digit ch, or above 9 for any other byte and the end.
  const auto value_of = [](int byte) { return static_cast<unsigned>(byte) - '0'; };
  for (; significant < 19 && value_of(ch) <= 9; ++significant) {
    magnitude = magnitude * 10 + value_of(ch);
    in.stream.take();
    ch = in.stream.peek();
  }
  const bool too_long = digit::has(static_cast<unsigned char>(ch));
  if (too_long) {
    ch = in.stream.skip<digit>();
  }
  if (ch < 0) {
    in.end_reached = true;
  }

  if (!leading_zero && significant == 0) {
    v = 0;
    in.failed = true;
    return read_status::not_integer;
  }
  const std::uint64_t limit =
      std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
  if (too_long || magnitude > limit) {
    v = negative ? std::numeric_limits<std::int64_t>::min()
                 : std::numeric_limits<std::int64_t>::max();
    in.failed = true;
    return read_status::out_of_range;
  }
  v = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return read_status::ok;
}

// ---- decide ----------------------------------------------------------------

// Sums and products wrap modulo 2^64: done in unsigned arithmetic, where
// wrapping is defined, and converted back (modular since C++20).
std::int64_t add(std::int64_t x, std::int64_t y) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y));
}

std::int64_t sub(std::int64_t x, std::int64_t y) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) - static_cast<std::uint64_t>(y));
}

std::int64_t mul(std::int64_t x, std::int64_t y) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y));
}

// k must not be 0.
std::int64_t decide(std::int64_t n, std::int64_t m, std::int64_t k, std::int64_t a, std::int64_t b,
                    std::int64_t c) {
  // Dividing by -1 is negation; it also spares the divide instruction the one
  // quotient that traps, -2^63 / -1, whose wrapped value is -2^63.
  const std::int64_t z = k == -1 ? sub(0, n) : n / k;
  const std::int64_t r = sub(n, mul(k, z));

  if (const std::int64_t ma = mul(m, a); ma < b) {
    if (mul(k, ma) < c) {
      return mul(n, ma);
    }
  } else if (mul(k, b) < c) {
    return mul(n, b);
  }

  const std::int64_t rb = mul(r, b);
  const std::int64_t ran = mul(mul(r, a), n);
  if (rb >= c && ran >= c) {
    return mul(add(r, z), c);
  }
  return add(std::max(rb, ran), mul(z, c));
}

// ---- Writing the result ----------------------------------------------------

// Goes on after an interruption, a short write and a full non-blocking fd;
// 0, or the error number of the write that failed.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long put = rt::write(fd, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0) {
      return ENOSPC;
    } else if (const int error = wait_to_retry(fd, put, rt::ready::to_write); error != 0) {
      return error;
    }
  }
  return 0;
}

// One line on standard error. The parts are fixed texts, numbers and error
// descriptions, never input bytes.
void complain(std::initializer_list<std::string_view> parts) {
  std::array<char, 256> line{};
  std::size_t size = 0;
  const auto put = [&](std::string_view part) {
    part = {part.data(), std::min(part.size(), line.size() - 1 - size)};
    std::copy(part.begin(), part.end(), line.begin() + static_cast<std::ptrdiff_t>(size));
    size += part.size();
  };
  put("decide: ");
  for (const std::string_view part : parts) {
    put(part);
  }
  line[size++] = '\n';
  static_cast<void>(write_all(rt::standard_error, {line.data(), size}));
}

// "read error: " or "write error: ", and the system's words for error.
void complain_of(std::string_view what, int error) {
  std::array<char, 32> scratch{};
  complain({what, rt::describe(error, scratch)});
}

// The exit status: 0, or 2 when the result could not be written.
int write_result(std::int64_t d) {
  std::array<char, rt::decimal_size> text; // decimal writes the part that it returns
  if (const int error = write_all(rt::standard_output, rt::decimal(d, text)); error != 0) {
    complain_of("write error: ", error);
    return 2;
  }
  return 0;
}

// ---- main ------------------------------------------------------------------

constexpr std::string_view names = "nmkabc";

// Whether the read stored a value, if only 0 or a bound.
bool assigned(read_status status) {
  return status != read_status::ended && status != read_status::not_read;
}

// The read to report, the first that failed, when a value is left
// unassigned; or read.size() when all six are assigned, as they are when
// only the read of c failed and it still met a text.
std::size_t read_to_report(const std::array<read_status, 6>& read) {
  constexpr std::size_t read_of_c = 5;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] != read_status::ok) {
      return i == read_of_c && assigned(read[i]) ? read.size() : i;
    }
  }
  return read.size();
}

void report(std::size_t i, read_status status) {
  const std::string_view name{&names[i], 1};
  if (!assigned(status)) {
    const char count = static_cast<char>('0' + i);
    complain({"missing value for ", name, ": the input ended after ", {&count, 1}, " of 6 values"});
  } else if (status == read_status::not_integer) {
    complain({name, " is not an integer"});
  } else {
    complain({name, " is out of range: it must lie within "
                    "-9223372036854775808..9223372036854775807"});
  }
}

} // namespace

int main() {
  // Static rather than on the stack, where a probe of the frame would touch
  // every page: in .bss a page is mapped only when input first fills it.
  static std::array<char, std::size_t{1} << 19> buffer;
  reader in{input(rt::standard_input, buffer)};

  // Assigned only by the reads; a value left untouched is never used.
  std::int64_t n;
  std::int64_t m;
  std::int64_t k;
  std::int64_t a;
  std::int64_t b;
  std::int64_t c;
  // A braced list is evaluated from left to right: the reads run in order.
  const std::array<read_status, 6> read{read_value(in, n), read_value(in, m), read_value(in, k),
                                        read_value(in, a), read_value(in, b), read_value(in, c)};
  in.stream.give_back();

  if (const int error = in.stream.error(); error != 0) {
    complain_of("read error: ", error);
    return 2;
  }
  if (const std::size_t i = read_to_report(read); i < read.size()) {
    report(i, read[i]);
    return 1;
  }
  if (k == 0) {
    complain({"k is 0: n cannot be divided by it"});
    return 1;
  }
  return write_result(decide(n, m, k, a, b, c));
}
