#include "qw/print/print.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"

extern char** environ;

namespace qw::print {
namespace {

constexpr std::string_view kNotAvailable = "the print spooler is not available: ";
constexpr std::string_view kNotSent = "the print job could not be sent to the spooler";

std::string os_error_text(int err) {
  char buf[256];
  const char* text = strerror_r(err, buf, sizeof buf);
  return fmt::format("{} (os error {})", text, err);
}

// UTF-8 with each malformed byte replaced by U+FFFD.
std::string decode_lossy(std::string_view bytes) {
  if (utf8::is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) utf8::append(out, utf8::decode(bytes, at));
  return out;
}

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  for (std::size_t from = 0;;) {
    const std::size_t nl = s.find('\n', from);
    std::string_view line = s.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) return lines;
    from = nl + 1;
  }
}

bool option_text_ok(std::string_view t) {
  if (t.empty() || t.size() > 64) return false;
  for (char c : t) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7E || c == '"' || c == '/' || c == ':' || c == '=') return false;
  }
  return true;
}

// Both ends of a pipe, closed on destruction; close-on-exec so that no other
// child inherits them.
struct Pipe {
  int fd[2] = {-1, -1};
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  int open() { return ::pipe2(fd, O_CLOEXEC) == 0 ? 0 : errno; }
  void close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
};

struct Child {
  pid_t pid = -1;
  int in = -1;  // our end of its standard input
  int out = -1;
  int err = -1;
};

// The environment given to a child: ours, with `extra` (NAME=value texts)
// replacing any entries of the same names.
std::vector<std::string> environment_with(std::span<const std::string_view> extra) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](std::string_view x) {
      const std::string_view name = x.substr(0, x.find('=') + 1);
      return entry.starts_with(name);
    });
    if (!replaced) env.emplace_back(entry);
  }
  for (std::string_view x : extra) env.emplace_back(x);
  return env;
}

// Starts `program` (found on the search path) with its three standard
// streams on pipes. `with_input` false gives it /dev/null as input. The
// error is the errno of the failed step.
Result<Child, int> spawn(const char* program, const std::vector<std::string>& args, const std::vector<std::string>* env,
                         bool with_input) {
  Pipe in, out, err;
  if (int e = out.open()) return fail(e);
  if (int e = err.open()) return fail(e);
  if (with_input) {
    if (int e = in.open()) return fail(e);
  }
  posix_spawn_file_actions_t actions;
  if (int e = posix_spawn_file_actions_init(&actions)) return fail(e);
  if (with_input) posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

  // The child starts with default signal handling, whatever ours is.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env != nullptr) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = -1;
  const int e = posix_spawnp(&pid, program, &actions, &attr, argv.data(), env != nullptr ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (e != 0) return fail(e);

  Child child;
  child.pid = pid;
  child.in = std::exchange(in.fd[1], -1);
  child.out = std::exchange(out.fd[0], -1);
  child.err = std::exchange(err.fd[0], -1);
  return child;
}

// Reads standard output and standard error together until both end, so a
// child writing much to either never blocks. The error is an errno.
Result<void, int> drain(Child& child, std::string& out, std::string& err) {
  std::array<char, 65536> buf;
  while (child.out >= 0 || child.err >= 0) {
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return fail(errno);
      }
      if (n == 0) {
        ::close(fds[i].fd);
        (i == 0 ? child.out : child.err) = -1;
        continue;
      }
      (i == 0 ? out : err).append(buf.data(), static_cast<std::size_t>(n));
    }
  }
  return {};
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits for the child; the error is an errno.
Result<int, int> reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(errno);
  }
  return status;
}

// Runs `lpstat` with `args` and the untranslated English output; nothing
// when it can't be started.
std::optional<std::string> run_lpstat(std::vector<std::string> args) {
  static constexpr std::string_view kEnv[] = {"LC_ALL=C", "LANG=C", "SOFTWARE=Wright"};
  const std::vector<std::string> env = environment_with(kEnv);
  auto child = spawn("lpstat", args, &env, false);
  if (!child) return std::nullopt;
  std::string out, err;
  // What was read is parsed: a read that failed leaves the list short, as an lpstat that is missing does.
  (void)drain(*child, out, err);
  close_fd(child->out);
  close_fd(child->err);
  // Its output alone says what there is; the exit status adds nothing.
  (void)reap(child->pid);
  return decode_lossy(out);
}

// Writes all of `data` into `fd`; the error is the text to show.
Res<void> write_all(int fd, std::span<const std::uint8_t> data) {
  if (fd < 0) return qw::error("no pipe to the spooler");
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return qw::error(os_error_text(errno));
    }
    if (n == 0) return qw::error("failed to write whole buffer");
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

