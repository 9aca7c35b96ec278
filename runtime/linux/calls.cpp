// The linux runtime's system interface: each call of runtime/runtime.hpp is
// one system call.

#include <linux/fs.h>
#include <linux/poll.h>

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
  return call(__NR_lseek, fd, -static_cast<long>(count), SEEK_CUR);
}

// ppoll, which every architecture has (poll is older and not on all): with
// no time-out, it waits as long as it takes, and with no signal mask.
long wait(int fd, ready what) {
  pollfd entry{fd, what == ready::to_read ? short{POLLIN} : short{POLLOUT}, 0};
  return call(__NR_ppoll, word(&entry), 1, 0, 0, sizeof(sys::sigset_t));
}

} // namespace rt
