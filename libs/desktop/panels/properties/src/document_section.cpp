#include "qw/desktop/panels/properties/document_section.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/panels/properties/action_rows.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/field_rule.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/page_options.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/pages.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

// The opener the program installed in a state.
struct DocumentSetupOpener {
  DialogOpener open = nullptr;
};

// `points` of space between the item above and the next one: the toolkit
// already stands its item spacing after the item above, and an item of
// its own for the space would add that spacing twice more.
void space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + points); }


// The page whose margins the block shows: a parent page while the view
// shows the parent spreads, else the document page at the view's centre.
struct MarginPage {
  doc::Margins margins;
  std::optional<std::uint64_t> parent;  // the parent spread's index
  std::uint64_t parent_pages = 1;
};

std::optional<MarginPage> margin_page(const AppState& state, const doc::Document& d) {
  const CanvasView* view = active_view(state);
  if (view && active_view_key(state) && active_view_key(state)->parents) {
    if (std::optional<SpreadPage> at = parent_page_at_view_center(state)) {
      if (at->spread < d.parents.size() && at->page < d.parents[at->spread]->pages.size()) {
        const doc::Spread& spread = *d.parents[at->spread];
        return MarginPage{spread.pages[at->page].margins, at->spread, std::max<std::uint64_t>(spread.pages.size(), 1)};
      }
    }
  }
  std::uint64_t index = page_at_view_center(state).value_or(0);
  for (const auto& spread : d.spreads) {
    if (index < spread->pages.size()) return MarginPage{spread->pages[index].margins, std::nullopt, 1};
    index -= spread->pages.size();
  }
  return std::nullopt;
}


SpinFieldSpec length_spec(std::string id, double value, geom::Unit unit, double min, double max, float width) {
  SpinFieldSpec spec;
  spec.value = value;
  spec.id_source = std::move(id);
  spec.format = LengthFormat{unit};
  spec.min = min;
  spec.max = max;
  spec.width = width;
  return spec;
}


ImU32 icon_colour(uikit::Window& window) { return bar_colors(window).at(11); }

// The page size presets by their names, the one the page has checked,
// each recorded as "page_size:<index>"; the index chosen.
std::optional<std::size_t> show_document_page_size_menu(uikit::Window& window, std::span<const std::string> names,
                                                        std::optional<std::size_t> current) {
  const bool mirrored = face_mirrored(window);
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (shaped_menu_item(window, "page_size:" + std::to_string(i), names[i], {}, true, mirrored, current == i)) {
      chosen = i;
      ImGui::CloseCurrentPopup();
    }
  return chosen;
}

void size_row(AppState& state, uikit::Window& window, const doc::Document& d) {
  const double w = d.settings.page_width, h = d.settings.page_height;
  // In a panel too narrow for them beside the preset list, the
  // orientation buttons stand under it.
  RowBlock block(state);
  block.wrap_second_column(176, 126, 0, 26);
  std::vector<std::string> page_size_preset_list;
  const std::span<const PagePreset> presets = page_size_presets();
  for (const PagePreset& p : presets) page_size_preset_list.emplace_back(tr(state, p.name));
  const std::string_view current = page_size_preset_name(w, h);
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < presets.size(); ++i)
    if (presets[i].name == current) marked = i;
  block.at(0, 0, 93);
  // The preset names as the language says them; their list is at least
  // 140 points wide, wider than the face. No label stands beside it: it
  // names itself to assistive technology.
  const WidgetResponse face =
      combo_button_face(window, "page_size", uikit::AccessibleName(tr(state, "Page Size")), tr(state, current), 93, 21);
  std::optional<std::size_t> picked;
  if (begin_face_popup(window, face, "page_size_popup", 140, 320)) {
    picked = show_document_page_size_menu(window, page_size_preset_list, marked);
    ImGui::EndPopup();
  }
  if (picked) {
    const PagePreset& p = presets[*picked];
    const bool landscape = w > h;
    send(state, "layout.documentSetup",
         json::Value::object({{"width", landscape ? p.long_side : p.short_side},
                              {"height", landscape ? p.short_side : p.long_side}}));
  }
  const bool landscape = w > h;
  block.at(126, 0, 23);
  const bool portrait_click =
      icon_toggle_button(window, "orient_portrait", "orient-portrait", !landscape, tr(state, "Portrait"), 23, 21).clicked;
  block.at(153, 0, 23);
  const bool landscape_click =
      icon_toggle_button(window, "orient_landscape", "orient-landscape", landscape, tr(state, "Landscape"), 23, 21)
          .clicked;
  if ((portrait_click && landscape) || (landscape_click && !landscape))
    send(state, "layout.documentSetup", json::Value::object({{"width", finite_or_null(h)}, {"height", finite_or_null(w)}}));
  block.end(21);
}

