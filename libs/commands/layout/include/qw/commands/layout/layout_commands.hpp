#pragma once
// The page, spread and layer group of the command table, and the page
// resize that other layout commands share.
#include <cstdint>
#include <optional>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands {

// The rows of the layout group, in table order.
std::vector<engine::CommandDescriptor> layout_commands();
// The liquid layout group: page rules, object settings, liquid guides and
// alternate layouts.
std::vector<engine::CommandDescriptor> liquid_commands();
// The parent-item override rows, which open the group of parent
// overrides, blend space and preferences.
std::vector<engine::CommandDescriptor> parent_override_commands();
// The ruler guide group.
std::vector<engine::CommandDescriptor> guide_commands();

// The most pages one "layout.pages.insert" adds; one spread holds at most
// engine::kMaxSpreadPages, and page sides stay within engine::kMaxPageSide
// (what "file.new" accepts, 216 in).
inline constexpr std::uint64_t kMaxInsertPages = 9999;
// The most pages a document holds.
inline constexpr std::uint64_t kMaxDocumentPages = doc::kMaxDocumentPages;
using engine::kMaxPageSide;
using engine::kMaxSpreadPages;

// Resizes the pages with the given 1-based numbers (a number listed twice
// is resized twice; one that names no page is skipped) to the width and
// height given, each clamped to 1..15552, keeping the reference point
// `anchor` (0..8, row by row from the top left) of each page in place. The
// other pages of the spread and the objects over them move along; the
// objects of the page keep their place relative to the anchor, then follow
// the page's liquid rule.
void resize_pages(doc::Document& document, const std::vector<std::uint64_t>& page_numbers,
                  std::optional<double> width, std::optional<double> height, unsigned anchor);

}  // namespace qw::commands
