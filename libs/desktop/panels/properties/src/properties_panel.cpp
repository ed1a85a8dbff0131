/*
 * Draws the properties panel anew on every frame from the active document and its selection. The
 * state is first reduced to a mode and an English title, and the mode then decides which run of
 * sections follows the title row. Sections are drawn in call order, each starting where the layout
 * cursor was left, and what the user commits in a transform field goes back to the engine as a
 * command rather than being written into the document here. The reference point lives in the
 * interface state, and the numbers shown and the edits sent are both measured from it. Item
 * pointers go stale once a command has run, so the object sections work on a copy.
 */
#include "qw/desktop/panels/properties/properties_panel.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/properties/action_rows.hpp"
#include "qw/desktop/panels/properties/appearance_rows.hpp"
#include "qw/desktop/panels/properties/document_section.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/desktop/panels/properties/effects_panel.hpp"
#include "qw/desktop/panels/properties/flex_section.hpp"
#include "qw/desktop/panels/properties/text_sections.hpp"
#include "qw/desktop/panels/properties/text_style_section.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::properties {

using namespace panel_common;

namespace {

// Gives null when there is no slot, no document or no selected item, and also when the first
// selected id is no longer found in the document. The pointer leads into the document itself, so
// it must not be kept across a command.
const doc::Item* first_selected_item(const AppState& state) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document || slot->selection.items.empty()) return nullptr;
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  return item ? &item->get() : nullptr;
}

// The names handed to the wrap buttons; a mode without a case of its own counts as "none".
std::string_view wrap_mode_name(doc::WrapMode mode) {
  switch (mode) {
    case doc::WrapMode::kBoundingBox: return "boundingBox";
    case doc::WrapMode::kContour: return "contour";
    case doc::WrapMode::kJumpObject: return "jumpObject";
    case doc::WrapMode::kJumpToNextColumn: return "jumpToNextColumn";
    default: return "none";
  }
}


// A field without spin buttons whose range starts out open in both directions. The transform
// fields pass the result to take_declared_bounds before drawing it.
SpinFieldSpec plain_field(std::string id, std::optional<double> value, FieldFormat format, float width) {
  SpinFieldSpec spec;
  spec.value = value;
  spec.id_source = std::move(id);
  spec.format = std::move(format);
  spec.min = -kHuge;
  spec.max = kHuge;
  spec.width = width;
  spec.spin_buttons = false;
  return spec;
}

void panel_title_row(AppState& state, uikit::Window& window, const std::string& english, std::string_view shown) {
  const BarColors c = bar_colors(window);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The floor of 40 keeps the row's width positive in a very narrow dock; a longer title is not
  // shortened here.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
  WidgetResponse r = allocate_space(width, 33);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, shown, semibold_format(11.5f, c.at(8)));
  // Right to left, the text ends 2 points before the right edge: in a row 200 wide, a title 60
  // wide starts at 138. Left to right it starts at 2.
  const float x = rtl(state) ? origin.x + width - 2 - laid->width : origin.x + 2;
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(x, std::round(origin.y + (33 - laid->height) / 2)));
  // The title is named after its English text, so a control client reads the
  // panel's mode from the widget list.
  uikit::region({.name = "properties_title:" + english, .label = shown}, r.min, r.max);
  separator_line(window);
}

// The heading is passed in English and translated here, so callers must not translate it first.
void between_sections(AppState& state, uikit::Window& window, std::string_view heading) {
  ImGui::Dummy(ImVec2(1, 8));
  separator_line(window);
  section_heading(window, tr(state, heading), rtl(state));
}

// The least width that holds the Transform rows' two columns, W and H
// beside X and Y (222 with the link 6 points after them; narrower, the
// link closes up to them).
constexpr float kTwoColumns = 196;

