/*
 * Writes log records to standard error and to a rotated, size-limited file. Records logged before
 * the file is open are held in memory up to a limit and counted beyond it; open_log_file replays
 * them and notes the number dropped. The lock guards the file descriptor, the byte count and the
 * held lines, while the echo to standard error happens outside it. init_logging installs the
 * logger first, and the file follows once the folder is known.
 */
#include "qw/desktop/app/logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "fd_io.hpp"

#include "qw/base/utc.hpp"

namespace qw::desktop {
namespace {

// Renames `from` to `to`; a missing `from` is fine.
std::error_code shift_log(const std::filesystem::path& from, const std::filesystem::path& to) {
  // rename replaces an existing target, which is how the oldest log disappears.
  if (::rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT) return {};
  return std::error_code(errno, std::system_category());
}

std::string numbered_log(int n) { return fmt::format("quirewright.{}.log", n); }

}  // namespace

std::string format_log_timestamp(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto since = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Times before 1970 are clamped to the epoch, which keeps the remainder below from going
  // negative. 1234 ms gives "1970-01-01T00:00:01.234Z".
  if (since < 0) since = 0;
  UtcTime u = utc_from_seconds(since / 1000);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", u.year, u.month, u.day, u.hour, u.minute, u.second,
                     since % 1000);
}

std::string format_log_line(std::chrono::system_clock::time_point t, log::Level level, std::string_view thread,
                            std::string_view target, std::string_view message) {
  // The format adds its own line end, so one at the end of the message would leave a blank line.
  if (message.ends_with('\n')) message.remove_suffix(1);
  return fmt::format("{} {:<5} [{}] {}: {}\n", format_log_timestamp(t), log::level_name(level), thread, target,
                     message);
}

DesktopLogger::DesktopLogger(Options options)
    : filter_(std::move(options.filter)),
      echo_fd_(options.echo_fd),
      clock_(std::move(options.clock)),
      byte_limit_(options.byte_limit) {}

DesktopLogger::~DesktopLogger() {
  if (file_ >= 0) ::close(file_);
}

bool DesktopLogger::enabled(log::Level level, std::string_view target) const { return filter_.enabled(level, target); }

void DesktopLogger::log(log::Level level, std::string_view target, std::string_view message) {
  if (!enabled(level, target)) return;
  std::string line = format_log_line(clock_(), level, log::thread_label(), target, message);
  // Outside the lock: standard error may show lines of different threads
  // in another order than the file. A line standard error does not take
  // still reaches the file, the only other place it could be said.
  if (echo_fd_ >= 0) (void)write_all(echo_fd_, line);
  std::lock_guard guard(lock_);
  if (file_ < 0) {
    if (early_lines_.size() < kEarlyLogLines)
      early_lines_.push_back(std::move(line));
    else if (dropped_lines_ < UINT64_MAX)
      ++dropped_lines_;
    return;
  }
  write_log_line(line);
}

// Expects lock_ to be held and does not take it, since both callers already own it.
void DesktopLogger::write_log_line(std::string_view line) {
  if (stopped_ || file_ < 0) return;
  std::uint64_t after = bytes_written_ + line.size();
  // An unsigned sum that wrapped is smaller than before; pinning it to the maximum keeps it from
  // passing as a small total.
  if (after < bytes_written_) after = UINT64_MAX;
  std::string limit_note;
  // The line that would cross the limit is replaced by the note, and stopped_ silences the rest.
  // With a limit of 100 and 90 bytes written, a 20-byte line makes 110, so the note goes out
  // instead.
  if (after > byte_limit_) {
    stopped_ = true;
    limit_note = fmt::format("log file reached {} bytes; later records go to standard error only\n", byte_limit_);
    line = limit_note;
  } else {
    bytes_written_ = after;
  }
  if (!write_all(file_, line)) {
    ::close(file_);
    file_ = -1;
    stopped_ = true;
  }
}

Result<std::filesystem::path, std::string> DesktopLogger::open_log_file(const std::filesystem::path& logs) {
  auto failed = [&](const std::error_code& e) { return fail(fmt::format("{}: {}", logs.string(), e.message())); };
  std::error_code e;
  std::filesystem::create_directories(logs, e);
  if (e) return failed(e);
  // The order matters: 1 moves to 2 before the current log moves to 1, or the older log would be
  // overwritten.
  if (auto shifted = shift_log(logs / numbered_log(1), logs / numbered_log(2))) return failed(shifted);
  if (auto shifted = shift_log(logs / kLogFileName, logs / numbered_log(1))) return failed(shifted);
  const std::filesystem::path path = logs / kLogFileName;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failed(std::error_code(errno, std::system_category()));

  std::lock_guard guard(lock_);
  // Reopening is allowed: the old descriptor is closed and the limit starts afresh.
  if (file_ >= 0) ::close(file_);
  file_ = fd;
  stopped_ = false;
  bytes_written_ = 0;
  // The lock is held through the replay, so no new record can get into the file ahead of the held
  // ones.
  std::vector<std::string> held = std::move(early_lines_);
  early_lines_.clear();
  for (const std::string& line : held) write_log_line(line);
  if (dropped_lines_ > 0) {
    write_log_line(fmt::format("{} earlier log lines were dropped before the log file was opened\n", dropped_lines_));
    dropped_lines_ = 0;
  }
  return path;
}

std::size_t DesktopLogger::held_lines() const {
  std::lock_guard guard(lock_);
  return early_lines_.size();
}

std::uint64_t DesktopLogger::dropped_lines() const {
  std::lock_guard guard(lock_);
  return dropped_lines_;
}

DesktopLogger* init_logging() {
  DesktopLogger::Options options;
  options.filter = log::parse_log_filter(log::filter_from_environment());
  // Read before options is moved from, as the filter goes with it.
  const log::Level most = options.filter.max_level();
  // Never freed: any thread may log until the process ends.
  auto* logger = new DesktopLogger(std::move(options));
  // If the logger is refused nobody else refers to it, so it can be deleted; callers must then
  // cope with a null pointer.
  if (!log::install_logger(*logger)) {
    delete logger;
    return nullptr;
  }
  log::set_max_level(most);
  return logger;
}

Result<std::filesystem::path, std::string> open_log_file(DesktopLogger& logger, const std::filesystem::path& logs) {
  return logger.open_log_file(logs);
}

}  // namespace qw::desktop
