#pragma once
// The Links panel (linked stories, placed graphics and linked text files
// with their state and actions) and the Preflight panel (the problems the
// checks find, each row leading to its object). Both ask the engine again
// only when the document has changed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/record_values.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

inline constexpr std::uint32_t kAmber = 0xFF2CB3E8;  // 232, 179, 44 as ImGui packs it
inline constexpr std::uint32_t kRed = 0xFF4B4BE5;    // 229, 75, 75

// The status cell of a link: its English text and whether it is amber,
// red or weak.
enum class LinkTone : std::uint8_t { weak, amber, red, text };
struct LinkCell {
  std::string text;
  LinkTone tone = LinkTone::weak;
  bool operator==(const LinkCell&) const = default;
};
LinkCell link_status_cell(const json::Value& entry);
// "3 · 120 ppi (+1)": the first use's page ("PB" on a parent), its
// resolution and the count of further uses; amber below 150 ppi; "unused"
// without uses.
LinkCell link_use_cell(const json::Value& entry);
// The id a row is known by: its "asset", else its "story", else 0 (so a
// row without either can still be selected).
std::uint64_t link_row_id(const json::Value& entry);
// The parameters that name a link for the link commands.
json::Value link_target(const json::Value& list, std::uint64_t id);

// "2 errors, 1 warnings", or "No errors" without findings.
std::string preflight_summary_text(std::string_view language, std::span<const doc::PreflightIssue> findings);

void show_links_panel(AppState& state, uikit::Window& window);
void show_preflight_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
