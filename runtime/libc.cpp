// The runtime through the C library: POSIX calls, or the C runtime's own on
// Windows, and the C library's start-up, which calls main.

// The C library's checked calls, unless the build chose a level itself.
#if defined(__OPTIMIZE__) && !defined(_FORTIFY_SOURCE)
#define _FORTIFY_SOURCE 2 // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif

#include "runtime/runtime.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace rt {

namespace {

long result(long value) { return value < 0 ? -errno : value; }

#ifdef _WIN32
// The C runtime counts in unsigned int; a shorter read or write is no error.
unsigned int clamp(std::size_t size) {
  return size > 0x40000000U ? 0x40000000U : static_cast<unsigned>(size);
}
#endif

} // namespace

#ifdef _WIN32

long read(int fd, char* bytes, std::size_t size) { return result(::_read(fd, bytes, clamp(size))); }

long write(int fd, const char* bytes, std::size_t size) {
  return result(::_write(fd, bytes, clamp(size)));
}

// Standard input is in text mode, where the C runtime drops the CR of each
// CR LF: the count of bytes read is not the count of bytes in the file, so
// seeking back by it would leave the next reader at a wrong offset. Nothing
// is handed back.
long seek_back(int /*fd*/, std::size_t /*count*/) { return -ESPIPE; }

// The C runtime's descriptors do not report EAGAIN, so nothing waits here.
long wait(int /*fd*/, ready /*what*/) { return -ENOSYS; }

#else

long read(int fd, char* bytes, std::size_t size) { return result(::read(fd, bytes, size)); }

long write(int fd, const char* bytes, std::size_t size) { return result(::write(fd, bytes, size)); }

long seek_back(int fd, std::size_t count) {
  return result(::lseek(fd, -static_cast<off_t>(count), SEEK_CUR));
}

long wait(int fd, ready what) {
  pollfd p{fd, static_cast<short>(what == ready::to_read ? POLLIN : POLLOUT), 0};
  return result(::poll(&p, 1, -1));
}

#endif

std::string_view describe(int error, std::span<char, 32> /*scratch*/) {
  return std::strerror(error);
}

} // namespace rt
