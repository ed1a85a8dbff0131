#pragma once
// The peak resident memory of a command run as a program of its own: the
// most memory it held at once, code and libraries included, as the system
// reports it when the command ends.
//
// A program keeps the peak of what it was before it started another
// program in its place, so the command is started from a small fresh
// process (the benchmark itself, started again with "--peak-of") rather
// than from the benchmark, whose own peak it would otherwise report. A
// benchmark's main hands that argument to print_peak_of.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qw::bench {

inline constexpr const char* kPeakOf = "--peak-of";

// Runs the command with its output dropped and prints its peak resident
// memory in KiB, then the processor seconds it took (user and system, all
// its threads); fails when the command does.
inline int print_peak_of(char** command) {
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execv(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  std::printf("%ld %.3f\n", usage.ru_maxrss, seconds(usage.ru_utime) + seconds(usage.ru_stime));
  return 0;
}

struct CommandUsage {
  double peak_kib = 0;
  double cpu_seconds = 0;
};

// What `command` (the program's path, then its arguments) writes on its
// output, run in the environment `envp`, its errors shown or dropped; none
// when it cannot be started or fails.
inline std::optional<std::string> output_of(const std::vector<std::string>& command, char* const* envp = environ,
                                            bool drop_errors = false) {
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return std::nullopt;
  posix_spawn_file_actions_t to_pipe;
  posix_spawn_file_actions_init(&to_pipe);
  posix_spawn_file_actions_adddup2(&to_pipe, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&to_pipe, pipe_ends[0]);
  if (drop_errors) posix_spawn_file_actions_addopen(&to_pipe, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &to_pipe, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&to_pipe);
  close(pipe_ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; spawned == 0 && (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return said;
}

// The peak of `command` (the program's path, then its arguments) in KiB
// and the processor time it took; none when it could not be run or failed.
inline std::optional<CommandUsage> command_usage(const std::vector<std::string>& command) {
  std::vector<std::string> words{std::filesystem::read_symlink("/proc/self/exe").string(), kPeakOf};
  words.insert(words.end(), command.begin(), command.end());
  const std::optional<std::string> said = output_of(words);
  if (!said || said->empty()) return std::nullopt;
  CommandUsage usage;
  if (std::sscanf(said->c_str(), "%lf %lf", &usage.peak_kib, &usage.cpu_seconds) != 2) return std::nullopt;
  return usage;
}

// The peak of `command` in KiB; none when it could not be run or failed.
inline std::optional<double> command_peak_kib(const std::vector<std::string>& command) {
  const std::optional<CommandUsage> usage = command_usage(command);
  if (!usage) return std::nullopt;
  return usage->peak_kib;
}

// Hands "--peak-of COMMAND..." to print_peak_of; -1 for other arguments.
inline int peak_of_main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], kPeakOf) == 0) return print_peak_of(argv + 2);
  return -1;
}

// The main of a benchmark that measures a command-line program: its
// "--peak-of" runs, else "--cli=PATH" sets `cli` (another build's program,
// for figures before and after in one run) and the benchmarks run.
inline int peak_benchmarks_main(int argc, char** argv, std::string& cli) {
  if (const int peak = peak_of_main(argc, argv); peak >= 0) return peak;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--cli=", 6) == 0) cli = argv[i] + 6;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace qw::bench
