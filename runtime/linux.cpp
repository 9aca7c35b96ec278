// The runtime for Linux on x86-64 and aarch64, without the C library: its
// own entry point, raw system calls, and the few functions that compiled
// code calls on its own. A run then costs little more than the kernel's exec.
//
// The program is linked with -nostdlib as a static PIE, with no constructor
// (there is no start-up code to run one; the tests check the binary). There
// is no dynamic loader either, so the start-up does the loader's part: it
// applies the relative relocations, packed (DT_RELR) or not (DT_RELA), and
// makes the RELRO range read-only.
//
// CMakeLists.txt compiles this file without LTO: the compiler emits the calls
// to memcpy, memset and __stack_chk_fail, and the reads of __stack_chk_guard,
// only as it generates code, after LTO has settled which symbols are used. To
// LTO nothing uses them, so it would drop or rename them.

#include "runtime/runtime.hpp"

#include <array>
#include <cerrno>
#include <climits>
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
enum : std::uint32_t { r_relative = 8 };         // R_X86_64_RELATIVE
constexpr std::uintptr_t fixed_page_size = 4096; // the only base page size of x86-64

long call(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
  register long r10 __asm__("r10") = d;
  long result = 0;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                   : "rcx", "r11", "memory");
  return result;
}

// Where the objects are marked for indirect branch tracking, every entry
// point has its landing pad, so that the mark is true of the hand-written one.
#if defined(__CET__) && (__CET__ & 1) != 0
#define DECIDE_LANDING_PAD "endbr64"
#else
#define DECIDE_LANDING_PAD ""
#endif

