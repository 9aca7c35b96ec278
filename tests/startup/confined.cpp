// Runs a command confined, for the tests of how a failed run ends: whatever
// the code under test does, it signals no process but itself.
//
//   confined [--deny=CALL]... [--probe] command [argument...]
//
// - A seccomp filter ends the command, by SIGSYS, at any kill, tkill or
//   tgkill whose process or thread id is not positive (which would name a
//   group, or every process the caller may signal), and at any system call
//   of another ABI, which the filter would not read right.
// - Each --deny'd call (getpid, gettid, kill, tgkill, exit_group, exit) fails
//   with EPERM, the command's own and, through an emulator, those that the
//   emulator makes for it.
// - Where a PID namespace can be made (as root, or in a user namespace of
//   its own), the command runs in one, as its second process, so that even a
//   signal the filter let by reaches no process outside.
// - 5 seconds of CPU time at most (a loop of failed calls ends by SIGXCPU),
//   and no core file.
//
// It ends as the command ended: with its exit status, or by its signal,
// raised on itself. --probe runs no command: it sets all that up, then says
// on standard output whether the run would be in a PID namespace.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr std::uint32_t host_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t host_arch = AUDIT_ARCH_AARCH64;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t host_arch = AUDIT_ARCH_RISCV64;
#else
constexpr std::uint32_t host_arch = 0; // no filter: the command is not run
#endif

// Exit statuses of the helper's own failures, as env(1) has them.
constexpr int cannot_confine = 125;
constexpr int cannot_run = 127;

struct call_name {
  std::string_view name;
  long number;
};

constexpr std::array<call_name, 6> deniable = {{{"getpid", SYS_getpid},
                                                {"gettid", SYS_gettid},
                                                {"kill", SYS_kill},
                                                {"tgkill", SYS_tgkill},
                                                {"exit_group", SYS_exit_group},
                                                {"exit", SYS_exit}}};

constexpr sock_filter statement(std::uint16_t code, std::uint32_t k) { return {code, 0, 0, k}; }
constexpr sock_filter jump(std::uint16_t code, std::uint32_t k, std::uint8_t if_true,
                           std::uint8_t if_false) {
  return {code, if_true, if_false, k};
}

// The filter: numbers are the calls to deny.
std::vector<sock_filter> make_filter(const std::vector<long>& denied) {
  constexpr std::uint32_t end_it = SECCOMP_RET_KILL_PROCESS;
  constexpr std::uint32_t fail_it = SECCOMP_RET_ERRNO | EPERM;
  constexpr std::uint32_t allow_it = SECCOMP_RET_ALLOW;
  // The low half of an argument's word, which is what the kernel takes for an id.
  constexpr auto low_half = [](std::uint32_t argument) {
    return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + std::size_t{8} * argument +
                                      (std::endian::native == std::endian::big ? 4 : 0));
  };
  const auto verdict = [&](long number) {
    for (const long d : denied) {
      if (d == number) {
        return fail_it;
      }
    }
    return allow_it;
  };
  std::vector<sock_filter> f = {
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      jump(BPF_JMP | BPF_JEQ | BPF_K, host_arch, 1, 0),
      statement(BPF_RET | BPF_K, end_it),
      statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
#if defined(__x86_64__)
  // x32's calls share the architecture, with a bit of their own in the
  // number; -1 is no call (a tracer's way to skip one, as strace's injection).
  f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, 0xffffffff, 0, 1));
  f.push_back(statement(BPF_RET | BPF_K, allow_it));
  f.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1));
  f.push_back(statement(BPF_RET | BPF_K, end_it));
#endif
  // A call that names a process or thread by these arguments: each must be
  // positive, 1 to 0x7fffffff, which less one is below 0x7fffffff. Then the
  // call's own verdict; the number is no longer loaded after the checks.
  const auto signalling = [&](long number, std::initializer_list<std::uint32_t> ids) {
    const auto block = static_cast<std::uint8_t>(ids.size() * 4 + 1);
    f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, block));
    for (const std::uint32_t id : ids) {
      f.push_back(statement(BPF_LD | BPF_W | BPF_ABS, low_half(id)));
      f.push_back(statement(BPF_ALU | BPF_SUB | BPF_K, 1));
      f.push_back(jump(BPF_JMP | BPF_JGE | BPF_K, 0x7fffffff, 0, 1));
      f.push_back(statement(BPF_RET | BPF_K, end_it));
    }
    f.push_back(statement(BPF_RET | BPF_K, verdict(number)));
  };
  signalling(SYS_kill, {0U});
  signalling(SYS_tkill, {0U});
  signalling(SYS_tgkill, {0U, 1U});
  for (const long d : denied) {
    if (d != SYS_kill && d != SYS_tgkill) {
      f.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(d), 0, 1));
      f.push_back(statement(BPF_RET | BPF_K, fail_it));
    }
  }
  f.push_back(statement(BPF_RET | BPF_K, allow_it));
  return f;
}

