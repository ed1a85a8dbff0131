#pragma once
// Keeping a document's asset map small and consistent: reusing equal
// assets, merging assets with the same content, dropping unused ones, and
// rewriting asset references through an id map (also how item trees and
// stories copied from another document are pointed at its assets).
//
// Walks over item trees stop at depth 64; where a tree is deeper, merging
// changes nothing and every asset counts as used.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "qw/doc/document.hpp"

namespace qw::doc {

using AssetMap = std::map<AssetId, AssetRef>;
using AssetIdMap = std::unordered_map<AssetId, AssetId>;

// Same mime, page and link, and the same bytes (or both without bytes and
// linked). Names, ids and pixel sizes do not count.
bool same_asset_content(const Asset& a, const Asset& b);

// The zero-based index of the asset's page in its file, as the image
// library's page operations take it (the record counts pages from 1).
inline std::uint32_t asset_page_index(const Asset& asset) {
  const std::uint32_t page = asset.page.value_or(1);
  return page == 0 ? 0 : page - 1;
}
// A placed file the document holds no bytes of (its link was not found
// when the document was opened, or nothing was ever read): its frame shows
// the missing-picture mark instead of nothing, a light grey box over the
// content's rectangle with a frame and both diagonals in a darker grey.
// Placed media keep their own placeholder.
inline bool shows_missing_picture(const Asset& asset) {
  return asset.data->empty() && !asset.mime.starts_with("video/") && !asset.mime.starts_with("audio/");
}
inline constexpr std::uint32_t kMissingPictureFill = 0xe4e4e4;   // RGB 228, 228, 228
inline constexpr std::uint32_t kMissingPictureLines = 0x969696;  // RGB 150, 150, 150
// The width of the mark's lines, in points of the frame's own space.
inline constexpr double kMissingPictureLineWidth = 0.75;

// The lowest id of an asset equal to `asset`.
std::optional<AssetId> find_equal_asset(const AssetMap& assets, const Asset& asset);
// The id of an equal asset, or `asset` added under its own id (sharing the
// buffer of an asset with the same bytes).
AssetId intern_asset(AssetMap& assets, Asset asset);
std::set<AssetId> collect_used_asset_ids(const Document& doc);
void apply_asset_id_map(Document& doc, const AssetIdMap& map);
// Every group of equal assets keeps the one with the lowest id.
void dedupe_assets(Document& doc);
// dedupe_assets, then removes every asset nothing refers to.
void prune_unused_assets(Document& doc);
void remap_item_asset_ids(ItemRef& item, const AssetIdMap& map, int depth);
void remap_story_asset_ids(Story& story, const AssetIdMap& map, int depth);

}  // namespace qw::doc
