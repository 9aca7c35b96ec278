// Runs a command with kill(2) of SIGABRT refused, EPERM, by a seccomp filter:
// the command's own calls and, through an emulator, those that the emulator
// makes for its guest. A run on the linux runtime must then end by its trap.
//
//   abrt_refused command [argument...]

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr sock_filter statement(std::uint16_t code, std::uint32_t k) { return {code, 0, 0, k}; }

// On to the next instruction if the loaded word is k, else past skip more.
constexpr sock_filter unless_equal(std::uint32_t k, std::uint8_t skip) {
  return {BPF_JMP | BPF_JEQ | BPF_K, 0, skip, k};
}

} // namespace

int main(int argc, char** argv) {
  // A line on standard error that cannot be written goes unsaid: the exit
  // status tells the failure all the same.
  if (argc < 2) {
    static_cast<void>(std::fputs("usage: abrt_refused command [argument...]\n", stderr));
    return 2;
  }
  // The low half of the signal's word. The architecture goes unchecked: what
  // runs here makes only the host's own calls.
  constexpr std::uint32_t low_half = std::endian::native == std::endian::big ? 4 : 0;
  std::array filter = {
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      unless_equal(SYS_kill, 3),
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1]) + low_half),
      unless_equal(SIGABRT, 1),
      statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program = {filter.size(), filter.data()};
  // Without new privileges, as a filter needs when its installer is not root.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    static_cast<void>(std::fprintf(stderr, "abrt_refused: cannot install the filter: %s\n",
                                   std::strerror(errno)));
    return 125;
  }
  ::execvp(argv[1], argv + 1);
  static_cast<void>(
      std::fprintf(stderr, "abrt_refused: cannot run %s: %s\n", argv[1], std::strerror(errno)));
  return 127;
}
