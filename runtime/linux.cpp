// The runtime for Linux on x86-64 and aarch64, without the C library: its
// own entry point, raw system calls, and the few functions that compiled
// code calls on its own. A run then costs little more than the kernel's exec.
//
// The program is linked with -nostdlib as a static PIE. Nothing in it may
// need a relocation (no tables of pointers) or a constructor: there is no
// dynamic loader to apply the one or start-up code to run the other, and the
// tests check the binary for both. With no relocation there is no GOT either,
// so the RELRO part holds .dynamic alone, which nothing reads at run time:
// the start-up spends no mprotect on it.

#include "runtime/runtime.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

#if defined(__x86_64__)

enum : long {
  sys_read = 0,
  sys_write = 1,
  sys_poll = 7,
  sys_lseek = 8,
  sys_rt_sigaction = 13,
  sys_rt_sigprocmask = 14,
  sys_getpid = 39,
  sys_kill = 62,
  sys_exit_group = 231,
};

long call(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
  register long r10 __asm__("r10") = d;
  long result = 0;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                   : "rcx", "r11", "memory");
  return result;
}

// The kernel enters with argc at the stack pointer; the ABI wants the stack
// aligned to 16 bytes before a call.
__asm__(R"(
  .text
  .global _start
  .type _start, @function
_start:
  xor %ebp, %ebp
  mov %rsp, %rdi
  and $-16, %rsp
  call decide_start
  hlt
)");

#elif defined(__aarch64__)

enum : long {
  sys_lseek = 62,
  sys_read = 63,
  sys_write = 64,
  sys_ppoll = 73, // aarch64 has no poll
  sys_exit_group = 94,
  sys_kill = 129,
  sys_rt_sigaction = 134,
  sys_rt_sigprocmask = 135,
  sys_getpid = 172,
};

long call(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
  register long x8 __asm__("x8") = number;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  register long x3 __asm__("x3") = d;
  __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
  return x0;
}

__asm__(R"(
  .text
  .global _start
  .type _start, %function
_start:
  mov x29, #0
  mov x30, #0
  mov x0, sp
  bl decide_start
  brk #0
)");

#else
#error "the linux runtime is for x86-64 and aarch64; configure with -DDECIDE_RUNTIME=libc"
#endif

template <class T> long word(T* pointer) { return reinterpret_cast<long>(pointer); }

[[noreturn]] void exit_group(int status) {
  for (;;) {
    call(sys_exit_group, status);
  }
}

// The kernel's struct pollfd and struct sigaction.
struct poll_entry {
  int fd;
  short events;
  short revents;
};
constexpr short poll_in = 1;
constexpr short poll_out = 4;

struct signal_action {
  std::uintptr_t handler; // 0 is SIG_DFL
  unsigned long flags;
  std::uintptr_t restorer;
  std::uint64_t mask;
};
constexpr int sigabrt = 6;
constexpr long sig_unblock = 1;
constexpr long sigset_size = 8;

// A failed stack check: as abort(3) does, the process ends by SIGABRT even
// if the parent left it ignored or blocked.
[[noreturn]] void abort_run() {
  const signal_action by_default{};
  call(sys_rt_sigaction, sigabrt, word(&by_default), 0, sigset_size);
  const std::uint64_t abrt = std::uint64_t{1} << (sigabrt - 1);
  call(sys_rt_sigprocmask, sig_unblock, word(&abrt), 0, sigset_size);
  call(sys_kill, call(sys_getpid), sigabrt);
  exit_group(127);
}

// glibc's words for the errors that read, write, lseek and poll can give.
struct text {
  int error;
  char words[48]; // NOLINT(modernize-avoid-c-arrays): a string literal initialises it
};

