#pragma once
// Output folders for commands that write many files into a folder the
// caller names (a package, copied links), which other people or programs
// may change while the command runs. The selected folder is opened once;
// every folder below it is made and opened beneath that descriptor one
// name at a time without following a link, and every file is written as
// an exclusive temporary file in its own folder, flushed, checked again
// and renamed over its name within the same folder descriptor, which is
// then flushed. A link planted anywhere below the folder leads nowhere:
// it is refused, or replaced by the rename, never written through.
//
// Errors are the path concerned, ": " and a reason: one of the fixed texts
// below or the system's text ending " (os error N)", which goes on with
// " at path \"…\"" when the call worked on a temporary file.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::engine {

// The folder selected for one command run.
class OutputRoot {
 public:
  // As the command gave it (maybe relative, not normalised): lexical
  // checks compare against it.
  const std::filesystem::path& requested() const { return requested_; }
  // Absolute, every link resolved: the folder the descriptor holds.
  const std::filesystem::path& resolved() const { return resolved_; }
  int descriptor() const { return *fd_; }

 private:
  friend Result<OutputRoot, std::string> prepare_output_root(std::string_view dir);
  std::filesystem::path requested_;
  std::filesystem::path resolved_;
  std::shared_ptr<const int> fd_;  // closed with the last copy
};

// The automation write check, then `ensure_output_dir` without links, then
// the folder opened and resolved.
Result<OutputRoot, std::string> prepare_output_root(std::string_view dir);

// Makes the folder with its missing ancestors; the folder itself may be a
// link to a folder only when `links_allowed` (ancestors always may).
Result<void, std::string> ensure_output_dir(const std::filesystem::path& path, bool links_allowed);

// A folder lexically under the root, made when missing, none of its names
// below the root a link that leads out of it, the last one no link at all.
Result<void, std::string> check_output_dir(const OutputRoot& root, const std::filesystem::path& folder);

// Whether a regular file stands at the path (its folder is made); a link,
// folder or other file there is refused.
Result<bool, std::string> check_output_file(const OutputRoot& root, const std::filesystem::path& file);

// A new temporary file ".quirewright-package-XXXXXX.tmp" in the file's
// folder, removed again unless `commit` renames it over the file.
class OutputTemp {
 public:
  OutputTemp(OutputTemp&&) noexcept;
  OutputTemp& operator=(OutputTemp&&) = delete;
  OutputTemp(const OutputTemp&) = delete;
  ~OutputTemp();

  int descriptor() const;
  const std::string& path() const { return shown_; }
  // Flushes the file, checks the target again, renames the temporary file
  // over it and flushes the folder.
  Result<void, std::string> commit() &&;

 private:
  struct Held;
  friend Result<OutputTemp, std::string> create_output_temp(const OutputRoot& root, const std::filesystem::path& file,
                                                            bool keep_mode, mode_t mode);
  explicit OutputTemp(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
  std::string shown_;
};

// The temporary file for `file`; with `keep_mode` it takes exactly `mode`.
Result<OutputTemp, std::string> create_output_temp(const OutputRoot& root, const std::filesystem::path& file,
                                                   bool keep_mode, mode_t mode);

// Replaces or makes the file with the bytes; an existing file's permission
// bits are kept.
Result<void, std::string> write_output_file(const OutputRoot& root, const std::filesystem::path& file,
                                            std::string_view bytes);
Result<void, std::string> write_output_file(const OutputRoot& root, const std::filesystem::path& file,
                                            const std::vector<std::uint8_t>& bytes);

// Copies a regular file (opened without blocking) with its permission
// bits; nothing happens when the destination already is the source.
Result<void, std::string> copy_file_into_output(const OutputRoot& root, const std::filesystem::path& source,
                                                const std::filesystem::path& file);

// The path of a direct sub-folder of the root (not made here).
Result<std::filesystem::path, std::string> child_output_dir(const OutputRoot& root, std::string_view name);

// A portable file name: the last piece after a slash or backslash, trimmed,
// control characters and "*/:<>?\| as "_", at most 200 bytes, no trailing
// full stops or spaces, device names such as CON or lpt1 behind "_";
// `fallback` (as it is) when nothing is left.
std::string sanitize_file_name(std::string_view name, std::string_view fallback);

// `name`, or its stem, " 2", " 3", … and its extension: the first that
// none of `used` equals when both are decomposed and case-folded; it joins
// `used`.
std::string unique_file_name(std::string_view name, std::vector<std::string>& used);

}  // namespace qw::engine
