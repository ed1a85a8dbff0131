#pragma once
// The Links panel's commands that change links: another file for a placed
// graphic or a linked story, reloading changed files, and keeping only the
// copy in the document.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/commands/longdoc/place_text.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// "links.relink", "links.update" and "links.embed", in table order.
std::vector<engine::CommandDescriptor> link_commands();

// A linked text file read whole: a regular file of at most 256 MiB under
// the automation read root; plain errors naming the path.
struct LinkedText {
  std::string bytes;
  FileFingerprint fingerprint;
};
Result<LinkedText, engine::CommandError> read_linked_text(std::string_view path);

// The last component of a path, or the whole path when it has none.
std::string link_display_name(std::string_view path);

}  // namespace qw::commands
