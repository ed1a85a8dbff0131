/*
 * Holds the fixed table of panels and everything that is answered from it: ids for loosely written
 * names, titles, and whether a layout names only known panels. It also links DockLayout with the
 * simpler fields of UiState. build_default_layout reads the dock tab, the floating list and the
 * open panel to make a layout, and rebuild_floating_list writes the floating list back from one.
 * Layout changes themselves go through apply_docking_action.
 */
#include "qw/desktop/docking/panels.hpp"

#include <algorithm>
#include <cmath>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop::docking {
namespace {

// Row order matters: the first three rows form the dock column and the rest the icon column, and
// name lookups take the first row that matches. The title is also the text handed to
// translate_ui_text, so rewording one changes what gets looked up.
constexpr PanelDescriptor kPanels[] = {
    {"properties", "Properties", "panel-properties"},
    {"pages", "Pages", "panel-pages"},
    {"layers", "Layers", "panel-layers"},
    {"stroke", "Stroke", "panel-stroke"},
    {"swatches", "Swatches", "panel-swatches"},
    {"color", "Color", "panel-color"},
    {"gradient", "Gradient", "tool-gradient"},
    {"effects", "Effects", "panel-effects"},
    {"paragraphStyles", "Paragraph Styles", "panel-pstyles"},
    {"characterStyles", "Character Styles", "panel-cstyles"},
    {"character", "Character", "panel-character"},
    {"typography", "Typography", "panel-typography"},
    {"glyphs", "Glyphs", "panel-character"},
    {"paragraph", "Paragraph", "panel-paragraph"},
    {"textWrap", "Text Wrap", "panel-wrap"},
    {"table", "Table", "panel-table"},
    {"align", "Align", "panel-align"},
    {"pathfinder", "Pathfinder", "tool-scissors"},
    {"flexLayout", "Flex Rodove", "panel-flex"},
    {"links", "Links", "panel-links"},
    {"info", "Info", "panel-info"},
    {"preflight", "Preflight", "panel-preflight"},
    {"attributes", "Attributes", "panel-attributes"},
    {"conditions", "Conditional Text", "panel-conditions"},
    {"notes", "Notes", "panel-notes"},
    {"library", "Library", "panel-library"},
    {"hyperlinks", "Hyperlinks", "panel-hyperlinks"},
    {"bookmarks", "Bookmarks", "panel-bookmarks"},
    {"articles", "Articles", "panel-articles"},
    {"tags", "Tags", "panel-tags"},
    {"book", "Book", "panel-library"},
    {"states", "Object States", "panel-articles"},
    {"buttons", "Buttons and Forms", "panel-articles"},
    {"liquid", "Liquid Rodove", "panel-pages"},
    {"media", "Media", "panel-articles"},
    {"transitions", "Page Transitions", "panel-pages"},
    {"trackChanges", "Track Changes", "panel-articles"},
    {"scripts", "Scripts", "panel-library"},
    {"dataMerge", "Data Merge", "panel-datamerge"},
};

std::string_view trim(std::string_view s) { return utf8::trim_white_space(s); }

// True only for an id in its registered spelling: "Layers" finds a row but differs from its id
// "layers", so it fails.
bool registered_exactly(std::string_view id) {
  auto kind = panel_kind_from_id(id);
  return kind && *kind == id;
}

}  // namespace

std::span<const PanelDescriptor> panel_registry() { return kPanels; }
// The 3 here and in icon_column_panels must stay equal, or a panel would fall into both columns or
// neither. build_default_layout lists the same three ids by hand.
std::span<const PanelDescriptor> dock_column_panels() { return std::span<const PanelDescriptor>(kPanels).first(3); }
std::span<const PanelDescriptor> icon_column_panels() { return std::span<const PanelDescriptor>(kPanels).subspan(3); }

// Needs the exact id; loosely written names have to go through panel_kind_from_id first.
std::optional<PanelDescriptor> find_panel_info(std::string_view id) {
  for (const PanelDescriptor& p : kPanels)
    if (p.id == id) return p;
  return std::nullopt;
}

namespace {

// Whether a name given for a panel names this row: trimmed of white space,
// its id or its English title, ASCII letters in either case.
bool panel_name_matches(std::string_view name, const PanelDescriptor& row) {
  const std::string_view t = trim(name);
  return equal_ignoring_ascii_case(t, row.id) || equal_ignoring_ascii_case(t, row.title);
}

}  // namespace

