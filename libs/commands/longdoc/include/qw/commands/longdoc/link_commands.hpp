#pragma once
// The Links panel's commands that change links: another file for a placed
// graphic or a linked story, reloading changed files, and keeping only the
// copy in the document.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/commands/longdoc/place_text.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// "links.relink", "links.update" and "links.embed", in table order.
std::vector<engine::CommandDescriptor> link_commands();

// "links.copyTo": the placed files written into one folder and relinked
// to the copies (with the package and print rows).
std::vector<engine::CommandDescriptor> link_copy_commands();

// A folder that files are written into: a real folder (made when missing),
// never a link to one, held open so every file lands beneath it.
class OutputFolder {
 public:
  static Result<OutputFolder, std::string> open(std::string_view path);
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&&) = delete;
  ~OutputFolder();
  // Through a temporary file in the folder that then replaces `name`.
  Result<void, std::string> write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  explicit OutputFolder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The last component of `source` with control characters and
// "*/:<>?\| replaced by underscores, cut to 200 bytes, trailing full stops
// and spaces dropped and device names avoided; `fallback` when nothing is
// left.
std::string safe_package_file_name(std::string_view source, std::string_view fallback);
// `name`, or its stem, a space, 2, 3, … and its extension: the first not in
// `used` (compared after Unicode normalisation), which it then joins.
std::string unique_package_file_name(const std::string& name, std::set<std::string>& used);

// A linked text file read whole: a regular file of at most 256 MiB under
// the automation read root; plain errors naming the path.
struct LinkedText {
  std::string bytes;
  FileFingerprint fingerprint;
};
Result<LinkedText, engine::CommandError> read_linked_text(std::string_view path);

}  // namespace qw::commands