// The rotate and flip buttons under the transform fields, 36 in and 10
// apart, or from the edge and closer together where the panel has no room
// for that.
void rotate_flip_row(AppState& state, uikit::Window& window) {
  const std::size_t buttons = rotate_flip_buttons().size();
  const float room = ImGui::GetContentRegionAvail().x;
  // The test uses the full layout, indent included. Four buttons 23 wide, for example, need 36 +
  // 92 + 30 = 158 points.
  const bool narrow = 36 + button_group_width(buttons, 10) > room;
  // The room left after the buttons is shared out in whole points. Four buttons in 120 points get
  // (120 - 92) / 4 = 7 and take 113 in all. The gap stays at 2 or more, so in a still narrower
  // panel the row runs past the edge.
  const float gap =
      narrow ? std::clamp(std::floor((room - button_group_width(buttons, 0)) / buttons), 2.0f, 10.0f) : 10.0f;
  RowCursor row(state);
  // The whole group is placed as one item, so that right to left it is set in from the right edge
  // as a unit.
  row.next(button_group_width(buttons, gap), narrow ? 0 : 36);
  action_button_row(state, window, "rotflip", rotate_flip_buttons(), gap);
  row.end(21);
}

// The five pathfinder buttons and the five fitting buttons, 8 apart.
void pathfinder_row(AppState& state, uikit::Window& window) {
  button_group_row(state, window, "pathfinder", pathfinder_buttons(), 8);
}
void frame_fitting_row(AppState& state, uikit::Window& window) {
  button_group_row(state, window, "fitting", frame_fitting_buttons(), 8);
}

