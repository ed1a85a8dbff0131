#pragma once
// Placed files held once per document: images, PDF pages, SVG, media
// posters. Items refer to them by id (a graphic's `asset`, a media
// poster). The bytes are a shared buffer that snapshots and equal assets
// share; document.json does not hold them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/shared.hpp"

namespace qw::doc {

using AssetId = std::uint64_t;
using AssetBytes = Shared<std::vector<std::uint8_t>>;

struct Asset {
  static constexpr std::string_view kRecordName = "struct Asset";
  AssetId id = 0;  // its key in the asset map
  std::string name;
  std::string mime;
  std::optional<std::string> link;  // absent: embedded
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pixels;  // width, height
  // The page of a multi-page file; never 0. The file form writes an absent
  // page as 0.
  std::optional<std::uint32_t> page;
  AssetBytes data;
  bool operator==(const Asset&) const = default;
};

}  // namespace qw::doc
