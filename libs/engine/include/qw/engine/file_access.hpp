#pragma once
// Checked file access: every file that a command reads or writes for a
// caller goes through these operations, which first ask the automation
// confinement in force on the calling thread whether the path may be
// touched. A command-line run or an AI agent is granted a read root and a
// write root; paths are compared after resolving them for real (symbolic
// links followed, "." and ".." folded, ".." never climbing through a folder
// that does not exist), so neither links nor ".." segments nor absolute
// paths lead out of a root. Without a confinement (the desktop program)
// every path is accepted.
//
// The policy in force on a thread is its scoped one when set (set to no
// policy means unconfined), else the process policy when one was
// installed, else none.
//
// A confined read or write opens the resolved path beneath the root's
// descriptor without following any link (openat2 with RESOLVE_BENEATH, else
// a walk with O_NOFOLLOW), so a link swapped in after the check leads
// nowhere. Only regular files are read, without blocking on FIFOs or
// devices, at most kMaxCheckedReadBytes of them. Writes are atomic: a new
// temporary file ".quirewright-save-XXXXXX.tmp" in the target's folder,
// flushed, renamed over the target within the folder's descriptor, then the
// folder flushed; an existing target keeps its permission bits, and a
// target that is not a regular file (a FIFO, a device) is refused at once.
// The temporary is locked while its write runs and names its target, so a
// write first removes the temporaries that killed writes of the same target
// left beside it (only names of exactly that pattern, only unlocked ones).
//
// Also the Base64 codec with which file contents travel inside JSON.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/data_merge.hpp"

namespace qw::engine {

inline constexpr std::uint64_t kMaxCheckedReadBytes = std::uint64_t{1} << 30;  // 1 GiB

// One granted folder: its canonical path (absolute, every link resolved)
// and the text messages show for it.
struct AutomationRoot {
  std::filesystem::path canonical;
  std::string shown;
};

// The confinement in force: never both roots absent. A missing root grants
// none of its kind of access.
struct FileAccessPolicy {
  std::optional<AutomationRoot> read_root;
  std::optional<AutomationRoot> write_root;
};
using AutomationPolicyRef = std::shared_ptr<const FileAccessPolicy>;

enum class RootKind { kRead, kWrite };
// The folder as a root, or "cannot open the automation {read|write} root
// `{path}`: {error}".
Result<AutomationRoot, std::string> open_automation_root(std::string_view path, RootKind kind);
// No policy (nullptr) when neither root is given; else the policy, or the
// message of the first root that cannot be opened.
Result<AutomationPolicyRef, std::string> build_file_access_policy(const std::optional<std::string>& read_root,
                                                                  const std::optional<std::string>& write_root);
// Sets the process policy once; false (and nothing changes) when one was
// set before.
bool install_automation_policy(AutomationPolicyRef policy);
// The policy in force for the calling thread, or nullptr.
AutomationPolicyRef current_file_access_policy();

// Sets the calling thread's scoped policy (nullptr: unconfined, whatever
// the process policy) for the life of the object and puts back the
// thread's previous state afterwards.
class ScopedAutomationPolicy {
 public:
  explicit ScopedAutomationPolicy(AutomationPolicyRef policy);
  ~ScopedAutomationPolicy();
  ScopedAutomationPolicy(const ScopedAutomationPolicy&) = delete;
  ScopedAutomationPolicy& operator=(const ScopedAutomationPolicy&) = delete;

 private:
  std::optional<AutomationPolicyRef> previous_;
};

// Runs `work` under the scoped policy and returns what it returns.
template <class Work>
auto run_with_scoped_policy(AutomationPolicyRef policy, Work&& work) {
  ScopedAutomationPolicy scope(std::move(policy));
  return work();
}

// The roots of a confinement given as folders (tests and tools); a root
// that cannot be resolved is kept as given, folded.
struct AutomationConfinement {
  std::optional<std::filesystem::path> read_root;
  std::optional<std::filesystem::path> write_root;
};

// Installs (or, with nothing, sets to no policy) the scoped policy of the
// calling thread.
void install_automation_confinement(std::optional<AutomationConfinement> confinement);

// Installs a confinement for a scope and puts back the thread's state before.
class ScopedAutomationConfinement {
 public:
  explicit ScopedAutomationConfinement(std::optional<AutomationConfinement> confinement);
  ~ScopedAutomationConfinement();
  ScopedAutomationConfinement(const ScopedAutomationConfinement&) = delete;
  ScopedAutomationConfinement& operator=(const ScopedAutomationConfinement&) = delete;