void transform_section(AppState& state, uikit::Window& window, const SelectionSummary& summary) {
  section_heading(window, tr(state, "Transform"), rtl(state));
  // Reference points are numbered 0 to 8; a larger stored value is read as 8.
  const std::uint8_t reference = std::min<std::uint8_t>(state.ui.ref_point, 8);
  const geom::Unit unit = display_unit(state);
  const Bounds bounds{summary.left, summary.top, summary.right, summary.bottom};
  const std::array<double, 4> shown = transform_field_values(bounds, reference);
  // Kept in the ImGui window's storage, so the link state lasts from frame to frame without being
  // part of the document. It starts out off.
  bool& linked = *ImGui::GetStateStorage()->GetBoolRef(ImGui::GetID("constrain_wh"), false);

  // Too narrow for W and H beside X and Y (a narrow split of the dock),
  // they stand under them, and so do the scales under the angles.
  // W and H in their translations; a label wider than its cell moves what
  // follows along, and leaves the link no room to close up to the fields.
  const std::string_view labels[4] = {"X:", "Y:", tr(state, "W:"), tr(state, "H:")};
  // W and H share the wider of their two label cells, which keeps their fields in line. A label
  // needing 27 points makes `more` 8.
  const float size_label = std::max(label_cell_width(window, labels[2], 19), label_cell_width(window, labels[3], 19));
  const float more = size_label - 19;
  struct Cell {
    const char* id;
    float x, y;
  };
  // Positions for labels and fields of the basic width, in the order X, Y, W, H. That order is
  // shared by the labels, the shown values and the keys in transform_size_params, so all of them
  // must change together.
  static constexpr Cell kCells[4] = {{"x", 40, 0}, {"y", 40, 25}, {"width", 120, 0}, {"height", 120, 25}};
  // The fields as wide as their widest value asks ("104.422 mm" was cut to
  // "104.422 m" in 54 points), the second column and the link moved along.
  SpinFieldSpec fields[4];
  // One width serves all four fields, so the widest value decides. If one asks for 61.3 points,
  // all become 62 and `wider` is 8.
  float field_width = 54;
  for (int i = 0; i < 4; ++i) {
    fields[i] = plain_field(kCells[i].id, shown[i], LengthFormat{unit}, 54);
    take_declared_bounds(fields[i], state.engine, "transform.set", kCells[i].id);
    field_width = std::max(field_width, std::ceil(spin_field_width_for(fields[i])));
  }
  const float wider = field_width - 54;
  RowBlock block(state);
  // The first argument is the width the two columns need. With `wider` at 8 and `more` at 0 it is
  // 222 + 16 = 238, since both columns of fields have grown.
  const bool wrapped =
      block.wrap_second_column((more > 0 || wider > 0 ? 222 + more : kTwoColumns) + 2 * wider, 120 + wider, 40, 50);
  // The 26-point square is centred on the two rows: 10 + 13 = 23, half of the block's 46.
  const ImVec2 picker = block.point(5, 10, 26);
  // A newly picked point is stored for the next frame. `reference` keeps the old one, so an edit
  // committed in this frame is still measured from the point its shown numbers belong to.
  if (auto picked = reference_point_selector(window, picker, ImVec2(picker.x + 26, picker.y + 26), reference))
    state.ui.ref_point = *picked;
  // Holds one edit at most; if two fields commit in the same frame, the later one replaces the
  // earlier.
  std::optional<json::Value> params;
  for (int i = 0; i < 4; ++i) {
    const Cell& cell = kCells[i];
    // The second column moves by as much as the first column's fields grew. At the basic width X
    // ends at 40 + 19 + 54 = 113, and the 7 points before 120 stay the same at any width.
    const float x = i < 2 ? cell.x : cell.x + wider;
    const float label_width = i < 2 ? 18 : size_label;
    block.at(x, cell.y, label_width);
    right_aligned_label(window, labels[i], label_width, block.right_to_left());
    block.at(x + label_width + 1, cell.y, field_width);
    fields[i].width = field_width;
    if (auto v = committed(spin_field(window, fields[i], uikit::AccessibleName(labels[i]))))
      params = transform_size_params(i, *v, linked, shown[2], shown[3], reference);
  }
  // Wrapped, the link stands under the reference point, beside the W and H
  // it links, where a scroll bar cannot cover it.
  if (wrapped)
    block.at(12, 62, 22);
  else
    block.at(std::min(200 + more + 2 * wider, block.across.width - 22), 12, 22);
  // Drawn after the fields, so a click affects sizes committed from the next frame on.
  if (icon_toggle_button(window, "constrain_wh", linked ? "link" : "link-broken", linked,
                         tr(state, "Constrain proportions for width and height"), 22, 21)
          .clicked)
    linked = !linked;
  block.end(46, 230 + 2 * wider);
  // Sent before transform.info is asked, so that the angles and scales below are read after this
  // edit.
  if (params) send(state, "transform.set", std::move(*params));

  // If the command fails this stays without keys, and the four fields below get no value instead
  // of a false zero.
  json::Value info;
  if (auto r = engine::execute_command(state.engine, "transform.info", json::Value::empty_object())) info = std::move(*r);
  ImGui::Dummy(ImVec2(1, 4));
  RowBlock second(state);
  second.wrap_second_column(kTwoColumns, 120, 40, 50);
  struct Angle {
    const char* icon;
    const char* tip;
    const char* key;
    const char* suffix;
    const char* id;
    float x, y;
  };
  // `key` both reads the value from transform.info and names the edit in transform.set, so it must
  // suit both commands. `id` just identifies the widget.
  static constexpr Angle kAngles[4] = {
      {"tool-rotate", "Rotation Angle", "rotation", "\u00B0", "p_rot", 40, 0},
      {"tool-scale", "Scale X Percentage", "scaleX", "%", "p_sx", 120, 0},
      {"tool-shear", "Shear X Angle", "shear", "\u00B0", "p_shear", 40, 25},
      {"tool-scale", "Scale Y Percentage", "scaleY", "%", "p_sy", 120, 25},
  };
  // Gathers the values committed in this frame, so that they go out as one command.
  json::Object edits;
  for (const Angle& a : kAngles) {
    second.at(a.x, a.y + 2, 17);
    WidgetResponse icon = allocate_space(17, 17);
    paint_icon(ImGui::GetWindowDrawList(), icon.min, icon.max, a.icon, bar_colors(window).at(11));
    if (icon.hovered) show_tooltip(window, tr(state, a.tip));
    second.at(a.x + 19, a.y, 54);
    SpinFieldSpec field = plain_field(a.id, number_at(info, a.key), NumberFormat{a.suffix, 1}, 54);
    take_declared_bounds(field, state.engine, "transform.set", a.key);
    // Marked by an icon: heard as the icon's hover text.
    if (auto v = committed(spin_field(window, field, uikit::AccessibleName(tr(state, a.tip))))) edits.set(a.key, finite_or_null(*v));
  }
  second.end(46, 230);
  // The reference is added after this test; added earlier, it would make the object non-empty and
  // send a command on every frame.
  if (!edits.empty()) {
    edits.set("ref", static_cast<std::uint64_t>(reference));
    send(state, "transform.set", json::Value(std::move(edits)));
  }
  ImGui::Dummy(ImVec2(1, 2));
  rotate_flip_row(state, window);
  // The "more" row under them, named for the panel it opens.
  if (overflow_menu_button(window, state.ui.language, rtl(state)).clicked) open_panel(state, "info");
}