// Accepts an id or an English title, so " page transitions " gives "transitions". The view
// returned points at the static table and not at text, so it stays valid after the input is gone.
std::optional<std::string_view> panel_kind_from_id(std::string_view text) {
  for (const PanelDescriptor& p : kPanels)
    if (panel_name_matches(text, p)) return p.id;
  return std::nullopt;
}

// An id that is not in the table is passed to the translation itself, so the caller still gets a
// title to show.
std::string panel_display_title(std::string_view language, std::string_view panel) {
  for (const PanelDescriptor& p : kPanels)
    if (p.id == panel) return std::string(translate_ui_text(language, p.title));
  return std::string(translate_ui_text(language, panel));
}

PanelSizeLimits panel_size_limits() { return {}; }

// The argument is ignored: every panel gets the same default permissions.
PanelPermissions panel_permissions(std::string_view) { return {}; }

// The structural check must come first. collect_layout_entries stops silently at its limits, and
// only a layout within them is sure to have all its ids compared with the registry.
bool layout_is_valid(const DockLayout& layout) {
  if (validate_layout(layout)) return false;
  for (std::string_view id : collect_layout_entries(layout))
    if (!registered_exactly(id)) return false;
  return true;
}

// Starts from one group of three tabs, adds a floating group for each usable entry of ui.floating,
// and lastly adds the open panel as a tab. Names are converted to registry ids on the way in, and
// a dock_tab that is not among the three leaves the first tab active.
DockLayout build_default_layout(const UiState& ui) {
  DockLayout layout;
  std::vector<PanelId> tabs = {"properties", "pages", "layers"};
  std::size_t active = 0;
  if (auto it = std::find(tabs.begin(), tabs.end(), ui.dock_tab); it != tabs.end())
    active = static_cast<std::size_t>(it - tabs.begin());
  layout.root = Node::tabs(tabs, active);
  for (const auto& [id, where] : ui.floating) {
    auto kind = panel_kind_from_id(id);
    // Skips panels already placed, so a floating entry for "pages" is dropped because it is a tab
    // by now. Without this the layout would hold a duplicate id.
    if (!kind || layout_contains_panel(layout, *kind)) continue;
    if (!std::isfinite(where[0]) || !std::isfinite(where[1])) continue;
    // The list stores only a position, so each panel gets its own group with a fixed size of 280
    // by 360.
    layout.floating.push_back(Floating{{PanelId(*kind)}, 0, FloatRect{where[0], where[1], 280, 360}});
  }
  if (ui.open_panel)
    if (auto kind = panel_kind_from_id(*ui.open_panel); kind && !layout_contains_panel(layout, *kind)) {
      // The root was set to a tabs node above, so as_tabs cannot be null here.
      TabsNode& t = *layout.root->as_tabs();
      t.panels.emplace_back(*kind);
      // The open panel overrides dock_tab: with "pages" as the dock tab and "stroke" open, there
      // are four tabs and active is 3.
      t.active = t.panels.size() - 1;
    }
  return layout;
}

// Follows the order of collect_layout_entries, so docked panels come before floating ones. None
// means that the layout is empty or holds only this panel.
std::optional<PanelId> first_other_panel(const DockLayout& layout, std::string_view panel) {
  for (std::string_view id : collect_layout_entries(layout))
    if (id != panel) return PanelId(id);
  return std::nullopt;
}

// Anchors the panel to the first other one in the layout, or to nothing if there is none, and
// turns a docking error into its text.
Status open_panel_in_layout(DockLayout& layout, std::string_view panel) {
  if (auto e = apply_docking_action(layout, action::Open{PanelId(panel), first_other_panel(layout, panel)}))
    return error(std::string(docking_error_text(*e)));
  return {};
}

// Writes one entry per panel, not per group: three panels floating together at 50, 60 give three
// entries with that same point. Size, active tab and grouping are not kept in the list.
void rebuild_floating_list(UiState& ui, const DockLayout& layout) {
  ui.floating.clear();
  for (const Floating& g : layout.floating)
    for (const PanelId& p : g.panels) ui.floating.emplace_back(p, UiPoint{g.rect.x, g.rect.y});
}

}  // namespace qw::desktop::docking
