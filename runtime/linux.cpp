// The runtime for Linux on x86-64 and aarch64, without the C library: its
// own entry point, raw system calls, and the few functions that compiled
// code calls on its own. A run then costs little more than the kernel's exec.
//
// The program is linked with -nostdlib as a static PIE, with no constructor
// (there is no start-up code to run one; the tests check the binary). There
// is no dynamic loader either, so the start-up applies the program's
// relocations itself where there are any: on aarch64 the canary's GOT entry.
// On x86-64 the linker turns every GOT load into a direct one, so there are
// none (the tests check decide's binary) and the start-up does not read the
// dynamic section at all; -DDECIDE_RELOCATE asks for the step there too.

#include "runtime/runtime.hpp"

#if defined(__aarch64__) && !defined(DECIDE_RELOCATE)
#define DECIDE_RELOCATE 1
#endif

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
  sys_mprotect = 10,
  sys_rt_sigaction = 13,
  sys_rt_sigprocmask = 14,
  sys_getpid = 39,
  sys_kill = 62,
  sys_exit_group = 231,
};
enum : std::uint32_t { r_relative = 8 }; // R_X86_64_RELATIVE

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
  sys_mprotect = 226,
};
enum : std::uint32_t { r_relative = 1027 }; // R_AARCH64_RELATIVE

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

#ifdef DECIDE_RELOCATE

namespace elf {

struct file_header {
  unsigned char ident[16]; // NOLINT(modernize-avoid-c-arrays): the ELF layout
  std::uint16_t type, machine;
  std::uint32_t version;
  std::uint64_t entry, phoff, shoff;
  std::uint32_t flags;
  std::uint16_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};

struct program_header {
  std::uint32_t type, flags;
  std::uint64_t offset, vaddr, paddr, filesz, memsz, align;
};

struct dynamic {
  std::int64_t tag;
  std::uint64_t value;
};

struct relocation {
  std::uint64_t offset, info;
  std::int64_t addend;
};

} // namespace elf

// Both defined by the linker: the ELF header, where the program was loaded,
// and the dynamic section. Hidden, so they are reached without the GOT.
extern "C" __attribute__((visibility("hidden"))) const elf::file_header __ehdr_start;
extern "C" __attribute__((visibility("hidden"))) const elf::dynamic _DYNAMIC[]; // NOLINT

namespace {

// What a dynamic loader would do for a static PIE: add the load address to
// each R_*_RELATIVE place, the only kind a static PIE has, then make the
// RELRO part read-only. Nothing here may itself need a relocation.
[[gnu::always_inline]] inline void relocate(const long* auxv) {
  constexpr long at_pagesz = 6;
  constexpr std::int64_t dt_rela = 7;
  constexpr std::int64_t dt_relasz = 8;
  constexpr std::uint32_t pt_gnu_relro = 0x6474E552;
  constexpr long prot_read = 1;
  const auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  std::uintptr_t table = 0;
  std::uintptr_t size = 0;
  for (const elf::dynamic* d = _DYNAMIC; d->tag != 0; ++d) {
    if (d->tag == dt_rela) {
      table = base + d->value;
    } else if (d->tag == dt_relasz) {
      size = d->value;
    }
  }
  if (size == 0) {
    return; // nothing was relocated, so there is nothing to protect
  }
  std::uintptr_t page_size = 4096;
  for (const long* p = auxv; p[0] != 0; p += 2) {
    if (p[0] == at_pagesz) {
      page_size = static_cast<std::uintptr_t>(p[1]);
      break;
    }
  }
  const auto* r =
      reinterpret_cast<const elf::relocation*>(table); // NOLINT(performance-no-int-to-ptr)
  for (const auto* end = r + size / sizeof *r; r != end; ++r) {
    if ((r->info & 0xFFFFFFFFU) != r_relative) {
      abort_run();
    }
    *reinterpret_cast<std::uintptr_t*>(base + r->offset) = // NOLINT(performance-no-int-to-ptr)
        base + static_cast<std::uintptr_t>(r->addend);
  }
  const auto* headers =
      reinterpret_cast<const elf::program_header*>( // NOLINT(performance-no-int-to-ptr)
          base + __ehdr_start.phoff);
  for (std::size_t i = 0; i < __ehdr_start.phnum; ++i) {
    if (headers[i].type == pt_gnu_relro) {
      const std::uintptr_t start = (base + headers[i].vaddr) & ~(page_size - 1);
      const std::uintptr_t end = (base + headers[i].vaddr + headers[i].memsz) & ~(page_size - 1);
      if (end > start) {
        call(sys_mprotect, static_cast<long>(start), static_cast<long>(end - start), prot_read);
      }
    }
  }
}

} // namespace

#endif

// Called by _start with the stack as the kernel left it: argc, the
// arguments, a null, the environment, a null, and the auxiliary vector.
// It sets the canary, so it must not check one itself.
extern "C" [[noreturn]] __attribute__((used, visibility("hidden"), no_stack_protector)) void
decide_start(const long* stack) {
  constexpr long at_random = 25;
  const long* environment = stack + 1 + stack[0] + 1;
  while (*environment != 0) {
    ++environment;
  }
  const long* const auxv = environment + 1;
#ifdef DECIDE_RELOCATE
  relocate(auxv); // first: on aarch64 the canary is reached through the GOT
#endif
  for (const long* p = auxv; p[0] != 0; p += 2) {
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