void text_blocks(AppState& state, uikit::Window& window) {
  between_sections(state, window, "Character");
  show_character_section(state, window);
  between_sections(state, window, "Paragraph");
  show_paragraph_section(state, window);
}

void bullets_block(AppState& state, uikit::Window& window) {
  between_sections(state, window, "Bullets and Numbering");
  // The shared pointer has to outlive `para`, which refers into the value it holds. Without
  // attributes the heading stands alone, with no buttons.
  const std::shared_ptr<const json::Value> r = selection_type_attrs(state);
  if (!r) return;
  const json::Value& para = (*r)["para"];
  const std::string list = string_at(para, "listType").value_or("none");
  bullets_and_numbering_buttons(state, window, list);
}

// The text style section brings its own heading; the separator after it
// introduces the next section.
void text_sections(AppState& state, uikit::Window& window) {
  show_text_style_section(state, window);
  between_sections(state, window, "Appearance");
  show_text_appearance_section(state, window);
  text_blocks(state, window);
  bullets_block(state, window);
  between_sections(state, window, "Quick Actions");
  show_quick_actions(state, window, QuickActions::text, 0);
}

void object_sections(AppState& state, uikit::Window& window, const SelectionSummary& summary, const doc::Item& first) {
  // Text sections need exactly one selected item. Several items that begin with a text frame are
  // treated as plain objects and get Text Wrap instead of Text Frame.
  const bool single_text_frame = summary.first_is_text_frame && summary.count == 1;
  transform_section(state, window, summary);
  if (single_text_frame) {
    ImGui::Dummy(ImVec2(1, 8));
    separator_line(window);
    show_text_style_section(state, window);
  }
  between_sections(state, window, "Appearance");
  show_appearance_rows(state, window, summary, summary.stroke_type);
  if (single_text_frame) text_blocks(state, window);
  between_sections(state, window, "Align");
  align_to_row(state, window);
  between_sections(state, window, "Flex Rodove");
  {
    // The braces limit the prefix to names recorded by the flex section.
    const uikit::RecordedNamePrefix own(kOwnNames);
    show_flex_layout_section(state, window);
  }
  if (summary.count > 1) {
    between_sections(state, window, "Pathfinder");
    pathfinder_row(state, window);
  }
  if (single_text_frame) {
    between_sections(state, window, "Text Frame");
    show_text_frame_section(state, window);
  } else {
    if (summary.is_graphic) {
      between_sections(state, window, "Frame Fitting");
      frame_fitting_row(state, window);
    }
    between_sections(state, window, "Text Wrap");
    const uikit::RecordedNamePrefix own(kOwnNames);
    // With several items selected, the row shows the wrap of the first.
    text_wrap_row(state, window, wrap_mode_name(first.extras->wrap->mode), first.extras->wrap->invert);
    if (overflow_menu_button(window, state.ui.language, rtl(state)).clicked) open_panel(state, "textWrap");
  }
  between_sections(state, window, "Quick Actions");
  show_quick_actions(state, window, quick_actions_for(false, summary.first_is_text_frame, summary.kind_label),
                     summary.count);
}

}  // namespace

// Content is looked at before shape: an oval holding an image is "<image>", and an empty one is
// "<ellipse>".
std::string item_kind_label(const doc::Item& item) {
  switch (item.content.kind()) {
    case doc::ContentKind::kText: return "<text frame>";
    case doc::ContentKind::kGraphic: return "<image>";
    case doc::ContentKind::kGroup: return "<group>";
    default: break;
  }
  switch (item.shape) {
    case doc::Shape::kRectangle: return "<rectangle>";
    case doc::Shape::kOval: return "<ellipse>";
    case doc::Shape::kPolygon: return "<polygon>";
    case doc::Shape::kGraphicLine: return "<line>";
    case doc::Shape::kGroup: return "<group>";
    default: return "<path>";
  }
}