void size_block(AppState& state, uikit::Window& window, const doc::Document& d) {
  const geom::Unit unit = d.settings.horizontal_units;
  // Too narrow for two columns, the page count and Facing Pages stand
  // under W and H.
  // Labels wider than their 20 points (translations) move the rest along.
  const std::string_view labels[2] = {tr(state, "W:"), tr(state, "H:")};
  const float label = std::max(label_cell_width(window, labels[0], 20), label_cell_width(window, labels[1], 20));
  const float more = label - 20;
  // The second column reaches to the page count's end, or to Facing
  // Pages' where its label runs longer.
  const std::string_view facing_text = tr(state, "Facing Pages");
  const float second_end = std::max(218.0f, 126 + check_box_width(window, facing_text));
  RowBlock block(state);
  block.wrap_second_column(second_end + more, 126 + more, 0, 52);
  const char* ids[2] = {"width", "height"};
  const double values[2] = {d.settings.page_width, d.settings.page_height};
  for (int line = 0; line < 2; ++line) {
    block.at(0, line * 26.0f, label);
    right_aligned_label(window, labels[line], label, block.right_to_left());
    block.at(21 + more, line * 26.0f, 72);
    if (auto v = committed(spin_field(window, length_spec(ids[line], values[line], unit, 1, 15552, 72),
                                      uikit::AccessibleName(labels[line]))))
      send(state, "layout.documentSetup", one_key(ids[line], finite_or_null(*v)));
  }
  const std::uint64_t count = doc::total_pages(d);
  const ImVec2 icon = block.point(127 + more, 2, 17);
  paint_icon(ImGui::GetWindowDrawList(), icon, ImVec2(icon.x + 17, icon.y + 17), "page-count", icon_colour(window));
  block.at(150 + more, 0, 68);
  SpinFieldSpec pages;
  pages.value = static_cast<double>(count);
  pages.id_source = "pagecount";
  pages.format = NumberFormat{"", 0};
  // The count the document's setup takes (a count typed past it is
  // brought into it, as the field says).
  const std::optional<DeclaredRange> count_range = declared_range(state.engine, "layout.documentSetup", "pages");
  pages.min = count_range ? count_range->min : 1;
  pages.max = count_range ? count_range->max : kHuge;
  pages.width = 68;
  pages.spin_buttons = false;
  // Marked by an icon only: named for what it counts.
  if (auto v = committed(spin_field(window, pages, uikit::AccessibleName(tr(state, "Pages")))))
    if (std::optional<PickedCommand> c = page_count_command(count, *v)) send(state, c->id, std::move(c->params));
  block.at(126 + more, 26, check_box_width(window, facing_text));
  bool facing = d.settings.facing_pages;
  if (check_box(window, "facing_pages", facing, facing_text, block.right_to_left()).changed)
    send(state, "layout.documentSetup", json::Value::object({{"facingPages", facing}}));
  block.end(47);
}

void margin_block(AppState& state, uikit::Window& window, const doc::Document& d, const MarginPage& page) {
  const geom::Unit unit = d.settings.horizontal_units;
  const bool facing = d.settings.facing_pages;
  bool& linked = *ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID("margins_linked"), false);
  // Too narrow for two columns, the outside and inside margins stand under
  // the top and bottom ones; the link stays beside the first column. Just
  // too narrow for the second column's fields, they give up to 13 points.
  RowBlock block(state);
  const bool wrapped = block.wrap_second_column(207, 127, 0, 52);
  // In the narrowest panels the link closes up to the panel's edge and the
  // first column's fields give up what it needs.
  const float link_x = std::min(99.0f, block.across.width - 22);
  const float first_field = std::min(73.0f, link_x - 26);
  const float second_field = wrapped ? first_field : std::clamp(block.across.width - 147, 60.0f, 73.0f);
  struct Row {
    const char* icon;
    const char* label;
    double value;
    float x, y;
  };
  const doc::Margins& m = page.margins;
  const Row rows[4] = {
      {"margin-top", "Top", m.top, 0, 0},
      {"margin-bottom", "Bottom", m.bottom, 0, 26},
      {"margin-outside", facing ? "Outside" : "Right", m.outside, 127, 0},
      {"margin-inside", facing ? "Inside" : "Left", m.inside, 127, 26},
  };
  std::optional<doc::Margins> edited;
  for (int i = 0; i < 4; ++i) {
    const Row& r = rows[i];
    block.at(r.x, r.y + 2, 17);
    // The icon stands for the field's label: a label showing its tooltip,
    // and the field named by it.
    const std::string_view label = tr(state, r.label);
    WidgetResponse icon = allocate("micon" + std::to_string(i), 17, 17,
                                   {.heard = uikit::AccessibleName::shown(label), .kind = uikit::kind::icon_label()});
    paint_icon(ImGui::GetWindowDrawList(), icon.min, icon.max, r.icon, icon_colour(window));
    control_tooltip(window, label, icon.hovered);
    const float field = r.x > 0 ? second_field : first_field;
    block.at(r.x + 20, r.y, field);
    SpinFieldSpec spec = length_spec(r.label, r.value, unit, 0, 8000, field);
    if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(label)))) edited = edited_margins(m, i, *v, linked);
  }
  block.at(link_x, 12.5f, 22);
  if (icon_toggle_button(window, "margins_link", linked ? "link" : "link-broken", linked, tr(state, "Make all settings the same"),
                         22, 21)
          .clicked)
    linked = !linked;
  block.end(47);
  if (!edited) return;
  json::Value params = json::Value::object(
      {{"margins", json::Value::object({{"top", finite_or_null(edited->top)},
                                        {"bottom", finite_or_null(edited->bottom)},
                                        {"inside", finite_or_null(edited->inside)},
                                        {"outside", finite_or_null(edited->outside)}})}});
  if (page.parent) {
    params.set("parent", *page.parent);
    params.set("pages", index_range(0, page.parent_pages));
  }
  send(state, "layout.marginsAndColumns", std::move(params));
}

