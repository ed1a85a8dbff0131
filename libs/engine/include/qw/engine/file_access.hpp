#pragma once
// Checked file access: every file that a command reads or writes for a
// caller goes through these operations, which first ask the automation
// confinement of the calling thread whether the path may be touched. A
// command-line run or an AI agent is granted a read root and a write root;
// paths are compared after resolving them for real (symbolic links
// followed, "." and ".." folded), so neither links nor ".." segments nor
// absolute paths lead out of a root. Without a confinement installed on
// the thread (the desktop program) every path is accepted.
//
// Only regular files are read, at most kMaxCheckedReadBytes of them, and
// the file that was checked is the one opened. Writes are atomic: a
// temporary file in the target's folder, flushed, then moved over the
// target.
//
// Also the Base64 codec with which file contents travel inside JSON.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::engine {

inline constexpr std::uint64_t kMaxCheckedReadBytes = std::uint64_t{1} << 30;  // 1 GiB

struct AutomationConfinement {
  std::optional<std::filesystem::path> read_root;
  std::optional<std::filesystem::path> write_root;
};

// Installs (or, with nothing, removes) the confinement of the calling
// thread. The roots are resolved once here.
void install_automation_confinement(std::optional<AutomationConfinement> confinement);
std::optional<AutomationConfinement> automation_confinement();

// Installs a confinement for a scope and puts back the one before.
class ScopedAutomationConfinement {
 public:
  explicit ScopedAutomationConfinement(std::optional<AutomationConfinement> confinement);
  ~ScopedAutomationConfinement();
  ScopedAutomationConfinement(const ScopedAutomationConfinement&) = delete;
  ScopedAutomationConfinement& operator=(const ScopedAutomationConfinement&) = delete;

 private:
  std::optional<AutomationConfinement> previous_;
};

// Nothing when the access is allowed, else the refusal text. On success
// `resolved` (when given) receives the real path to open or write.
std::optional<std::string> check_automation_read(std::string_view path,
                                                 std::filesystem::path* resolved = nullptr);
std::optional<std::string> check_automation_write(std::string_view path,
                                                  std::filesystem::path* resolved = nullptr);

using Bytes = std::vector<std::uint8_t>;

Result<Bytes, std::string> read_file_checked(std::string_view path);
Result<std::string, std::string> read_text_file_checked(std::string_view path);
Result<void, std::string> write_file_checked(std::string_view path, const Bytes& bytes);
Result<void, std::string> write_file_checked(std::string_view path, std::string_view bytes);

struct FileMetadata {
  std::uint64_t size = 0;
  std::int64_t mtime = 0;  // seconds since 1970 UTC
  std::filesystem::file_type type = std::filesystem::file_type::none;
};
struct IoError {
  std::error_code code;
  std::string text;
};
// A refusal comes back as permission denied with the refusal text.
Result<FileMetadata, IoError> file_metadata_checked(std::string_view path);

// Writes through a temporary file in the target's folder, flushed and then
// renamed over the target; the target is either replaced whole or left.
Result<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Lenient: standard and URL-safe alphabets, with or without padding, line
// breaks and other bytes skipped.
Bytes decode_base64(std::string_view text);
std::string encode_base64(const Bytes& bytes);
std::string encode_base64(std::string_view bytes);

}  // namespace qw::engine