// The order of the tests matters: a text selection wins over selected items, and a selection whose
// first item cannot be found falls back to the document mode. Titles are returned in English for
// the caller to translate.
PanelTitle properties_title(const AppState& state) {
  const engine::DocumentSlot* slot = active_slot(state);
  if (!slot || !slot->document) return {PanelMode::no_document, "No document open"};
  if (slot->selection.text) return {PanelMode::text, "Characters"};
  std::optional<SelectionSummary> summary = selection_queries(state).summarize_selection(state);
  const doc::Item* first = first_selected_item(state);
  if (!summary || !first) return {PanelMode::document, "No Selection"};
  if (summary->count >= 2) return {PanelMode::object, "Multiple Objects"};
  const std::string kind = item_kind_label(*first);
  // The labels must match item_kind_label letter for letter. One that is not listed, such as
  // "<path>", ends up as "Path".
  static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
      {"<line>", "Line"},       {"<group>", "Group"},         {"<image>", "Image"},
      {"<ellipse>", "Ellipse"}, {"<polygon>", "Polygon"},     {"<rectangle>", "Rectangle"},
      {"<text frame>", "Text Frame"},
  };
  for (const auto& [label, title] : kTitles)
    if (label == kind) return {PanelMode::object, std::string(title)};
  return {PanelMode::object, "Path"};
}

// The remainder by 3 gives the reference point's column and the quotient its row, in half steps of
// the size. For bounds from (10, 20) to (110, 60), point 5 is column 2, row 1, which gives X 110,
// Y 40, W 100, H 40.
std::array<double, 4> transform_field_values(const Bounds& b, std::uint8_t reference) {
  reference = std::min<std::uint8_t>(reference, 8);
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  return {b.x0 + (reference % 3) * 0.5 * w, b.y0 + (reference / 3) * 0.5 * h, w, h};
}

// `field` must be 0 to 3, as it indexes the key table. `width` and `height` are the sizes before
// the edit.
json::Value transform_size_params(int field, double value, bool linked, double width, double height,
                                  std::uint8_t reference) {
  static constexpr const char* kKeys[4] = {"x", "y", "width", "height"};
  json::Object params;
  params.set(kKeys[field], finite_or_null(value));
  // Linked, the other side keeps the old ratio: 100 by 40 with a new width of 150 sends a height
  // of 60. A width of zero has no ratio to keep, so the new width goes out alone.
  if (linked && field == 2 && width > 0) params.set("height", finite_or_null(value / width * height));
  if (linked && field == 3 && height > 0) params.set("width", finite_or_null(value / height * width));
  params.set("ref", static_cast<std::uint64_t>(std::min<std::uint8_t>(reference, 8)));
  return json::Value(std::move(params));
}

void show_properties_panel(AppState& state, uikit::Window& window) {
  const PanelTitle title = properties_title(state);
  // Returns before the style variable is pushed, so there is nothing to pop on this path.
  if (title.mode == PanelMode::no_document) {
    const uikit::TextFormat format = text_format(11.5f, bar_colors(window).at(9));
    const RowBlock block(state);
    // The text is measured first because mirroring needs the item's width to find its left edge.
    block.at(0, 0, uikit::layout_bidi_text(window, tr(state, title.title), format)->width);
    const WidgetResponse shown = bidi_label(window, tr(state, title.title), format);
    uikit::region({.name = "properties_title:" + title.title, .label = tr(state, title.title)}, shown.min, shown.max);
    return;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 5));
  // "Group" is translated with a context, as the same English word can need another translation
  // elsewhere. The English title still names the region.
  const std::string shown = title.title == "Group"
                                ? translate_ui_text_in_context(state.ui.language, "Group", "selection")
                                : std::string(tr(state, title.title));
  panel_title_row(state, window, title.title, shown);
  // Cases leave by break, not return, so that the pop after the switch matches the push above.
  switch (title.mode) {
    case PanelMode::document:
      show_document_section(state, window);
      break;
    case PanelMode::text:
      text_sections(state, window);
      break;
    case PanelMode::object: {
      // The title carries just a mode and a text, so the selection is looked up again here.
      std::optional<SelectionSummary> summary = selection_queries(state).summarize_selection(state);
      const doc::Item* first = first_selected_item(state);
      if (summary && first) {
        // The item is copied: commands sent below replace the document.
        const doc::Item item = *first;
        object_sections(state, window, *summary, item);
      }
      break;
    }
    case PanelMode::no_document:
      break;
  }
  ImGui::PopStyleVar();
}

}  // namespace qw::desktop::properties