 private:
  std::optional<AutomationPolicyRef> previous_;
};

// The absolute, link-free form of a path that may not exist yet: the real
// path of its longest existing part, then the remaining names. Errors begin
// "automation path rejected: ".
Result<std::filesystem::path, std::string> resolve_automation_path(std::string_view path);
// The path made absolute against the current folder without looking at
// links: "." and repeated separators dropped, ".." kept, a leading "//"
// kept. Fails only when the current folder cannot be read.
Result<std::string, std::string> absolute_path_lexically(std::string_view path);
// The root is a prefix of the path, component by component (/data/rootx is
// not inside /data/root).
bool path_starts_with(const std::filesystem::path& path, const std::filesystem::path& root);

// Nothing when the access is allowed, else the refusal text. On success
// `resolved` (when given) receives the real path to open or write.
std::optional<std::string> check_automation_read(std::string_view path,
                                                 std::filesystem::path* resolved = nullptr);
std::optional<std::string> check_automation_write(std::string_view path,
                                                  std::filesystem::path* resolved = nullptr);

using Bytes = std::vector<std::uint8_t>;

// A regular file read whole through one descriptor: opened without
// blocking (a FIFO or a device is refused once open, never waited on), its
// type, size and time taken from the open file, never from the path before
// it, and at most `cap` bytes read (one more to notice a file that grew).
struct RegularFile {
  Bytes bytes;
  std::uint64_t size = 0;  // from the open file's metadata
  std::int64_t mtime = 0;  // seconds since 1970 UTC; 0 when before it
};
struct RegularFileFailure {
  enum class Kind : std::uint8_t {
    kRefused,     // the confinement's refusal; `text` says why
    kOpen,        // the open failed; `error` and `text` are the system's
    kNotRegular,  // a folder, FIFO, device or socket
    kTooLarge,    // above the cap, by its metadata or by what was read
    kRead,        // the metadata or a read failed; `error` and `text` as kOpen
  };
  Kind kind = Kind::kOpen;
  int error = 0;
  std::string text;
};
struct RegularFileOpen {
  bool confined = true;    // under the automation read root of the thread
  bool no_follow = false;  // a link at the path is refused (ELOOP)
};
Result<RegularFile, RegularFileFailure> read_regular_file(std::string_view path, std::uint64_t cap,
                                                          RegularFileOpen how = {});

// At most kMaxCheckedReadBytes of a regular file under the read root;
// "{path}: {system error}", "{path}: not a regular file", "{path}: the file
// is larger than {} bytes" or the refusal.
Result<Bytes, std::string> read_file_checked(std::string_view path);
// A regular file of at most `cap` bytes under the read root, for commands
// that name a file the user chose (a data source, a cover): the refusal,
// "{path}: the file is missing", "{path}: the file is larger than {} MiB",
// "{path}: not a regular file" or "{path}: {system error}", the path as given.
Result<Bytes, std::string> read_file_capped(std::string_view path, std::uint64_t cap);
Result<std::string, std::string> read_text_file_checked(std::string_view path);
Result<void, std::string> write_file_checked(std::string_view path, const Bytes& bytes);
Result<void, std::string> write_file_checked(std::string_view path, std::string_view bytes);

// The temporary of a write made piece by piece: writes buffered, and the
// content read back or replaced whole while it is written.
class FileStream {
 public:
  explicit FileStream(int fd) : fd_(fd) {}
  // False once a write failed (failure() says why).
  bool write(std::string_view bytes);
  // Everything written so far; none when it can't be read.
  std::optional<Bytes> read_back();
  bool replace(std::string_view bytes);
  bool flush();
  // The first failure's text, empty while none.
  const std::string& failure() const { return failure_; }
  std::uint64_t size() const { return size_; }

 private:
  bool fail_with(int error);
  int fd_ = -1;
  std::string buffer_;
  std::string failure_;
  std::uint64_t size_ = 0;
};
// write_file_checked with the content made by `fill` (so that it is never
// held whole): a failure of `fill`, with its text, or of the stream leaves
// the target as it was.
Result<void, std::string> write_file_streamed_checked(
    std::string_view path, const std::function<Result<void, std::string>(FileStream&)>& fill);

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

// The size and modification time of a file, to notice later that it
// changed: none when the confinement refuses the path or the file cannot be
// looked at. Under a read root the file is looked at through a descriptor
// opened beneath the granted folder's own without following links, so a
// link swapped in after the check leads nowhere. A time before 1970 is 0.
std::optional<doc::Fingerprint> file_fingerprint(std::string_view path);

// Writes through a temporary file in the target's folder, flushed and then
// renamed over the target; the target is either replaced whole or left. A
// link is followed to the file it leads to (at most 39 in a row); the
// errors are the system's texts and "{path}: too many levels of symbolic
// links", "{path}: not a file path", "failed to write whole buffer".
Result<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporaries that saves of `path` killed midway left beside it
// (a write removes them too, before its own): only names of exactly the
// save temporaries' pattern, regular files of this user that name this
// file (or no file that can be read), last written before this process
// started and locked by no running write. Called when a document is
// opened; nothing is said, and a folder outside the write root is left alone.
void remove_stale_save_temps(std::string_view path);

// The same steps for a copy: the content is what the open source file
// yields from its current position to its end.
Result<void, std::string> copy_file_atomically(const std::filesystem::path& path, int source_fd);
// The file at `source` copied over `target` that way, after the automation
// write check on `target`; "{source}: {system error}" when the source can't
// be opened.
Result<void, std::string> copy_file_checked(std::string_view target, const std::filesystem::path& source);

// The path a write must replace: links followed, at most 39 in a row.
Result<std::filesystem::path, std::string> resolve_write_target(const std::filesystem::path& path);

// Lenient: standard and URL-safe alphabets, with or without padding, line
// breaks and other bytes skipped.
Bytes decode_base64(std::string_view text);
std::string encode_base64(const Bytes& bytes);
std::string encode_base64(std::string_view bytes);

}  // namespace qw::engine
