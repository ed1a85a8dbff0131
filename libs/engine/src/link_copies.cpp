/*
 * Writes the assets a document uses into an output folder and returns a copy of the document whose
 * links name the written files. The first failed write ends the work with its error, and files
 * written before it stay on disk.
 */
#include "qw/engine/link_copies.hpp"

#include <fmt/format.h>

#include "fd_support.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

Result<RelinkedCopy, std::string> copy_and_relink_assets(const doc::Document& document, const OutputRoot& root,
                                                        const std::filesystem::path& folder,
                                                        const std::optional<std::set<doc::AssetId>>& filter) {
  if (auto made = check_output_dir(root, folder); !made) return fail(std::move(made.error()));
  RelinkedCopy out{clone_document_snapshot(document), {}};
  std::vector<std::string> used_names;
  for (doc::AssetId id : doc::collect_used_asset_ids(document)) {
    if (filter && !filter->contains(id)) continue;
    auto it = out.document.assets.find(id);
    // An asset without data has nothing to write, so it keeps the link it had.
    if (it == out.document.assets.end() || it->second->data->empty()) continue;
    const doc::Asset& asset = *it->second;
    // Two assets that are both called photo.png become "photo.png" and "photo 2.png".
    const std::string name = unique_file_name(
        sanitize_file_name(asset.link ? *asset.link : asset.name, fmt::format("asset-{}", id)), used_names);
    const std::filesystem::path path = folder / name;
    if (auto written = write_output_file(root, path, *asset.data); !written) return fail(std::move(written.error()));
    const std::string shown = fd_detail::display_path(path.native());
    // mut() may give the copy a record of its own, so `asset` is not read after this point.
    it->second.mut().link = shown;
    out.written.push_back(shown);
  }
  return out;
}

}  // namespace qw::engine
