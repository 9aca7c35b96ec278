// Times whole runs of a command against a reference, in pairs: each round
// runs both, in alternating order, so that the noise of the machine and the
// cost of following a heavy process fall on both alike.
//
//   spawn RUNS INPUT -- REFERENCE [ARGS] -- COMMAND [ARGS]
//
// Each run has INPUT as its standard input and /dev/null as its output. It
// prints the reference's median wall time and the command's, in
// microseconds, and the median of the rounds' ratios, command / reference.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

double run_once(char* const* argv, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double, std::micro>(stop - start).count();
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
  // A line on standard error that cannot be written goes unsaid: the exit
  // status tells the failure all the same.
  if (argc < 5 || std::string_view(argv[3]) != "--") {
    static_cast<void>(
        std::fputs("usage: spawn RUNS INPUT -- REFERENCE [ARGS] -- COMMAND [ARGS]\n", stderr));
    return 2;
  }
  char* runs_end = nullptr;
  const long runs = std::strtol(argv[1], &runs_end, 10);
  const char* input = argv[2];
  std::vector<std::vector<char*>> commands;
  for (int i = 3; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--") {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  if (commands.size() != 2 || *runs_end != '\0' || runs < 1) {
    static_cast<void>(
        std::fputs("spawn: give one reference and one command, and at least one run\n", stderr));
    return 2;
  }
  for (auto& c : commands) {
    c.push_back(nullptr);
  }
  std::vector<double> reference;
  std::vector<double> command;
  std::vector<double> ratio;
  for (long r = 0; r < runs; ++r) {
    const bool reference_first = r % 2 == 0;
    const double first = run_once(commands[reference_first ? 0 : 1].data(), input);
    const double second = run_once(commands[reference_first ? 1 : 0].data(), input);
    reference.push_back(reference_first ? first : second);
    command.push_back(reference_first ? second : first);
    ratio.push_back(command.back() / reference.back());
  }
  std::printf("%.1f %.1f %.3f\n", median(reference), median(command), median(ratio));
  return 0;
}