// A button across the row less 8 points at its end.
WidgetResponse wide_button(const AppState& state, uikit::Window& window, std::string_view id, std::string_view text) {
  const float width = std::max(ImGui::GetContentRegionAvail().x - 8, 60.0f);
  RowBlock(state).at(0, 0, width);
  return flat_text_button(window, id, uikit::AccessibleName(text), text, width);
}

void page_row(AppState& state, uikit::Window& window, const doc::Document& d, std::uint64_t p) {
  // The buttons close up to the page list in a narrower panel, and stand
  // under it in one too narrow for them beside it.
  RowBlock block(state);
  const float buttons = block.wrap_second_column(93 + 6 + 48, 172, 0, 26) ? 172 : std::min(172.0f, block.across.width - 48);
  const bool absolute = state.engine.prefs.absolute_page_numbers;
  std::vector<std::string> labels;
  std::size_t index = 0;
  for (const auto& spread : d.spreads)
    for (std::size_t i = 0; i < spread->pages.size(); ++i, ++index)
      labels.push_back(absolute ? std::to_string(index + 1) : doc::format_page_number(d, index));
  std::optional<std::size_t> marked;
  std::string face;
  if (!labels.empty()) {
    marked = std::min<std::size_t>(p, labels.size() - 1);
    face = labels[*marked];
  }
  block.at(0, 0, 93);
  // No label stands beside it: heard as what it picks.
  if (auto picked = dropdown_select(window, "page_pick", uikit::AccessibleName(tr(state, "Page")), face, labels, marked, 93))
    center_view_on_page(state, *picked);
  block.at(buttons, 0, 22);
  if (icon_action_button(window, "page_insert", "style-new", tr(state, "Insert Page"), 22, 21).clicked)
    send(state, "layout.pages.insert", json::Value::object({{"after", p}, {"count", 1u}}));
  block.at(buttons + 26, 0, 22);
  if (icon_action_button(window, "page_delete", "trash", tr(state, "Delete Page"), 22, 21).clicked)
    send(state, "layout.pages.delete", json::Value::object({{"pages", json::Value::array({p})}}));
  block.end(21);
}

void labelled_property_row(AppState& state, uikit::Window& window, std::string_view title, std::array<const char*, 3> ids,
                  std::array<const char*, 3> icons, std::array<const char*, 3> tips, std::array<bool*, 3> flags) {
  // After the 100-point label cell and 4 points, 14 points apart; under
  // the title in a panel too narrow for them beside it.
  RowBlock block(state);
  block.wrap_second_column(104 + 3 * 23 + 2 * 14, 104, 0, 25);
  const uikit::TextFormat format = text_format(11.5f, bar_colors(window).at(7));
  block.at(0, 0, uikit::layout_bidi_text(window, title, format)->width);
  bidi_label(window, title, format);
  for (int i = 0; i < 3; ++i) {
    block.at(104.0f + static_cast<float>(i) * (23 + 14), 1, 23);
    if (icon_toggle_button(window, ids[i], icons[i], *flags[i], tr(state, tips[i]), 23, 21).clicked)
      *flags[i] = !*flags[i];
  }
  block.end(23);
}