bool write_file(const char* path, const std::string& text) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// A PID namespace for the children to come, or why there is none.
std::string make_pid_namespace() {
  if (::unshare(CLONE_NEWPID) == 0) {
    return {};
  }
  std::string why = std::string("as is: ") + std::strerror(errno);
  // Unprivileged: in a user namespace of its own, with the same ids.
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
    return why + "; in a user namespace: " + std::strerror(errno);
  }
  if (!write_file("/proc/self/setgroups", "deny") ||
      !write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
    return why + "; cannot map the ids: " + std::strerror(errno);
  }
  return {};
}

[[noreturn]] void fail(int status, const char* what, const char* detail) {
  static_cast<void>(
      std::fprintf(stderr, "confined: %s%s: %s\n", what, detail, std::strerror(errno)));
  std::_Exit(status);
}

// Ends this process as status says the command ended.
[[noreturn]] void end_as(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    static_cast<void>(std::signal(signal, SIG_DFL));
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    static_cast<void>(::sigprocmask(SIG_UNBLOCK, &only, nullptr));
    static_cast<void>(::raise(signal));
    std::_Exit(128 + signal);
  }
  std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : cannot_confine);
}

// What the command line asks for: the calls to refuse, whether to probe,
// and the index of the command's first word, or 0 where it asks for nothing.
struct request {
  std::vector<long> denied;
  bool probe = false;
  int first = 0;
};

request parse(int argc, char** argv) {
  request r;
  int i = 1;
  for (; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    const std::string_view option = argv[i];
    bool known = option == "--probe";
    r.probe = r.probe || known;
    for (const auto& [name, number] : deniable) {
      if (option.substr(0, 7) == "--deny=" && option.substr(7) == name) {
        r.denied.push_back(number);
        known = true;
      }
    }
    if (!known) {
      static_cast<void>(std::fprintf(stderr, "confined: unknown option %s\n", argv[i]));
      return {};
    }
  }
  r.first = i < argc || r.probe ? i : 0;
  return r;
}

// The command's own process: confined, then the command, or for a probe
// what the confinement is.
[[noreturn]] void run_command(const request& r, char** argv, const std::string& no_namespace) {
  const std::vector<sock_filter> filter = make_filter(r.denied);
  const sock_fprog program = {static_cast<unsigned short>(filter.size()),
                              const_cast<sock_filter*>(filter.data())};
  const rlimit cpu = {5, 6};
  const rlimit core = {0, 0};
  // Without new privileges, as a filter needs when its installer is not root.
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_CORE, &core) != 0 ||
      ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    fail(cannot_confine, "cannot confine the command", "");
  }
  if (r.probe) {
    std::printf("filter; %s\n", no_namespace.empty()
                                    ? "PID namespace"
                                    : ("no PID namespace (" + no_namespace + ")").c_str());
    std::_Exit(std::fflush(stdout) == 0 ? 0 : cannot_confine);
  }
  ::execvp(argv[r.first], argv + r.first);
  fail(cannot_run, "cannot run ", argv[r.first]);
}

// The namespace's first process: it starts the command, waits, and reports
// how the command ended on report, since as the init it could not end by
// the command's signal itself.
[[noreturn]] void wait_for_command(const request& r, char** argv, const std::string& no_namespace,
                                   int report) {
  const pid_t command = ::fork();
  if (command < 0) {
    fail(cannot_confine, "cannot fork", "");
  }
  if (command == 0) {
    ::close(report);
    run_command(r, argv, no_namespace);
  }
  int status = 0;
  while (::waitpid(command, &status, 0) < 0) {
    if (errno != EINTR) {
      fail(cannot_confine, "cannot wait for the command", "");
    }
  }
  const bool reported = ::write(report, &status, sizeof status) == sizeof status;
  std::_Exit(reported ? 0 : cannot_confine);
}

} // namespace

int main(int argc, char** argv) {
  const request r = parse(argc, argv);
  if (r.first == 0) {
    static_cast<void>(
        std::fputs("usage: confined [--deny=CALL]... [--probe] command [argument...]\n", stderr));
    return 2;
  }
  if (host_arch == 0) {
    static_cast<void>(std::fputs("confined: no filter for this architecture\n", stderr));
    return cannot_confine;
  }
  const std::string no_namespace = make_pid_namespace();
  std::array<int, 2> report{};
  if (::pipe(report.data()) != 0) {
    fail(cannot_confine, "cannot make a pipe", "");
  }
  const pid_t waiter = ::fork();
  if (waiter < 0) {
    fail(cannot_confine, "cannot fork", "");
  }
  if (waiter == 0) {
    ::close(report[0]);
    wait_for_command(r, argv, no_namespace, report[1]);
  }
  ::close(report[1]);
  int status = 0;
  const bool read = ::read(report[0], &status, sizeof status) == sizeof status;
  int waited = 0;
  while (::waitpid(waiter, &waited, 0) < 0 && errno == EINTR) {
  }
  if (!read) {
    static_cast<void>(std::fputs("confined: the command's end went unreported\n", stderr));
    return cannot_confine;
  }
  end_as(status);
}
