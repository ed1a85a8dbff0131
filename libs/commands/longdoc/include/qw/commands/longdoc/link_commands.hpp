#pragma once
// The Links panel's commands: the list of links with their status, going
// to a link, another file for a placed graphic or a linked story (one by
// one or found in a folder), reloading changed files, keeping only the
// copy in the document, and copying the placed files into a folder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/commands/longdoc/place_text.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// "links.list", "links.relink", "links.relinkFolder", "links.update",
// "links.embed" and "links.goTo", in table order.
std::vector<engine::CommandDescriptor> links_commands();

// "links.copyTo": the placed files written into one folder and relinked
// to the copies (with the package and print rows).
std::vector<engine::CommandDescriptor> link_copy_commands();

// The status of a link as the Links panel shows it: "ok", "modified",
// "missing", "embedded" (placed graphics only) or "tooLarge" (linked text
// files only).
using LinkStatus = std::string;

// The status of a placed graphic's link: "embedded" without a link,
// "missing" when its file is refused or can't be looked at or read,
// "modified" when the file's bytes differ from the copy kept, else "ok".
LinkStatus asset_link_status(const doc::Asset& asset);
// The status of a story's text-file link: "missing", "modified" (size,
// then time, then content hash), "tooLarge" (same size, another time, over
// 256 MiB) or "ok". Hashes of files whose time has settled are kept by
// path, size and time.
LinkStatus text_file_link_status(const doc::TextFileLink& link);
// Whether a file's time lies at least two seconds before `now` (or after
// it): only then can a later change not hide within the same second.
bool mtime_is_settled(std::int64_t mtime, std::int64_t now);

// A linked text file read whole: a regular file of at most 256 MiB under
// the automation read root; plain errors naming the path ("{}: not a
// file", "{}: larger than 256 MiB", "{}: {system error}") or the refusal.
struct LinkedTextFile {
  std::string bytes;
  FileFingerprint fingerprint;
};
Result<LinkedTextFile, engine::CommandError> read_linked_text_file(std::string_view path);

}  // namespace qw::commands
