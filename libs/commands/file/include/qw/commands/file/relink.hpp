#pragma once
// Finding the files that placed graphics link to when a document is opened
// from a folder other than the one it was made in: the candidate places
// beside the document and in its Links folder, the image loader the IDML
// reader asks for linked pictures, and the relinking of a document's
// assets after an open.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::commands {

// Links and references longer than this are left alone.
inline constexpr std::size_t kMaxLinkBytes = 131072;

// The places a linked file is looked for, in order: the reference itself,
// then (with a base folder) the reference's safe parts under the folder,
// the parts after its last Links folder under <base>/Links, and its last
// part under the folder and under <base>/Links. Not made unique.
std::vector<std::string> link_candidates(std::string_view reference, const std::optional<std::string>& base_folder);

// A path made absolute against the current folder without touching links:
// "." and repeated separators dropped, ".." kept.
std::string absolute_link_path(const std::string& path);

// Link reference → the absolute path that answered it during one import.
using LinkMap = std::map<std::string, std::string, std::less<>>;

// The bytes of the first candidate of the reference that the read
// confinement allows and that can be read; records the path that answered
// in `links`.
std::optional<engine::Bytes> load_linked_image(const std::optional<std::string>& base_folder, LinkMap& links,
                                               std::string_view reference);

// Every asset whose link names no readable regular file is pointed at the
// first candidate beside the base folder that is one (absolute, links not
// resolved); links that nothing answers stay as they were.
void relink_assets_beside(doc::Document& document, const std::optional<std::string>& base_folder);

}  // namespace qw::commands