std::vector<std::string> lp_arguments(const PrintJob& job) {
  std::vector<std::string> args;
  if (job.destination) {
    args.emplace_back("-d");
    args.push_back(*job.destination);
  }
  args.emplace_back("-n");
  args.push_back(std::to_string(std::clamp<std::uint32_t>(job.copy_count, 1, 999)));
  args.emplace_back("-t");
  args.push_back(job.job_title);
  args.emplace_back("-o");
  args.emplace_back(job.collate ? "collate=true" : "collate=false");
  if (job.sides) {
    args.emplace_back("-o");
    switch (*job.sides) {
      case Sides::OneSided: args.emplace_back("sides=one-sided"); break;
      case Sides::TwoSidedLongEdge: args.emplace_back("sides=two-sided-long-edge"); break;
      case Sides::TwoSidedShortEdge: args.emplace_back("sides=two-sided-short-edge"); break;
    }
  }
  if (job.monochrome) {
    args.emplace_back("-o");
    args.emplace_back("print-color-mode=monochrome");
  }
  args.emplace_back("-o");
  args.emplace_back(job.fit_to_page ? "print-scaling=auto-fit" : "fit-to-page=false");
  static constexpr std::string_view kReserved[] = {"Duplex",   "Collate",       "PageSize",
                                                   "PageRegion", "ImageableArea", "PaperDimension"};
  for (const auto& [key, value] : job.extra_options) {
    if (!option_text_ok(key) || !option_text_ok(value)) continue;
    if (std::find(std::begin(kReserved), std::end(kReserved), key) != std::end(kReserved)) continue;
    args.emplace_back("-o");
    args.push_back(key + "=" + value);
  }
  return args;
}

Res<std::string> print_pdf(const PrintJob& job, std::span<const std::uint8_t> pdf) {
  auto started = spawn("lp", lp_arguments(job), nullptr, true);
  if (!started) return qw::error(fmt::format("{}{}", kNotAvailable, os_error_text(started.error())));
  Child child = *started;

  // The job is written from its own thread while this one drains the
  // output, so a large job can't deadlock against a full output pipe.
  Res<void> written;
  bool panicked = false;
  std::thread writer;
  try {
    writer = std::thread([&] {
      pthread_setname_np(pthread_self(), "print job");
      // A write into a pipe `lp` has closed fails with EPIPE instead of
      // ending the process: SIGPIPE is blocked here and a pending one is
      // taken before the thread ends.
      sigset_t pipe_set;
      sigemptyset(&pipe_set);
      sigaddset(&pipe_set, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);
      try {
        written = write_all(child.in, pdf);
      } catch (...) {
        panicked = true;
      }
      close_fd(child.in);
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
      }
    });
  } catch (const std::system_error& e) {
    ::kill(child.pid, SIGKILL);
    close_fd(child.in);
    close_fd(child.out);
    close_fd(child.err);
    // The child was killed: reaped so that it leaves no zombie; the send's failure is said below.
    (void)reap(child.pid);
    return qw::error(fmt::format("{}: {}", kNotSent, e.what()));
  }

  std::string out, err;
  auto drained = drain(child, out, err);
  if (!drained) {
    // The output can't be read: end `lp` so that the writer and the wait
    // can finish.
    ::kill(child.pid, SIGKILL);
  }
  close_fd(child.out);
  close_fd(child.err);
  auto status = reap(child.pid);
  writer.join();

  if (!drained) return qw::error(fmt::format("{}{}", kNotAvailable, os_error_text(drained.error())));
  if (!status) return qw::error(fmt::format("{}{}", kNotAvailable, os_error_text(status.error())));
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    const std::string message(utf8::trim_white_space(decode_lossy(err)));
    return qw::error(message.empty() ? std::string("the print job was refused") : message);
  }
  if (panicked) return qw::error(std::string(kNotSent));
  if (!written) return qw::error(fmt::format("{}: {}", kNotSent, written.error().message));

  const std::string decoded = decode_lossy(out);
  std::string_view reply = utf8::trim_white_space(decoded);
  constexpr std::string_view kNoFiles = "(0 file(s))";
  if (reply.size() >= kNoFiles.size() && reply.ends_with(kNoFiles)) {
    reply.remove_suffix(kNoFiles.size());
    reply = utf8::trim_white_space(reply);
  }
  return std::string(reply);
}

std::vector<PrinterEntry> parse_printer_list(std::string_view first, std::optional<std::string_view> second) {
  const std::vector<std::string_view> lines = split_lines(first);
  constexpr std::string_view kDefault = "system default destination:";
  std::optional<std::string_view> default_name;
  for (std::string_view line : lines) {
    if (line.starts_with(kDefault)) {
      default_name = utf8::trim_white_space(line.substr(kDefault.size()));
      break;
    }
  }
  std::vector<PrinterEntry> entries;
  auto add = [&](std::string_view name) {
    entries.push_back({std::string(name), default_name && name == *default_name});
  };
  for (std::string_view line : lines) {
    if (!line.starts_with("printer ")) continue;
    std::string_view rest = line.substr(8);
    std::size_t from = 0;
    while (from < rest.size()) {
      const std::size_t n = utf8::white_space_length(rest, from);
      if (n == 0) break;
      from += n;
    }
    std::size_t end = from;
    while (end < rest.size() && utf8::white_space_length(rest, end) == 0) ++end;
    if (end > from) add(rest.substr(from, end - from));
  }
  if (second) {
    for (std::string_view line : split_lines(*second)) {
      const std::string_view name = utf8::trim_white_space(line);
      if (name.empty()) continue;
      if (std::none_of(entries.begin(), entries.end(), [&](const PrinterEntry& e) { return e.printer_name == name; }))
        add(name);
    }
  }
  return entries;
}

std::vector<PrinterEntry> list_printers() {
  const std::optional<std::string> first = run_lpstat({"-p", "-d"});
  if (!first) return {};
  const std::optional<std::string> second = run_lpstat({"-e"});
  return parse_printer_list(*first, second ? std::optional<std::string_view>(*second) : std::nullopt);
}

}  // namespace qw::print