// The two rows of view toggles, each flag a copy the caller sends on.
void rulers_grids_row(AppState& state, uikit::Window& window, bool& document_grid, bool& baseline, bool& rulers) {
  labelled_property_row(state, window, tr(state, "Rulers & Grids"), {"grid_document", "grid_baseline", "show_rulers"},
               {"grid-document", "grid-baseline", "rulers"},
               {"Show Document Grid", "Show Baseline Grid", "Show Rulers"}, {&document_grid, &baseline, &rulers});
}

void guides_row(AppState& state, uikit::Window& window, bool& smart, bool& locked, bool& guides) {
  labelled_property_row(state, window, tr(state, "Guides"), {"guides_smart", "guides_lock", "guides_show"},
               {"guides-smart", "guides-lock", "guides-show"}, {"Smart Guides", "Lock Guides", "Show Guides"},
               {&smart, &locked, &guides});
}

}  // namespace

std::uint64_t typed_page_count(double typed) {
  double r = std::round(typed);
  std::uint64_t n = 0;
  if (std::isnan(r) || r <= 0)
    n = 0;
  else if (r >= 18446744073709551615.0)
    n = std::numeric_limits<std::uint64_t>::max();
  else
    n = static_cast<std::uint64_t>(r);
  return std::clamp<std::uint64_t>(n, 1, 9999);
}

std::optional<PickedCommand> page_count_command(std::uint64_t count, double typed) {
  const std::uint64_t n = typed_page_count(typed);
  if (n > count)
    return PickedCommand{"layout.pages.insert",
                         json::Value::object({{"count", n - count}, {"after", count == 0 ? 0 : count - 1}})};
  if (n < count) {
    return PickedCommand{"layout.pages.delete", json::Value::object({{"pages", index_range(n, count)}})};
  }
  return std::nullopt;
}

doc::Margins edited_margins(const doc::Margins& page, int field, double value, bool linked) {
  if (linked) return doc::Margins{value, value, value, value};
  doc::Margins m = page;
  switch (field) {
    case 0: m.top = value; break;
    case 1: m.bottom = value; break;
    case 2: m.outside = value; break;
    default: m.inside = value; break;
  }
  return m;
}

void set_document_setup_opener(AppState& state, DialogOpener opener) {
  state.layer_services.get<DocumentSetupOpener>().open = opener;
}

void open_document_setup(AppState& state) {
  if (const DocumentSetupOpener* opener = state.layer_services.find<DocumentSetupOpener>(); opener && opener->open)
    opener->open(state);
}

void show_document_section(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return;
  // The values shown this frame; commands sent now show from the next one.
  const std::shared_ptr<const doc::Document> held = slot->document;
  const doc::Document& d = *held;
  section_heading(window, tr(state, "Document"), rtl(state));
  size_row(state, window, d);
  space(3);
  size_block(state, window, d);
  section_heading(window, tr(state, "Margins"), rtl(state));
  if (std::optional<MarginPage> page = margin_page(state, d)) margin_block(state, window, d, *page);
  space(6);
  if (wide_button(state, window, "adjust_layout", tr(state, "Adjust Rodove")).clicked)
    open_document_setup(state);
  space(8);
  separator_line(window);
  section_heading(window, tr(state, "Page"), rtl(state));
  const std::uint64_t p = page_at_view_center(state).value_or(0);
  page_row(state, window, d, p);
  space(3);
  if (wide_button(state, window, "edit_page", tr(state, "Edit Page")).clicked)
    open_document_setup(state);
  space(8);
  separator_line(window);
  // Copies of the view settings; the toggles that are interface actions are
  // sent as such, the others written straight back.
  bool document_grid = state.ui.document_grid, baseline = state.ui.baseline_grid, rulers = state.ui.rulers;
  rulers_grids_row(state, window, document_grid, baseline, rulers);
  state.ui.document_grid = document_grid;
  if (rulers != state.ui.rulers) send(state, "view.rulers", json::Value::empty_object());
  if (baseline != state.ui.baseline_grid) send(state, "view.baselineGrid", json::Value::empty_object());
  separator_line(window);
  bool smart = state.ui.smart_guides, locked = state.ui.guides_locked, guides = state.ui.guides;
  guides_row(state, window, smart, locked, guides);
  state.ui.guides_locked = locked;
  if (guides != state.ui.guides) send(state, "view.guides", json::Value::empty_object());
  if (smart != state.ui.smart_guides) send(state, "view.smartGuides", json::Value::empty_object());
  separator_line(window);
  section_heading(window, tr(state, "Quick Actions"), rtl(state));
  // Two halves of the section's width, 10 apart, as the other quick-action
  // pairs.
  import_file_insert_page_row(state, window, (quick_action_width(ImGui::GetContentRegionAvail().x) - 10) / 2, p);
}

}  // namespace qw::desktop::properties