// NOLINTNEXTLINE(modernize-avoid-c-arrays): its size is its list's
constexpr text texts[] = {
    {EPERM, "Operation not permitted"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {ENXIO, "No such device or address"},
    {EBADF, "Bad file descriptor"},
    {EAGAIN, "Resource temporarily unavailable"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EFAULT, "Bad address"},
    {EBUSY, "Device or resource busy"},
    {ENODEV, "No such device"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {ETXTBSY, "Text file busy"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Illegal seek"},
    {EROFS, "Read-only file system"},
    {EPIPE, "Broken pipe"},
    {ENOLCK, "No locks available"},
    {ENOSYS, "Function not implemented"},
    {ENOLINK, "Link has been severed"},
    {ECOMM, "Communication error on send"},
    {EPROTO, "Protocol error"},
    {EOVERFLOW, "Value too large for defined data type"},
    {EBADFD, "File descriptor in bad state"},
    {EDESTADDRREQ, "Destination address required"},
    {EMSGSIZE, "Message too long"},
    {EOPNOTSUPP, "Operation not supported"},
    {ENETDOWN, "Network is down"},
    {ENETUNREACH, "Network is unreachable"},
    {ENETRESET, "Network dropped connection on reset"},
    {ECONNABORTED, "Software caused connection abort"},
    {ECONNRESET, "Connection reset by peer"},
    {ENOBUFS, "No buffer space available"},
    {ENOTCONN, "Transport endpoint is not connected"},
    {ESHUTDOWN, "Cannot send after transport endpoint shutdown"},
    {ETIMEDOUT, "Connection timed out"},
    {ECONNREFUSED, "Connection refused"},
    {EHOSTDOWN, "Host is down"},
    {EHOSTUNREACH, "No route to host"},
    {ESTALE, "Stale file handle"},
    {EREMOTEIO, "Remote I/O error"},
    {EDQUOT, "Disk quota exceeded"},
    {ENOMEDIUM, "No medium found"},
};

} // namespace

// The program's main, under the name that the C++ rules reserve for it.
extern "C" int program_main() __asm__("main");

// The stack protector's canary (-mstack-protector-guard=global on x86-64,
// where the C library would keep it in thread-local storage instead). The
// runtime is linked first, so it lies in the page where the input buffer
// begins: the first read then faults in no page of its own.
extern "C" {
std::uintptr_t __stack_chk_guard;
}

extern "C" [[noreturn]] void decide_start(const long* stack);
extern "C" [[noreturn]] void __stack_chk_fail();

// Called by _start with the stack as the kernel left it: argc, the
// arguments, a null, the environment, a null, and the auxiliary vector.
// It sets the canary, so it must not check one itself.
extern "C" [[noreturn]] __attribute__((used, visibility("hidden"), no_stack_protector)) void
decide_start(const long* stack) {
  constexpr long at_random = 25;
  const long* p = stack + 1 + stack[0] + 1;
  while (*p != 0) {
    ++p;
  }
  for (++p; p[0] != 0; p += 2) {
    if (p[0] == at_random) {
      std::uintptr_t canary = 0;
      std::memcpy(&canary, reinterpret_cast<const void*>(p[1]), // NOLINT(performance-no-int-to-ptr)
                  sizeof canary);
      // A zero low byte stops a string copy from reading or writing past it.
      __stack_chk_guard = canary & ~std::uintptr_t{0xFF};
      break;
    }
  }
  exit_group(program_main());
}

extern "C" [[noreturn]] void __stack_chk_fail() {
  constexpr std::string_view line = "decide: stack smashing detected\n";
  call(sys_write, rt::standard_error, word(line.data()), static_cast<long>(line.size()));
  abort_run();
}

// What the compiler calls for copies and fills. The empty asm in each loop
// keeps it from turning the loop back into a call to the function itself.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  for (std::size_t i = 0; i < size; ++i) {
    d[i] = s[i];
    __asm__ volatile("");
  }
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    return memcpy(to, from, size);
  }
  for (std::size_t i = size; i-- > 0;) {
    d[i] = s[i];
    __asm__ volatile("");
  }
  return to;
}

void* memset(void* to, int byte, std::size_t size) noexcept {
  auto* d = static_cast<unsigned char*>(to);
  for (std::size_t i = 0; i < size; ++i) {
    d[i] = static_cast<unsigned char>(byte);
    __asm__ volatile("");
  }
  return to;
}

int memcmp(const void* left, const void* right, std::size_t size) noexcept {
  const auto* l = static_cast<const unsigned char*>(left);
  const auto* r = static_cast<const unsigned char*>(right);
  for (std::size_t i = 0; i < size; ++i) {
    if (l[i] != r[i]) {
      return l[i] < r[i] ? -1 : 1;
    }
  }
  return 0;
}

std::size_t strlen(const char* text) noexcept {
  std::size_t size = 0;
  while (text[size] != '\0') {
    ++size;
    __asm__ volatile("");
  }
  return size;
}

} // extern "C"

namespace rt {

long read(int fd, char* bytes, std::size_t size) {
  return call(sys_read, fd, word(bytes), static_cast<long>(size));
}

long write(int fd, const char* bytes, std::size_t size) {
  return call(sys_write, fd, word(bytes), static_cast<long>(size));
}

long seek_back(int fd, std::size_t count) {
  constexpr long seek_cur = 1;
  return call(sys_lseek, fd, -static_cast<long>(count), seek_cur);
}

long wait(int fd, ready what) {
  poll_entry entry{fd, what == ready::to_read ? poll_in : poll_out, 0};
#if defined(__x86_64__)
  return call(sys_poll, word(&entry), 1, -1);
#else
  return call(sys_ppoll, word(&entry), 1, 0, 0);
#endif
}

std::string_view describe(int error, std::span<char, 32> scratch) {
  for (const text& t : texts) {
    if (t.error == error) {
      return t.words;
    }
  }
  // "Unknown error N", as glibc words a number it does not know.
  constexpr std::string_view unknown = "Unknown error ";
  char* end = scratch.data() + scratch.size();
  char* p = end;
  auto magnitude = error < 0 ? 0U - static_cast<unsigned>(error) : static_cast<unsigned>(error);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (error < 0) {
    *--p = '-';
  }
  p -= unknown.size();
  std::memcpy(p, unknown.data(), unknown.size());
  return {p, static_cast<std::size_t>(end - p)};
}

} // namespace rt
