/*
 * Makes folders and files below one output folder and refuses output paths that lead out of it.
 * prepare_output_root opens the folder and keeps its descriptor; an output path is then compared
 * with the requested root by components and walked one name at a time from that descriptor. New
 * contents go to a temporary file beside the target, and commit renames it into place, so a write
 * that fails before the rename leaves the old target as it was. The last functions shape names so
 * that they fit in such a folder and do not collide.
 */
#include "qw/engine/output_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "fd_support.hpp"
#include "qw/base/utf8.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/param_faults.hpp"
#include "qw/engine/result_rows.hpp"

namespace qw::engine {
namespace fs = std::filesystem;
using fd_detail::display_path;
using fd_detail::Fd;
using fd_detail::retry_eintr;

namespace {

constexpr std::string_view kTempPrefix = ".quirewright-package-";
constexpr std::string_view kTempSuffix = ".tmp";
// Bounds the search for an unused temporary name in create_output_temp.
constexpr int kTempNameTries = 65536;

// The C library's text for the error number and the number.
std::string os_error_with_number(int err) {
  return fmt::format("{} (os error {})", fd_detail::os_error_text(err), err);
}

std::string shown(const fs::path& path) { return display_path(path.native()); }

auto refuse(const fs::path& path, std::string_view reason) { return fail(fmt::format("{}: {}", shown(path), reason)); }

auto system_error(const fs::path& path, int err) { return refuse(path, os_error_with_number(err)); }

// The system error of a call on a temporary file (or its folder).
auto temp_error(const fs::path& path, std::string_view error, const std::string& temp) {
  return fail(fmt::format("{}: {} at path \"{}\"", shown(path), error, temp));
}

// The path's components: a leading "/" is one, repeated and trailing
// separators and "." other than a leading one are dropped, ".." is kept.
std::vector<std::string> components(const fs::path& path) {
  const std::string& text = path.native();
  std::vector<std::string> out;
  if (!text.empty() && text[0] == '/') out.emplace_back("/");
  std::size_t start = 0;
  // Runs one step past the end so that the last name is taken too. "/a//b/./c" gives "/", "a", "b"
  // and "c".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '/') continue;
    std::string_view part(text.data() + start, i - start);
    start = i + 1;
    if (part.empty() || (part == "." && !out.empty())) continue;
    out.emplace_back(part);
  }
  return out;
}

// Compares whole components, so "/out/a" is no prefix of "/out/ab". A path is a prefix of itself,
// which lets the root itself pass as an output folder.
bool starts_with(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool starts_with(const fs::path& path, const fs::path& prefix) {
  return starts_with(components(path), components(prefix));
}

// Works on the text alone, without asking the file system: "/a//b/" and "/a/b" are the same, while
// a link and its destination are not.
bool same_path(const fs::path& a, const fs::path& b) { return a.native() == b.native() || components(a) == components(b); }

// The parent as the path without its last component; none when empty.
std::optional<fs::path> parent_of(const fs::path& path) {
  fs::path parent = path.parent_path();
  // A bare name such as "a.txt" has no parent here, and neither has "/", whose parent_path is
  // itself.
  if (parent.empty() || (!path.has_filename() && parent == path)) return std::nullopt;
  return parent;
}

std::optional<std::string> real_path(const fs::path& path) {
  int err = 0;
  return fd_detail::real_path(path.native(), err);
}

// Whether an open folder lies beneath the root's folder, by the paths the
// kernel holds for both descriptors.
bool inside_root(const OutputRoot& root, int fd) {
  const auto real = fd_detail::descriptor_path(fd);
  const auto inside = fd_detail::descriptor_path(root.descriptor());
  // If the kernel gives no path for one of the two, the answer is no and the folder is refused.
  return real && inside && starts_with(fs::path(*real), fs::path(*inside));
}

// The open folder below the root, reached one name at a time beneath the
// root's descriptor; folders on the way may be links that stay inside.
Result<Fd, std::string> open_below(const OutputRoot& root, const fs::path& folder, bool make) {
  const std::vector<std::string> all = components(folder);
  const std::vector<std::string> base = components(root.requested());
  // Opening "." gives the walk a descriptor of its own, which it can drop at each step while the
  // root's stays open.
  Fd current(::openat(root.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.valid()) return system_error(root.requested(), errno);
  fs::path at = root.requested();
  // With O_NOFOLLOW a link makes the open fail, which leads it into the separate check below.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  // The caller has checked that the root is a prefix, so the walk starts behind it: for the root
  // "/out" and the folder "/out/a/b" it opens "a" and then "b".
  for (std::size_t i = base.size(); i < all.size(); ++i) {
    const std::string& name = all[i];
    at /= name;
    // components() keeps "..", and a path such as "/out/../x" passes the prefix check, so it has
    // to be stopped here.
    if (name == "..") return refuse(folder, "output directory resolves outside the selected directory");
    int fd = ::openat(current.get(), name.c_str(), kFlags);
    bool made = false;
    if (fd < 0 && errno == ENOENT && make) {
      // Another process may make the same folder between the two calls. EEXIST is therefore
      // accepted, and the open that follows decides what stands there.
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) return system_error(at, errno);
      made = true;
      fd = ::openat(current.get(), name.c_str(), kFlags);
    }
    if (fd < 0) {
      // Saved because fstatat may overwrite errno before the last branch reports it.
      const int err = errno;
      struct stat st {};
      if (::fstatat(current.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return system_error(at, errno);
      if (made && !S_ISDIR(st.st_mode))
        return refuse(at, "output directory was redirected while it was being created");
      if (S_ISLNK(st.st_mode)) {
        // Only a folder on the way may be reached through a link, and only
        // one that stays inside the selected folder (checked below).
        if (i + 1 == all.size()) return refuse(at, "refusing a redirected output directory");
        // Opened again, this time following the link. The place reached is then judged by the
        // descriptor and not by the name, which could change in between.
        fd = ::openat(current.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return refuse(at, "refusing a redirected output directory");
        // Checked before anything is made beyond it.
        if (!inside_root(root, fd)) {
          ::close(fd);
          return refuse(folder, "output directory resolves outside the selected directory");
        }
      } else if (!S_ISDIR(st.st_mode)) {
        return refuse(at, "output path is not a directory");
      } else {
        return system_error(at, err);
      }
    }
    current = Fd(fd);
  }
  return current;
}

// The check by components comes first, so a path outside the root is refused before any folder is
// opened or made.
Result<Fd, std::string> open_output_dir(const OutputRoot& root, const fs::path& folder, bool make) {
  if (!starts_with(folder, root.requested())) return refuse(folder, "output path is outside the selected directory");
  return open_below(root, folder, make);
}

// The file's open folder, its name and what stands there now.
struct FileSlot {
  Fd folder;
  std::string name;
  bool exists = false;
  // Means something only when `exists` is true, and stays 0 otherwise.
  mode_t mode = 0;
};

// Opens the parent folder, making it if asked, and looks at the entry without creating the file. A
// missing entry is the normal case for a new file and leaves `exists` false; a link, a folder or
// another special file is refused.
Result<FileSlot, std::string> open_file_slot(const OutputRoot& root, const fs::path& file, bool make) {
  const std::optional<fs::path> parent = parent_of(file);
  if (!parent) return refuse(file, "output file has no parent directory");
  auto folder = open_output_dir(root, *parent, make);
  if (!folder) return fail(std::move(folder.error()));
  if (!starts_with(file, root.requested())) return refuse(file, "output file is outside the selected directory");
  FileSlot slot{std::move(*folder), file.filename().string(), false, 0};
  struct stat st {};
  // Looks at the entry itself, so a link is seen as a link and not as the file it leads to.
  if (::fstatat(slot.folder.get(), slot.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return system_error(file, errno);
    return slot;
  }
  if (S_ISLNK(st.st_mode)) return refuse(file, "refusing to replace a redirected output file");
  if (!S_ISREG(st.st_mode)) return refuse(file, "output path is not a regular file");
  slot.exists = true;
  // Drops the file type and keeps the permission, set-id and sticky bits, the part that fchmod
  // takes.
  slot.mode = st.st_mode & 07777;
  return slot;
}

// A nonzero error number is worded by the system; zero means that the failure brings its own text.
std::string fill_error(const fd_detail::FillFailure& failure) {
  return failure.error ? os_error_with_number(failure.error) : failure.text;
}

// Device and inode together identify a file or folder. A failed fstat counts as different, which
// makes commit refuse.
bool same_inode(int a, int b) {
  struct stat sa {}, sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Canonically decomposed and fully case-folded, for comparing names.
std::string folded(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status)) return std::string(name);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  icu::UnicodeString out = nfd->normalize(text, status);
  out.foldCase(U_FOLD_CASE_DEFAULT);
  // Case folding can leave text that is no longer decomposed, so it is normalized a second time.
  // "É" as one character and "e" followed by a combining acute then give the same bytes.
  out = nfd->normalize(out, status);
  // If ICU fails, the name is compared as it stands.
  if (U_FAILURE(status)) return std::string(name);
  std::string bytes;
  out.toUTF8String(bytes);
  return bytes;
}

// Expects the part before the first dot. Folding makes "CON" and "Con" match as well.
bool is_reserved_device_name(std::string_view stem) {
  const std::string f = folded(stem);
  if (f == "con" || f == "prn" || f == "aux" || f == "nul") return true;
  for (int digit = 1; digit <= 9; ++digit)
    if (reserved_device_name(f, digit)) return true;
  return false;
}

}  // namespace

// Makes the folder and its missing parents, the outermost first. Parents may be links to folders,
// but the folder itself may be one only if links_allowed says so.
Result<void, std::string> ensure_output_dir(const fs::path& path, bool links_allowed) {
  // c_str() would end at the NUL and name a different folder.
  if (path.native().find('\0') != std::string::npos) return refuse(path, "file name contained an unexpected NUL byte");
  struct stat st {};
  // lstat reports a link as a link, so the case can be told apart from a real folder.
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      if (links_allowed && ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return {};
      return refuse(path, "refusing a redirected output directory");
    }
    return refuse(path, "output path is not a directory");
  }
  if (errno != ENOENT) return system_error(path, errno);
  const fs::path parent = path.parent_path();
  // The recursion ends at an empty parent, as for a relative name, or at a path that is its own
  // parent.
  if (!parent.empty() && parent != path)
    if (auto made = ensure_output_dir(parent, true); !made) return made;
  // A folder made by someone else in the meantime is fine; the lstat after it settles what is
  // there.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return system_error(path, errno);
  if (::lstat(path.c_str(), &st) != 0) return system_error(path, errno);
  if (!S_ISDIR(st.st_mode)) return refuse(path, "output directory was redirected while it was being created");
  return {};
}

// A fault already noted in the running command's parameters, or a refused path, ends this before
// anything on disk is touched. The path is checked once as given and once as resolved after
// opening.
Result<OutputRoot, std::string> prepare_output_root(std::string_view dir) {
  if (std::optional<std::string> fault = running_command_param_fault()) return fail("nothing written: " + *fault);
  if (auto refusal = check_automation_write(dir)) return fail(std::move(*refusal));
  const fs::path path{std::string(dir)};
  if (auto made = ensure_output_dir(path, false); !made) return fail(std::move(made.error()));
  // Opened without following a link swapped in since: from here on every
  // folder and file is reached beneath this descriptor.
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    // With O_NOFOLLOW, ELOOP tells that the last component is a link.
    if (errno == ELOOP) return refuse(path, "refusing a redirected output directory");
    if (errno == ENOTDIR) return refuse(path, "output path is not a directory");
    return system_error(path, errno);
  }
  std::optional<std::string> resolved = fd_detail::descriptor_path(fd.get());
  if (!resolved) resolved = real_path(path);
  if (!resolved) return system_error(path, errno);
  // The folder opened must still be one the confinement grants.
  if (auto refusal = check_automation_write(*resolved)) return fail(std::move(*refusal));
  OutputRoot root;
  root.requested_ = path;
  root.resolved_ = fs::path(*resolved);
  // Copies of the root share this one descriptor, which is closed when the last copy goes. An
  // OutputTemp holds such a copy, so it can still commit after the caller's root is gone.
  root.fd_ = std::shared_ptr<const int>(new int(fd.release()), [](const int* p) {
    ::close(*p);
    delete p;
  });
  return root;
}

// Missing folders are made on the way, so success means that the folder exists and could be
// opened.
Result<void, std::string> check_output_dir(const OutputRoot& root, const fs::path& folder) {
  auto opened = open_output_dir(root, folder, true);
  if (!opened) return fail(std::move(opened.error()));
  return {};
}

// Makes missing parent folders but not the file. The result tells whether a regular file already
// stands there.
Result<bool, std::string> check_output_file(const OutputRoot& root, const fs::path& file) {
  auto slot = open_file_slot(root, file, true);
  if (!slot) return fail(std::move(slot.error()));
  return slot->exists;
}

// What a temporary file needs until it is committed or dropped. The folder stays open so that the
// rename and the removal act on that folder even if its path now leads elsewhere.
struct OutputTemp::Held {
  OutputRoot root;
  fs::path target;
  Fd folder;
  Fd file;
  std::string name;       // the target's name in the folder
  std::string temp_name;  // the temporary file's
  // Set after the rename, when the temporary name no longer exists.
  bool done = false;
};

OutputTemp::OutputTemp(std::unique_ptr<Held> held) : held_(std::move(held)) {
  shown_ = shown(held_->target.parent_path() / held_->temp_name);
}

OutputTemp::OutputTemp(OutputTemp&&) noexcept = default;

OutputTemp::~OutputTemp() {
  // A moved-from object holds nothing, and a committed one has no temporary file left to remove.
  if (!held_ || held_->done) return;
  held_->file.reset();
  ::unlinkat(held_->folder.get(), held_->temp_name.c_str(), 0);
}

int OutputTemp::descriptor() const { return held_->file.get(); }

// Flushes and closes the file first, so that write errors show up while the old target is still in
// place. A failure before the rename leaves `done` false, and the destructor then removes the
// temporary file.
Result<void, std::string> OutputTemp::commit() && {
  Held& h = *held_;
  if (retry_eintr([&] { return ::fsync(h.file.get()); }) != 0)
    return temp_error(h.target, os_error_with_number(errno), shown_);
  if (const int err = h.file.close_checked()) return temp_error(h.target, os_error_with_number(err), shown_);
  // A link or folder planted at the target or on the way to it since the
  // file was begun is refused; the folder reached must be the one held.
  auto again = open_file_slot(h.root, h.target, false);
  if (!again) return fail(std::move(again.error()));
  // The path is walked afresh without making folders, and may now lead to another folder than the
  // one that holds the temporary file. The inode comparison notices that.
  if (!same_inode(again->folder.get(), h.folder.get()))
    return refuse(h.target.parent_path(), "refusing a redirected output directory");
  // Both names lie in the same folder and so on one file system, where a rename replaces the
  // target in one step.
  if (::renameat(h.folder.get(), h.temp_name.c_str(), h.folder.get(), h.name.c_str()) != 0)
    return temp_error(h.target, os_error_with_number(errno), shown_);
  h.done = true;
  // The rename reaches the disk with its folder; the file is complete
  // whether or not this flush succeeds.
  retry_eintr([&] { return ::fsync(h.folder.get()); });
  return {};
}

// With keep_mode the file gets exactly `mode`; without it, 0666 less the process's umask. The
// caller fills the returned file and then commits it.
Result<OutputTemp, std::string> create_output_temp(const OutputRoot& root, const fs::path& file, bool keep_mode,
                                                   mode_t mode) {
  const std::optional<fs::path> parent = parent_of(file);
  if (!parent) return refuse(file, "output file has no parent directory");
  auto folder = open_output_dir(root, *parent, true);
  if (!folder) return fail(std::move(folder.error()));
  auto held = std::make_unique<OutputTemp::Held>();
  held->root = root;
  held->target = file;
  held->folder = std::move(*folder);
  held->name = file.filename().string();
  // O_EXCL turns a name already in use into EEXIST, which just leads to another random name. Other
  // errors end the search at once.
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    held->temp_name = fmt::format("{}{}{}", kTempPrefix, fd_detail::random_name_part(), kTempSuffix);
    held->file = Fd(::openat(held->folder.get(), held->temp_name.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (held->file.valid()) break;
    if (errno != EEXIST) return temp_error(file, os_error_with_number(errno), shown(*parent));
  }
  if (!held->file.valid()) return refuse(file, "too many temporary files exist");
  // From here on the OutputTemp owns the file, so a failed fchmod removes it as well.
  OutputTemp temp(std::move(held));
  // fchmod is not reduced by the umask, unlike the mode given to openat.
  if (keep_mode && retry_eintr([&] { return ::fchmod(temp.descriptor(), mode); }) != 0)
    return temp_error(file, os_error_with_number(errno), temp.path());
  return temp;
}

// An existing target hands its permissions on to the file that replaces it. If filling fails, the
// temporary file is dropped and the target keeps its old contents.
Result<void, std::string> write_output_file(const OutputRoot& root, const fs::path& file, std::string_view bytes) {
  auto slot = open_file_slot(root, file, true);
  if (!slot) return fail(std::move(slot.error()));
  auto temp = create_output_temp(root, file, slot->exists, slot->mode);
  if (!temp) return fail(std::move(temp.error()));
  if (auto written = fd_detail::fill_with_bytes(temp->descriptor(), bytes); !written)
    return temp_error(file, fill_error(written.error()), temp->path());
  return std::move(*temp).commit();
}

Result<void, std::string> write_output_file(const OutputRoot& root, const fs::path& file,
                                            const std::vector<std::uint8_t>& bytes) {
  return write_output_file(root, file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Replaces the target with the source's contents and permissions. The target is checked before the
// source is opened, so missing parent folders are made even if the source then turns out to be
// unreadable.
Result<void, std::string> copy_file_into_output(const OutputRoot& root, const fs::path& source, const fs::path& file) {
  auto exists = check_output_file(root, file);
  if (!exists) return fail(std::move(exists.error()));
  if (*exists) {
    const auto target = real_path(file);
    const auto from = real_path(source);
    // Source and target are the same file, so there is nothing to copy.
    if (target && from && *target == *from) return {};
  }
  // Opened without blocking, so a FIFO or a device is refused, not waited on.
  Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.valid()) return system_error(source, errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return system_error(source, errno);
  if (!S_ISREG(st.st_mode)) return refuse(source, "not a regular file");
  ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);
  auto temp = create_output_temp(root, file, true, st.st_mode & 07777);
  if (!temp) return fail(std::move(temp.error()));
  if (auto copied = fd_detail::fill_with_copy(temp->descriptor(), in.get()); !copied)
    return temp_error(file, fill_error(copied.error()), temp->path());
  return std::move(*temp).commit();
}

// Accepts a name that adds exactly one component to the root; the folder is not made here.
Result<fs::path, std::string> child_output_dir(const OutputRoot& root, std::string_view name) {
  const fs::path joined = root.requested() / fs::path(std::string(name));
  const fs::path last = joined.filename();
  // An absolute name replaces the root when joined, and "a/b" has the parent "a", so the parent
  // comparison refuses both. An empty name or one that ends in "/" leaves no last component.
  if (last.empty() || last == "." || last == ".." || !same_path(joined.parent_path(), root.requested()))
    return refuse(joined, "invalid output directory name");
  return joined;
}

// Makes a usable file name out of a name or path: "C:\pics\a?b.png" becomes "a_b.png". The
// fallback is used as given, apart from the device name check, so the caller must pass one that
// needs no cleaning.
std::string sanitize_file_name(std::string_view name, std::string_view fallback) {
  std::string_view piece;
  // Keeps the last piece that is not empty, so "a/b/" gives "b". Both slashes separate, whatever
  // the platform.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (end > start) piece = name.substr(start, end - start);
    start = end + 1;
  }
  std::u32string chars = utf8::to_u32(piece);
  std::size_t first = 0, last = chars.size();
  while (first < last && u_isUWhiteSpace(static_cast<UChar32>(chars[first]))) ++first;
  while (last > first && u_isUWhiteSpace(static_cast<UChar32>(chars[last - 1]))) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) {
    char32_t c = chars[i];
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos)
      c = U'_';
    std::string encoded;
    utf8::append(encoded, c);
    // The limit is in bytes but is tested for each whole character, so no UTF-8 sequence is cut in
    // half.
    if (out.size() + encoded.size() > 200) break;
    out += encoded;
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  if (out.empty() || out == "." || out == "..") out = std::string(fallback);
  // Device names count with an extension too, so the stem ends at the first dot: "con.tar.gz"
  // becomes "_con.tar.gz".
  std::string_view stem = std::string_view(out).substr(0, out.find('.'));
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.remove_suffix(1);
  if (is_reserved_device_name(stem)) out.insert(out.begin(), '_');
  return out;
}

// Adds a number before the last extension until the name is free. With "Photo.png" in use,
// "photo.png" becomes "photo 2.png", because the two would be one file where case is ignored.
std::string unique_file_name(std::string_view name, std::vector<std::string>& used) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  std::vector<std::string> taken;
  taken.reserve(used.size());
  for (const std::string& u : used) taken.push_back(folded(u));
  std::string candidate(name);
  // Each number gives a new candidate and the list is finite, so the loop ends.
  for (std::uint64_t n = 2; std::find(taken.begin(), taken.end(), folded(candidate)) != taken.end(); ++n)
    candidate = fmt::format("{} {}{}", stem, n, extension);
  // Recorded so that the next call with the same list avoids this name too.
  used.push_back(candidate);
  return candidate;
}

}  // namespace qw::engine
