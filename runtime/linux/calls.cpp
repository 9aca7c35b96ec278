// The linux runtime's system interface: each call of runtime/runtime.hpp is
// one system call.

#include <cstddef>

#include "runtime/linux/system.hpp"
#include "runtime/runtime.hpp"

using sys::call;
using sys::word;

namespace rt {

long read(int fd, char* bytes, std::size_t size) {
  return call(__NR_read, fd, word(bytes), static_cast<long>(size));
}

long write(int fd, const char* bytes, std::size_t size) {
  return call(__NR_write, fd, word(bytes), static_cast<long>(size));
}

long seek_back(int fd, std::size_t count) {
  constexpr long seek_cur = 1;
  return call(__NR_lseek, fd, -static_cast<long>(count), seek_cur);
}

// ppoll, which every architecture has (poll is older and not on all): with
// no time-out, it waits as long as it takes.
long wait(int fd, ready what) {
  struct poll_entry { // the kernel's struct pollfd
    int fd;
    short events;
    short revents;
  };
  constexpr short poll_in = 1;
  constexpr short poll_out = 4;
  poll_entry entry{fd, what == ready::to_read ? poll_in : poll_out, 0};
  return call(__NR_ppoll, word(&entry), 1, 0, 0);
}

} // namespace rt
