#pragma once
// The placed files of a document written into an output folder as ordinary
// files with portable names, and a copy of the document whose assets link
// to those files. Copying links and packaging a document both use it.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/output_folder.hpp"

namespace qw::engine {

struct RelinkedCopy {
  doc::Document document;
  std::vector<std::string> written;  // the paths written, in order
};

// The bytes of every asset that the document's items use (only those in
// `filter` when given) that has bytes, each written into `folder` (a
// folder under the root, made here) under the last segment of its link or
// its name, made portable and unique; the copy's assets link to the files
// written, as `folder` was given joined with the name. The document held
// is what is written: linked files are not read again. A write error ends
// it; files written before stay.
Result<RelinkedCopy, std::string> copy_and_relink_assets(const doc::Document& document, const OutputRoot& root,
                                                        const std::filesystem::path& folder,
                                                        const std::optional<std::set<doc::AssetId>>& filter);

}  // namespace qw::engine
