// What decide needs of the system, and nothing more. Two runtimes implement
// it: libc.cpp through the C library, on every platform, and runtime/linux/
// with raw system calls and its own start-up, on 64-bit Linux (x86-64,
// aarch64, riscv64).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rt {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Each call is one system call: it returns what the call returns on success
// and the negated error number on failure, which the caller handles (the
// error numbers are those of <cerrno>).

// Reads at most size bytes: their count, or 0 at the end of the input.
long read(int fd, char* bytes, std::size_t size);

// Writes at most size bytes: their count.
long write(int fd, const char* bytes, std::size_t size);

// Moves the offset of a seekable fd back by count bytes.
long seek_back(int fd, std::size_t count);

// Waits, with no time limit, until fd is ready for reading or for writing.
enum class ready { to_read, to_write };
long wait(int fd, ready what);

// The system's description of an error number, as strerror gives it. It may
// be put together in scratch.
std::string_view describe(int error, std::span<char, 32> scratch);

} // namespace rt
