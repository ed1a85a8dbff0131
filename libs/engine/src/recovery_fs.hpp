#pragma once
// File-system helpers shared by the recovery sources.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/result.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine::recovery_detail {

inline constexpr std::string_view kRecoveryLogTarget = "quirewright_engine::recovery";

std::string os_error_text(int err);
// "{what}: {os error}" as a plain-message error.
CommandError os_error(std::string_view what, int err);

// Retries a system call interrupted by a signal.
template <class F>
auto retry_eintr(F&& call) {
  for (;;) {
    auto r = call();
    if (r >= 0 || errno != EINTR) return r;
  }
}

std::string join_path(const std::string& dir, std::string_view name);
// Equal bytes, or equal components one by one (a trailing or doubled
// separator makes no difference). No file-system access.
bool paths_match(std::string_view a, std::string_view b);
// lstat: nothing on success, else errno.
int lstat_path(const std::string& path, struct stat& st);

// A decimal stem read as an unsigned 64-bit number ("+" allowed in front).
std::optional<std::uint64_t> parse_uid_stem(std::string_view stem);
// The stem and extension of a file name: the extension follows the last
// full stop; a name whose only full stop is its first character has none.
std::pair<std::string_view, std::optional<std::string_view>> split_extension(std::string_view name);

// Makes a folder with exactly mode 0700 (whatever the umask); errno on
// failure, EEXIST when it exists already.
int make_private_folder(const std::string& path);

// Renames without replacing an existing target (falls back to a hard link
// and removing the old name where renameat2 is missing). errno on failure.
int rename_no_replace(const std::string& from, const std::string& to);

// Proves that `held_fd` is the lock file of `run_folder`.
Result<void, CommandError> verify_run_lock(const std::string& run_folder, int held_fd);

// The base folder of this process's run folder `dir`, when it is one.
std::optional<std::string> own_run_base(const std::string& dir);

// The side record of a slot's entry: {"path", "saved", "title"}, compact.
Result<std::string, CommandError> side_record_text(const DocumentSlot& slot);
// The document as native package bytes, or the package error's text.
Result<std::string, CommandError> recovery_package_bytes(const doc::Document& document);

// The whole of a regular file of at most `max_bytes`, read without
// following a link or waiting on a FIFO; none for anything else.
std::optional<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes);

// Exclusive non-blocking flock: 0, EWOULDBLOCK when another holds it, else
// errno.
int try_lock_exclusive(int fd);

}  // namespace qw::engine::recovery_detail
