// The runtime through the C library: POSIX calls, and the C library's own
// start-up, which calls main.

#include "runtime/runtime.hpp"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

namespace rt {

namespace {

long result(long value) { return value < 0 ? -errno : value; }

} // namespace

long read(int fd, char* bytes, std::size_t size) { return result(::read(fd, bytes, size)); }

long write(int fd, const char* bytes, std::size_t size) { return result(::write(fd, bytes, size)); }

long seek_back(int fd, std::size_t count) {
  return result(::lseek(fd, -static_cast<off_t>(count), SEEK_CUR));
}

long wait(int fd, ready what) {
  pollfd p{fd, static_cast<short>(what == ready::to_read ? POLLIN : POLLOUT), 0};
  return result(::poll(&p, 1, -1));
}

std::string_view describe(int error, std::span<char, 32> /*scratch*/) {
  return std::strerror(error);
}

} // namespace rt