// The kernel enters with argc at the stack pointer; the ABI wants the stack
// aligned to 16 bytes before a call.
__asm__(R"(
  .text
  .global _start
  .type _start, @function
_start:
  )" DECIDE_LANDING_PAD R"(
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
enum : std::uint32_t { r_relative = 1027 };   // R_AARCH64_RELATIVE
constexpr std::uintptr_t fixed_page_size = 0; // 4, 16 or 64 KiB: the kernel's AT_PAGESZ says

long call(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
  register long x8 __asm__("x8") = number;
  register long x0 __asm__("x0") = a;
  register long x1 __asm__("x1") = b;
  register long x2 __asm__("x2") = c;
  register long x3 __asm__("x3") = d;
  __asm__ volatile("svc 0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
  return x0;
}

// As on x86-64: "hint 34" is BTI C, which assemblers without BTI also take.
#if defined(__ARM_FEATURE_BTI_DEFAULT)
#define DECIDE_LANDING_PAD "hint 34"
#else
#define DECIDE_LANDING_PAD ""
#endif

__asm__(R"(
  .text
  .global _start
  .type _start, %function
_start:
  )" DECIDE_LANDING_PAD R"(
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

// An address that the ELF data or the kernel gives as a number.
template <class T> T* at(std::uintptr_t address) {
  return reinterpret_cast<T*>(address); // NOLINT(performance-no-int-to-ptr)
}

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

// As abort(3) does, the process ends by SIGABRT even if the parent left it
// ignored or blocked. The start-up calls this before relocating, so it has
// no canary, whose address may sit in a GOT entry not yet relocated.
[[noreturn]] __attribute__((no_stack_protector)) void abort_run() {
  const signal_action by_default{};
  call(sys_rt_sigaction, sigabrt, word(&by_default), 0, sigset_size);
  const std::uint64_t abrt = std::uint64_t{1} << (sigabrt - 1);
  call(sys_rt_sigprocmask, sig_unblock, word(&abrt), 0, sigset_size);
  call(sys_kill, call(sys_getpid), sigabrt);
  exit_group(127);
}

void write_error(std::string_view text) {
  call(sys_write, rt::standard_error, word(text.data()), static_cast<long>(text.size()));
}

// The decimal digits of value, ending at end: where they begin.
char* decimal(unsigned long value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// glibc's words for the error numbers 0 to 133, those of Linux on x86-64,
// aarch64 and the other architectures with the generic numbers: one string,
// a NUL after each text, so that it needs no relocation. An empty text is a
// number that Linux leaves unused.
// clang-format off
// NOLINTNEXTLINE(modernize-avoid-c-arrays): a string literal initialises it
constexpr char error_words[] =
    "Success\0"                                            // 0: no error
    "Operation not permitted\0"                            // 1 EPERM
    "No such file or directory\0"                          // 2 ENOENT
    "No such process\0"                                    // 3 ESRCH
    "Interrupted system call\0"                            // 4 EINTR
    "Input/output error\0"                                 // 5 EIO
    "No such device or address\0"                          // 6 ENXIO
    "Argument list too long\0"                             // 7 E2BIG
    "Exec format error\0"                                  // 8 ENOEXEC
    "Bad file descriptor\0"                                // 9 EBADF
    "No child processes\0"                                 // 10 ECHILD
    "Resource temporarily unavailable\0"                   // 11 EAGAIN
    "Cannot allocate memory\0"                             // 12 ENOMEM
    "Permission denied\0"                                  // 13 EACCES
    "Bad address\0"                                        // 14 EFAULT
    "Block device required\0"                              // 15 ENOTBLK
    "Device or resource busy\0"                            // 16 EBUSY
    "File exists\0"                                        // 17 EEXIST
    "Invalid cross-device link\0"                          // 18 EXDEV
    "No such device\0"                                     // 19 ENODEV
    "Not a directory\0"                                    // 20 ENOTDIR
    "Is a directory\0"                                     // 21 EISDIR
    "Invalid argument\0"                                   // 22 EINVAL
    "Too many open files in system\0"                      // 23 ENFILE
    "Too many open files\0"                                // 24 EMFILE
    "Inappropriate ioctl for device\0"                     // 25 ENOTTY
    "Text file busy\0"                                     // 26 ETXTBSY
    "File too large\0"                                     // 27 EFBIG
    "No space left on device\0"                            // 28 ENOSPC
    "Illegal seek\0"                                       // 29 ESPIPE
    "Read-only file system\0"                              // 30 EROFS
    "Too many links\0"                                     // 31 EMLINK
    "Broken pipe\0"                                        // 32 EPIPE
    "Numerical argument out of domain\0"                   // 33 EDOM
    "Numerical result out of range\0"                      // 34 ERANGE
    "Resource deadlock avoided\0"                          // 35 EDEADLK
    "File name too long\0"                                 // 36 ENAMETOOLONG
    "No locks available\0"                                 // 37 ENOLCK
    "Function not implemented\0"                           // 38 ENOSYS
    "Directory not empty\0"                                // 39 ENOTEMPTY
    "Too many levels of symbolic links\0"                  // 40 ELOOP
    "\0"                                                   // 41: none
    "No message of desired type\0"                         // 42 ENOMSG
    "Identifier removed\0"                                 // 43 EIDRM
    "Channel number out of range\0"                        // 44 ECHRNG
    "Level 2 not synchronized\0"                           // 45 EL2NSYNC
    "Level 3 halted\0"                                     // 46 EL3HLT
    "Level 3 reset\0"                                      // 47 EL3RST
    "Link number out of range\0"                           // 48 ELNRNG
    "Protocol driver not attached\0"                       // 49 EUNATCH
    "No CSI structure available\0"                         // 50 ENOCSI
    "Level 2 halted\0"                                     // 51 EL2HLT
    "Invalid exchange\0"                                   // 52 EBADE
    "Invalid request descriptor\0"                         // 53 EBADR
    "Exchange full\0"                                      // 54 EXFULL
    "No anode\0"                                           // 55 ENOANO
    "Invalid request code\0"                               // 56 EBADRQC
    "Invalid slot\0"                                       // 57 EBADSLT
    "\0"                                                   // 58: none
    "Bad font file format\0"                               // 59 EBFONT
    "Device not a stream\0"                                // 60 ENOSTR
    "No data available\0"                                  // 61 ENODATA
    "Timer expired\0"                                      // 62 ETIME
    "Out of streams resources\0"                           // 63 ENOSR
    "Machine is not on the network\0"                      // 64 ENONET
    "Package not installed\0"                              // 65 ENOPKG
    "Object is remote\0"                                   // 66 EREMOTE
    "Link has been severed\0"                              // 67 ENOLINK
    "Advertise error\0"                                    // 68 EADV
    "Srmount error\0"                                      // 69 ESRMNT
    "Communication error on send\0"                        // 70 ECOMM
    "Protocol error\0"                                     // 71 EPROTO
    "Multihop attempted\0"                                 // 72 EMULTIHOP
    "RFS specific error\0"                                 // 73 EDOTDOT
    "Bad message\0"                                        // 74 EBADMSG
    "Value too large for defined data type\0"              // 75 EOVERFLOW
    "Name not unique on network\0"                         // 76 ENOTUNIQ
    "File descriptor in bad state\0"                       // 77 EBADFD
    "Remote address changed\0"                             // 78 EREMCHG
    "Can not access a needed shared library\0"             // 79 ELIBACC
    "Accessing a corrupted shared library\0"               // 80 ELIBBAD
    ".lib section in a.out corrupted\0"                    // 81 ELIBSCN
    "Attempting to link in too many shared libraries\0"    // 82 ELIBMAX
    "Cannot exec a shared library directly\0"              // 83 ELIBEXEC
    "Invalid or incomplete multibyte or wide character\0"  // 84 EILSEQ
    "Interrupted system call should be restarted\0"        // 85 ERESTART
    "Streams pipe error\0"                                 // 86 ESTRPIPE
    "Too many users\0"                                     // 87 EUSERS
    "Socket operation on non-socket\0"                     // 88 ENOTSOCK
    "Destination address required\0"                       // 89 EDESTADDRREQ
    "Message too long\0"                                   // 90 EMSGSIZE
    "Protocol wrong type for socket\0"                     // 91 EPROTOTYPE
    "Protocol not available\0"                             // 92 ENOPROTOOPT
    "Protocol not supported\0"                             // 93 EPROTONOSUPPORT
    "Socket type not supported\0"                          // 94 ESOCKTNOSUPPORT
    "Operation not supported\0"                            // 95 EOPNOTSUPP
    "Protocol family not supported\0"                      // 96 EPFNOSUPPORT
    "Address family not supported by protocol\0"           // 97 EAFNOSUPPORT
    "Address already in use\0"                             // 98 EADDRINUSE
    "Cannot assign requested address\0"                    // 99 EADDRNOTAVAIL
    "Network is down\0"                                    // 100 ENETDOWN
    "Network is unreachable\0"                             // 101 ENETUNREACH
    "Network dropped connection on reset\0"                // 102 ENETRESET
    "Software caused connection abort\0"                   // 103 ECONNABORTED
    "Connection reset by peer\0"                           // 104 ECONNRESET
    "No buffer space available\0"                          // 105 ENOBUFS
    "Transport endpoint is already connected\0"            // 106 EISCONN
    "Transport endpoint is not connected\0"                // 107 ENOTCONN
    "Cannot send after transport endpoint shutdown\0"      // 108 ESHUTDOWN
    "Too many references: cannot splice\0"                 // 109 ETOOMANYREFS
    "Connection timed out\0"                               // 110 ETIMEDOUT
    "Connection refused\0"                                 // 111 ECONNREFUSED
    "Host is down\0"                                       // 112 EHOSTDOWN
    "No route to host\0"                                   // 113 EHOSTUNREACH
    "Operation already in progress\0"                      // 114 EALREADY
    "Operation now in progress\0"                          // 115 EINPROGRESS
    "Stale file handle\0"                                  // 116 ESTALE
    "Structure needs cleaning\0"                           // 117 EUCLEAN
    "Not a XENIX named type file\0"                        // 118 ENOTNAM
    "No XENIX semaphores available\0"                      // 119 ENAVAIL
    "Is a named type file\0"                               // 120 EISNAM
    "Remote I/O error\0"                                   // 121 EREMOTEIO
    "Disk quota exceeded\0"                                // 122 EDQUOT
    "No medium found\0"                                    // 123 ENOMEDIUM
    "Wrong medium type\0"                                  // 124 EMEDIUMTYPE
    "Operation canceled\0"                                 // 125 ECANCELED
    "Required key not available\0"                         // 126 ENOKEY
    "Key has expired\0"                                    // 127 EKEYEXPIRED
    "Key has been revoked\0"                               // 128 EKEYREVOKED
    "Key was rejected by service\0"                        // 129 EKEYREJECTED
    "Owner died\0"                                         // 130 EOWNERDEAD
    "State not recoverable\0"                              // 131 ENOTRECOVERABLE
    "Operation not possible due to RF-kill\0"              // 132 ERFKILL
    "Memory page has hardware error\0";                    // 133 EHWPOISON
// clang-format on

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

// What a dynamic loader does for a static PIE: add the load address to each
// place that a relative relocation names, the only kind a static PIE has;
// any other kind ends the run, as do PLT relocations (an IFUNC's, say), which
// need a symbol or a call. Nothing here may itself need a relocation.
[[gnu::always_inline]] inline void relocate(std::uintptr_t base) {
  constexpr std::int64_t dt_pltrelsz = 2;
  constexpr std::int64_t dt_rela = 7;
  constexpr std::int64_t dt_relasz = 8;
  constexpr std::int64_t dt_relrsz = 35;
  constexpr std::int64_t dt_relr = 36;
  std::uintptr_t rela = 0;
  std::uintptr_t rela_size = 0;
  std::uintptr_t relr = 0;
  std::uintptr_t relr_size = 0;
  // One test rules out most tags: those of the other entries.
  constexpr std::uint64_t wanted = std::uint64_t{1} << dt_pltrelsz | std::uint64_t{1} << dt_rela |
                                   std::uint64_t{1} << dt_relasz | std::uint64_t{1} << dt_relr |
                                   std::uint64_t{1} << dt_relrsz;
  for (const elf::dynamic* d = _DYNAMIC; d->tag != 0; ++d) {
    const auto tag = static_cast<std::uint64_t>(d->tag);
    if (tag >= 64 || (wanted >> tag & 1U) == 0) {
      continue;
    }
    if (d->tag == dt_rela) {
      rela = base + d->value;
    } else if (d->tag == dt_relasz) {
      rela_size = d->value;
    } else if (d->tag == dt_relr) {
      relr = base + d->value;
    } else if (d->tag == dt_relrsz) {
      relr_size = d->value;
    } else if (d->value != 0) {
      abort_run();
    }
  }
  const auto* const rela_end = at<const elf::relocation>(rela + rela_size);
  for (const auto* r = at<const elf::relocation>(rela); r != rela_end; ++r) {
    if ((r->info & 0xFFFFFFFFU) != r_relative) {
      abort_run();
    }
    *at<std::uintptr_t>(base + r->offset) = base + static_cast<std::uintptr_t>(r->addend);
  }
  // Packed: an even entry is the address of a word to relocate, and each odd
  // one a bitmap, from bit 1 up, of the words that follow the last one named.
  constexpr std::size_t bitmap_words = sizeof(std::uintptr_t) * CHAR_BIT - 1;
  std::uintptr_t* next = nullptr;
  const auto* const relr_end = at<const std::uintptr_t>(relr + relr_size);
  for (const auto* e = at<const std::uintptr_t>(relr); e != relr_end; ++e) {
    if ((*e & 1U) == 0) {
      next = at<std::uintptr_t>(base + *e);
      *next++ += base;
    } else {
      std::uintptr_t* place = next;
      for (std::uintptr_t bits = *e >> 1U; bits != 0; bits >>= 1U, ++place) {
        if ((bits & 1U) != 0) {
          *place += base;
        }
      }
      next += bitmap_words;
    }
  }
}

// Makes the RELRO range read-only, as a loader does once it has relocated:
// the pages wholly inside it, since the linker ends it on a page boundary.
[[gnu::always_inline]] inline void protect_relro(std::uintptr_t base, std::uintptr_t page_size) {
  constexpr std::uint32_t pt_gnu_relro = 0x6474E552;
  constexpr long prot_read = 1;
  const auto* const headers = at<const elf::program_header>(base + __ehdr_start.phoff);
  // There is one at most, and linkers put it near the end.
  for (std::size_t i = __ehdr_start.phnum; i-- > 0;) {
    if (headers[i].type == pt_gnu_relro) {
      const std::uintptr_t start = (base + headers[i].vaddr) & ~(page_size - 1);
      const std::uintptr_t end = (base + headers[i].vaddr + headers[i].memsz) & ~(page_size - 1);
      if (end > start) {
        call(sys_mprotect, static_cast<long>(start), static_cast<long>(end - start), prot_read);
      }
      return;
    }
  }
}

} // namespace

// Called by _start with the stack as the kernel left it: argc, the
// arguments, a null, the environment, a null, and the auxiliary vector.
// It sets the canary, so it must not check one itself.
extern "C" [[noreturn]] __attribute__((used, visibility("hidden"), no_stack_protector)) void
decide_start(const long* stack) {
  constexpr long at_pagesz = 6;
  constexpr long at_random = 25;
  const long* p = stack + 1 + stack[0] + 1;
  while (*p != 0) {
    ++p; // the environment
  }
  // The auxiliary vector, pairs of type and value. Linux gives AT_RANDOM
  // always (the C library needs it too), and AT_PAGESZ before it, so the
  // walk ends there.
  std::uintptr_t page_size = fixed_page_size;
  for (++p; p[0] != at_random; p += 2) {
    if (fixed_page_size == 0 && p[0] == at_pagesz) {
      page_size = static_cast<std::uintptr_t>(p[1]);
    }
  }
  const auto base = reinterpret_cast<std::uintptr_t>(&__ehdr_start);
  relocate(base); // first: on aarch64 the canary is reached through the GOT
  protect_relro(base, page_size);
  std::uintptr_t canary = 0;
  std::memcpy(&canary, at<const void>(static_cast<std::uintptr_t>(p[1])), sizeof canary);
  // A zero low byte stops a string copy from reading or writing past it.
  __stack_chk_guard = canary & ~std::uintptr_t{0xFF};
  exit_group(program_main());
}

extern "C" [[noreturn]] __attribute__((no_stack_protector)) void __stack_chk_fail() {
  write_error("decide: stack smashing detected\n");
  abort_run();
}

// What _GLIBCXX_ASSERTIONS calls when a check of the standard library fails:
// one line in the words of libstdc++, then the same end as a failed stack
// check. The parts are the program's own texts, cut to fit the line.
namespace std { // NOLINT(cert-dcl58-cpp): libstdc++ declares it there, for its user to define
[[noreturn]] void __glibcxx_assert_fail(const char* file, int line, const char* function,
                                        const char* condition) noexcept;

[[noreturn]] void __glibcxx_assert_fail(const char* file, int line, const char* function,
                                        const char* condition) noexcept {
  std::array<char, 512> text; // NOLINT(cppcoreguidelines-pro-type-member-init): filled as used
  std::size_t size = 0;
  const auto put = [&](std::string_view part) {
    part = part.substr(0, text.size() - 1 - size);
    std::memcpy(text.data() + size, part.data(), part.size());
    size += part.size();
  };
  std::array<char, 24> number{};
  char* const end = number.data() + number.size();
  const char* const digits = decimal(static_cast<unsigned long>(line), end);
  put("decide: ");
  put(file);
  put(":");
  put({digits, static_cast<std::size_t>(end - digits)});
  put(": ");
  put(function);
  put(": Assertion '");
  put(condition);
  put("' failed.");
  text[size++] = '\n';
  write_error({text.data(), size});
  abort_run();
}
} // namespace std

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
  const char* words = error_words;
  const char* const end_of_words = error_words + sizeof error_words - 1;
  for (int i = 0; i < error && words != end_of_words; ++i) {
    words += std::strlen(words) + 1;
  }
  if (error >= 0 && words != end_of_words && *words != '\0') {
    return words;
  }
  // "Unknown error N", as glibc words a number it does not know.
  constexpr std::string_view unknown = "Unknown error ";
  char* const end = scratch.data() + scratch.size();
  char* p = decimal(
      error < 0 ? 0UL - static_cast<unsigned long>(error) : static_cast<unsigned long>(error), end);
  if (error < 0) {
    *--p = '-';
  }
  p -= unknown.size();
  std::memcpy(p, unknown.data(), unknown.size());
  return {p, static_cast<std::size_t>(end - p)};
}

} // namespace rt
