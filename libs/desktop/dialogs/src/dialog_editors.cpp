#include "qw/desktop/dialogs/dialog_editors.hpp"

#include "dialog_sections.hpp"

#include "combo_width.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/geom/units.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/widget_store.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/widget_kinds.hpp"

namespace qw::desktop {

namespace {


std::string widget_name(std::string_view key) { return "dialog_" + std::string(key); }


bool needs_bidi(std::string_view text) { return has_arabic_text(text); }

void bidi_text(DialogFrame& frame, std::string_view text, bool semibold) {
  if (!semibold) {
    // A label: what the pointer did over it is not asked.
    (void)bidi_label_from_str(frame.window, text);
    return;
  }
  // A label: what the pointer did over it is not asked.
  (void)bidi_label_from_rich_text(frame.window, text,
                                  semibold_format(frame.window.font_size_points(), ImGui::GetColorU32(ImGuiCol_Text)));
}

uikit::BidiTextRef laid_out(DialogFrame& frame, std::string_view text, bool semibold = false) {
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  const float size = frame.window.font_size_points();
  return uikit::layout_bidi_text(frame.window, text, semibold ? semibold_format(size, colour) : text_format(size, colour));
}

// The width a text takes in the current font (Arabic as laid out).
float text_width(DialogFrame& frame, std::string_view text, bool semibold = false) {
  if (needs_bidi(text)) return laid_out(frame, text, semibold)->width;
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// A grid being drawn.
struct GridLayout {
  int columns = 0;
  bool mirrored = false;
  // A fitted grid: as wide as its columns, with no stretching column
  // before them; mirrored, it places itself from the right edge of the
  // space (unless a line places it) by its width of the frame before.
  bool fitted = false;
  ImGuiID width_key = 0;
  int outer_line_depth = 0;
  bool in_row = false;
  int cell = -1;          // the cell entered in this row, counted from the first column
  bool cell_open = false;  // a mirrored cell's group is open
  ImGuiID cell_key = 0;    // where its width is kept
};

// What the dialog layout helpers keep while a frame is drawn, in the store
// of the window being drawn: two windows (or two tests) never share it.
struct DialogLayoutState {
  // How many lines of widgets set one after another are being drawn: inside
  // one, widgets keep the place the line gives them.
  int line_depth = 0;
  std::vector<GridLayout> grids;  // innermost last
  // The right ends of the space taken in by the blocks being drawn, and
  // the line depths outside them, innermost last.
  struct Block {
    float content_right = 0, work_right = 0;
    int line_depth = 0;
    ImGuiID width_key = 0;
  };
  std::vector<Block> blocks;
  // Where the item a mirrored line is drawing ends at the right, while it
  // draws it.
  std::optional<float> item_right;
};

DialogLayoutState& layout_state() {
  static const uikit::WidgetStore::Id key = ImHashStr("dialog_layout_state");
  return uikit::current_widget_store()->get<DialogLayoutState>(key);
}

std::vector<GridLayout>& grids() { return layout_state().grids; }

// Moves the cursor so that `width` ends at the right edge of the space.
void place_from_right(float width) {
  if (layout_state().line_depth > 0) return;
  const float avail = ImGui::GetContentRegionAvail().x;
  if (avail > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + avail - width);
}

// Paints a text (Arabic through the right-to-left layout) with its right
// end at `right`, centred between `top` and `bottom`.
void paint_text_ending_at(DialogFrame& frame, std::string_view text, float right, float top, float bottom,
                          ImDrawList* painter = ImGui::GetWindowDrawList()) {
  if (needs_bidi(text)) {
    uikit::BidiTextRef laid = laid_out(frame, text);
    uikit::draw_bidi_text(frame.window, painter, *laid, ImVec2(right - laid->width, top + (bottom - top - laid->height) / 2));
    return;
  }
  const float width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  painter->AddText(ImVec2(right - width, top + (bottom - top - ImGui::GetFontSize()) / 2), ImGui::GetColorU32(ImGuiCol_Text),
                   text.data(), text.data() + text.size());
}

void close_cell(GridLayout& grid) {
  if (!grid.cell_open) return;
  ImGui::EndGroup();
  ImGui::GetStateStorage()->SetFloat(grid.cell_key, ImGui::GetItemRectSize().x);
  grid.cell_open = false;
}

// A selectable of a dialog; `full_width` makes one outside a list as wide
// as the space (the section list's entries).
bool selectable(DialogFrame& frame, std::string_view name, std::string_view label, bool selected, bool in_list,
                bool full_width);

}  // namespace

bool dialog_reads_right_to_left(const DialogFrame& frame) { return right_to_left_language(frame.state.ui.language); }

bool has_arabic_text(std::string_view text) { return uikit::holds_right_to_left(text); }

void dialog_text(DialogFrame& frame, std::string_view text, std::string_view name) {
  if (!needs_bidi(text)) {
    uikit::text({.name = name, .value = text}, text);
    return;
  }
  bidi_text(frame, text, false);
  uikit::region({.name = name, .label = text, .value = text});
}

namespace {

// The paragraph laid out at `size` points and wrapped at `width`, at least
// `min_height` high; against the right edge in a mirrored page.
void laid_out_wrapped_text(DialogFrame& frame, std::string_view text, std::string_view name, float size, float width,
                           float min_height) {
  uikit::BidiJob job = uikit::single_line_layout_job(std::string(text), text_format(size, ImGui::GetColorU32(ImGuiCol_Text)));
  job.max_width = width;
  uikit::BidiTextRef laid = bidi_widget_text(frame.window, std::move(job));
  if (frame.mirrored) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.f, width - laid->width));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(laid->width, std::max(laid->height, min_height)));
  uikit::region({.name = name, .label = text, .value = text});
  uikit::draw_bidi_text(frame.window, ImGui::GetWindowDrawList(), *laid, at);
}

}  // namespace

void dialog_wrapped_text(DialogFrame& frame, std::string_view text, std::string_view name) {
  const float width = std::max(1.f, std::min(frame.width, ImGui::GetContentRegionAvail().x));
  if (!frame.mirrored && !needs_bidi(text)) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    uikit::text({.name = name, .value = text}, text);
    ImGui::PopTextWrapPos();
    return;
  }
  laid_out_wrapped_text(frame, text, name, frame.window.font_size_points(), width, ImGui::GetTextLineHeight());
}

void dialog_wrapped_text(DialogFrame& frame, std::string_view text, float size, std::string_view name) {
  laid_out_wrapped_text(frame, text, name, size, std::max(1.f, std::min(frame.width, ImGui::GetContentRegionAvail().x)), 0);
}

std::string tr(const DialogFrame& frame, std::string_view english) { return std::string(tr(frame.state, english)); }

uikit::AccessibleName dialog_heard(const DialogFrame& frame, std::string_view english) {
  return uikit::AccessibleName(tr(frame, english));
}

bool dialog_check_box(DialogFrame& frame, std::string_view name, std::string_view label,
                      const std::function<bool(const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                                               const std::string& id)>& box) {
  const std::string hidden = "##" + std::string(name);
  // Heard as its label however the label is drawn.
  const uikit::RecordedAs as{.name = name};
  const uikit::AccessibleName heard(label);
  if (!frame.mirrored) {
    // A label wider than the room left beside the box goes on as many
    // lines as it needs (a long German or Georgian one ran past the page);
    // in a grid's cell, which takes the width of what it holds, it stays on
    // one line.
    const float room = ImGui::GetContentRegionAvail().x - ImGui::GetFrameHeight() - ImGui::GetStyle().ItemInnerSpacing.x;
    const bool fits = ImGui::GetCurrentTable() || text_width(frame, label) <= room;
    if (!needs_bidi(label) && fits) return box(as, heard, std::string(label) + hidden);
    const bool toggled = box(as, heard, hidden);
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    if (fits) bidi_text(frame, label, false);
    else dialog_wrapped_text(frame, label);
    return toggled;
  }
  const float gap = ImGui::GetStyle().ItemInnerSpacing.x;
  place_from_right(text_width(frame, label) + gap + ImGui::GetFrameHeight());
  ImGui::AlignTextToFramePadding();
  dialog_text(frame, label);
  ImGui::SameLine(0, gap);
  return box(as, heard, hidden);
}

bool dialog_radio(DialogFrame& frame, std::string_view name, std::string_view label, bool selected) {
  return dialog_check_box(frame, name, label,
                          [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
    return uikit::radio_button(as, heard, id.c_str(), selected);
  });
}

void edit_json_bool_checkbox(DialogFrame& frame, std::string_view key, std::string_view label) {
  bool on = get_json_field_as_bool(frame.dialog.fields, key);
  if (dialog_check_box(frame, widget_name(key), label,
                       [&](const uikit::RecordedAs& as, const uikit::AccessibleName& heard, const std::string& id) {
                         return uikit::checkbox(as, heard, id.c_str(), &on);
                       }))
    frame.dialog.fields.set(std::string(key), on);
}

namespace {

// The combo of `choices` showing `face`, the entry of `marked` marked in its
// list.
void choice_combo(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                  std::span<const DialogChoice> choices, float width, std::string_view face, std::string_view marked) {
  // As wide as its longest choice, so that no pick shows cut.
  float needed = 0;
  for (const DialogChoice& c : choices) needed = std::max(needed, combo_width_holding(frame, c.label));
  // The toolkit's own width is what is left of the line; in a mirrored
  // cell that depends on where the cell's last width placed the box, so
  // the box grew and slid over its label frame after frame (Color
  // Settings' Intent in Arabic). There it is as wide as its choices need.
  const float own = dialog_grid_mirrored() ? needed : ImGui::CalcItemWidth();
  ImGui::SetNextItemWidth(std::max(width > 0 ? width : own, needed));
  const bool open = begin_dialog_combo(frame, "##" + std::string(key), face, widget_name(key), heard);
  if (!open) return;
  for (const DialogChoice& c : choices)
    if (dialog_selectable(frame, widget_name(key) + "_" + c.value, c.label, c.value == marked, true))
      frame.dialog.fields.set(std::string(key), c.value);
  ImGui::EndCombo();
}

}  // namespace

void edit_json_choice_combo(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                            std::span<const DialogChoice> choices, float width, std::string_view otherwise,
                            bool mark_otherwise) {
  const std::string current = json_field_text(frame.dialog.fields, key);
  auto shown = std::ranges::find_if(choices, [&](const DialogChoice& c) { return c.value == current; });
  if (shown == choices.end() && !otherwise.empty())
    shown = std::ranges::find_if(choices, [&](const DialogChoice& c) { return c.value == otherwise; });
  const bool found = shown != choices.end();
  choice_combo(frame, key, heard, choices, width, found ? std::string_view(shown->label) : std::string_view(current),
               found && mark_otherwise ? std::string_view(shown->value) : std::string_view(current));
}

void edit_json_choice_combo_showing(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                                    std::span<const DialogChoice> choices, float width, std::string_view face) {
  choice_combo(frame, key, heard, choices, width, face, json_field_text(frame.dialog.fields, key));
}

void edit_json_number_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width,
                            FieldNumber kind, std::optional<DeclaredRange> bounds) {
  // The largest a length (in points) or a count may be said to reach.
  constexpr double kMostPoints = 1e6, kMostCount = 1e6;
  const double per_unit = kind == FieldNumber::length ? geom::points_per_unit(frame.dialog.unit) : 1.0;
  const std::optional<double> read =
      kind == FieldNumber::length ? get_json_field_as_measure(frame.dialog, key) : get_json_field_as_number(frame.dialog, key);
  const double value = (read && std::isfinite(*read) ? *read : 0) / per_unit;
  const double least = bounds ? bounds->min / per_unit : 0;
  const double most = bounds ? bounds->max / per_unit : (kind == FieldNumber::length ? kMostPoints : kMostCount) / per_unit;
  std::string text = json_field_text(frame.dialog.fields, key);
  if (frame.mirrored && width > 0) place_from_right(width);
  if (kit::input_text_in_place(frame.window,
                               {.name = widget_name(key),
                                .range = uikit::AccessRange{.value = std::clamp(value, least, most), .minimum = least,
                                                            .maximum = most, .step = 1}},
                               heard, "##" + std::string(key), text, width))
    frame.dialog.fields.set(std::string(key), std::string(text.c_str()));
}

void edit_json_ranged_number_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                                   float width, std::string_view hint, double minimum, double maximum) {
  const std::optional<double> read = get_json_field_as_number(frame.dialog, key);
  const double value = std::clamp(read && std::isfinite(*read) ? *read : std::clamp(0.0, minimum, maximum), minimum, maximum);
  std::string text = json_field_text(frame.dialog.fields, key);
  if (frame.mirrored && width > 0) place_from_right(width);
  if (kit::input_text_in_place(frame.window,
                               {.name = widget_name(key),
                                .range = uikit::AccessRange{.value = value, .minimum = minimum, .maximum = maximum,
                                                            .step = 1}},
                               heard, "##" + std::string(key), text, width, hint))
    frame.dialog.fields.set(std::string(key), std::string(text.c_str()));
}

void edit_json_text_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width,
                          std::string_view hint) {
  std::string text = json_field_text(frame.dialog.fields, key);
  // Alone on its line in a mirrored page, it ends at the right edge.
  if (frame.mirrored && width > 0) place_from_right(width);
  // What it shows, for control clients and assistive technology alike.
  if (kit::input_text_in_place(frame.window, {.name = widget_name(key)}, heard, "##" + std::string(key), text, width,
                               hint))
    frame.dialog.fields.set(std::string(key), std::string(text.c_str()));
}

void edit_json_name_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width,
                          NameList kind) {
  const std::string_view language = frame.state.ui.language;
  std::string text(shown_name(language, json_field_text(frame.dialog.fields, key), kind));
  if (frame.mirrored && width > 0) place_from_right(width);
  if (kit::input_text_in_place(frame.window, {.name = widget_name(key)}, heard, "##" + std::string(key), text, width))
    frame.dialog.fields.set(std::string(key), std::string(stored_name(language, text.c_str(), kind)));
}

void edit_json_measure_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width) {
  edit_json_text_field(frame, key, heard, width);
  if (!ImGui::IsItemDeactivated()) return;
  if (std::optional<double> points = get_json_field_as_measure(frame.dialog, key); points && std::isfinite(*points))
    frame.dialog.fields.set(std::string(key), geom::format_length(frame.dialog.unit, 3, *points));
}

void show_dialog_section_list(DialogFrame& frame,
                              std::span<const std::pair<std::string_view, std::string_view>> sections) {
  const std::string current = json_field_text(frame.dialog.fields, "section");
  ImGui::BeginGroup();
  for (const auto& [id, label] : sections)
    if (selectable(frame, "dialog_section_" + std::string(id), tr(frame, label), current == id, false, true))
      frame.dialog.fields.set("section", std::string(id));
  ImGui::EndGroup();
}

void dialog_paged_layout(DialogFrame& frame, std::string_view id, float list_width, float height,
                         std::span<const std::pair<std::string_view, std::string_view>> sections,
                         const std::function<void()>& page) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // As wide as its longest section name asks (a Georgian one), up to two
  // fifths of the dialog: a name cut at the list's edge was never read whole.
  for (const auto& [section, label] : sections)
    list_width = std::max(list_width, std::min(std::ceil(text_width(frame, tr(frame, label))) + style.ItemSpacing.x +
                                                   2 * style.WindowPadding.x,
                                               frame.width * 2 / 5));
  const std::string list_id = std::string(id) + "_sections";
  // The page's pane is named by the section it shows.
  const std::string current = json_field_text(frame.dialog.fields, "section");
  for (const auto& [section, label] : sections)
    if (section == current) frame.body_label = tr(frame, label);
  auto list = [&] {
    ImGui::BeginChild(list_id.c_str(), ImVec2(list_width, height), false);
    uikit::describe_window(frame.window.widget_store(), uikit::kind::list(), tr(frame, "Sections"));
    show_dialog_section_list(frame, sections);
    ImGui::EndChild();
  };
  // The page is drawn after the list, so that a section picked this frame
  // shows at once; the page area (ID + "_options") is one per
  // section, its name taken within the section's id, so that each opens
  // scrolled to its top and keeps its own scroll position. Mirrored, the page takes the dialog's width less
  // the list and the divider; else the rest of the line.
  const float page_width =
      frame.mirrored ? std::max(300.f, frame.width - list_width - 2 * style.ItemSpacing.x - 1) : 0;
  auto body = [&] {
    const std::string page_id = std::string(id) + "_options";
    ImGui::PushID(json_field_text(frame.dialog.fields, "section").c_str());
    ImGui::BeginChild(page_id.c_str(), ImVec2(page_width, height), false);
    if (frame.mirrored) keep_clear_of_scroll_bar();
    page();
    ImGui::EndChild();
    ImGui::PopID();
  };
  if (!frame.mirrored) {
    list();
    ImGui::SameLine();
    ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
    ImGui::SameLine();
    body();
    return;
  }
  const ImVec2 start = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(ImVec2(start.x + page_width + 2 * style.ItemSpacing.x + 1, start.y));
  list();
  const float divider = start.x + page_width + style.ItemSpacing.x;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(divider, start.y), ImVec2(divider, start.y + height),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::SetCursorScreenPos(start);
  body();
}

void dialog_label(DialogFrame& frame, std::string_view english, std::string_view name) {
  dialog_label_text(frame, tr(frame, english), name);
}

void dialog_label_text(DialogFrame& frame, std::string_view text, std::string_view name) {
  if (frame.mirrored) place_from_right(text_width(frame, text));
  ImGui::AlignTextToFramePadding();
  dialog_text(frame, text, name);
}

void dialog_inline_label(DialogFrame& frame, std::string_view english) {
  ImGui::AlignTextToFramePadding();
  dialog_text(frame, tr(frame, english));
}

void dialog_heading(DialogFrame& frame, std::string_view english) { dialog_heading_text(frame, tr(frame, english)); }

void dialog_heading_text(DialogFrame& frame, std::string_view text) {
  // Laid out or drawn by the toolkit, at the headings' size.
  ImFont* font = frame.window.widget_font("heading");
  if (font) ImGui::PushFont(font);
  if (needs_bidi(text)) {
    if (frame.mirrored) place_from_right(text_width(frame, text, true));
    bidi_text(frame, text, true);
  } else {
    if (frame.mirrored) place_from_right(text_width(frame, text));
    uikit::text(text);
  }
  if (font) ImGui::PopFont();
}

bool dialog_selectable(DialogFrame& frame, std::string_view name, std::string_view label, bool selected,
                       bool in_list) {
  return selectable(frame, name, label, selected, in_list, false);
}

namespace {

bool selectable(DialogFrame& frame, std::string_view name, std::string_view label, bool selected, bool in_list,
                bool full_width) {
  const bool bidi = needs_bidi(label);
  if (frame.mirrored) {
    // The label at the right end of the entry.
    const std::string id = uikit::hidden_label(name);
    const float height = bidi ? ImGui::GetTextLineHeight() : 0;
    const float width = in_list || full_width ? 0 : text_width(frame, label);
    const bool clicked = uikit::selectable({.name = name}, uikit::AccessibleName::shown(label), id.c_str(), selected,
                                           in_list ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_DontClosePopups,
                                           ImVec2(width, height));
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    paint_text_ending_at(frame, label, max.x - ImGui::GetStyle().ItemSpacing.x / 2, min.y, max.y);
    return clicked;
  }
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  uikit::BidiTextRef laid;
  if (bidi) laid = uikit::layout_bidi_text(frame.window, label, text_format(frame.window.font_size_points(), colour));
  const float text_width = bidi ? laid->width : ImGui::CalcTextSize(std::string(label).c_str()).x;
  // The dialog is itself a popup, which a plain selectable would close.
  const ImVec2 size(in_list ? 0 : text_width, bidi ? ImGui::GetTextLineHeight() : 0);
  // Where the toolkit would start the text: the selectable's box reaches
  // half an item spacing beyond it.
  const ImVec2 text_at = ImGui::GetCursorScreenPos();
  const ImGuiSelectableFlags flags = in_list ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_DontClosePopups;
  const bool clicked = bidi ? uikit::selectable({.name = name}, uikit::AccessibleName::shown(label),
                                                uikit::hidden_label(name).c_str(), selected, flags, size)
                            : uikit::selectable({.name = name}, uikit::AccessibleName::shown(label),
                                                uikit::Caption{label, name}, selected, flags, size);
  if (bidi) {
    uikit::draw_bidi_text(frame.window, ImGui::GetWindowDrawList(), *laid,
                          ImVec2(text_at.x, ImGui::GetItemRectMin().y + (ImGui::GetItemRectSize().y - laid->height) / 2));
  }
  return clicked;
}

}  // namespace

namespace {

// A face painted over a drop-down by hand, kept as the toolkit's own faces
// are for the checks of the layout (see `uikit::record_field_text`): the
// text from `x` on, shown between `room_x0` and `room_x1`.
void record_painted_face(DialogFrame& frame, std::string_view name, std::string_view face, float x, float top,
                         float room_x0, float room_x1) {
  uikit::WidgetStore& store = frame.window.widget_store();
  if (name.empty() || face.empty() || !uikit::texts_kept(store)) return;
  uikit::record_field_text(store, {.name = std::string(name),
                                   .text = std::string(face),
                                   .kind = uikit::FieldTextKind::choice,
                                   .min = ImVec2(x, top),
                                   .max = ImVec2(x + text_width(frame, face), top + ImGui::GetFontSize()),
                                   .room_x0 = room_x0,
                                   .room_x1 = room_x1});
}

}  // namespace

bool begin_face_combo(DialogFrame& frame, const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                      std::string_view id, std::string_view face) {
  const std::string label(id);
  if (!dialog_reads_right_to_left(frame))
    return uikit::begin_combo(as, heard, label.c_str(), std::string(face).c_str());
  // The toolkit's box, empty, reflected across its middle: its arrow and
  // the arrow's square at the left end, its corners as they were. The
  // face is painted over it, shaped, ending at the right end inside the
  // frame padding. Open, the list's window is current: the box is in the
  // one before.
  // The rest of a mirrored cell depends on where its width of the frame
  // before placed the box, which would grow frame after frame: without a
  // width of its own it is as wide as its face.
  if (dialog_grid_mirrored() && !(GImGui->NextItemData.Flags & ImGuiNextItemDataFlags_HasWidth))
    ImGui::SetNextItemWidth(combo_width_holding(frame, face));
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const int first = painter->VtxBuffer.Size;
  uikit::RecordedAs shown = as;
  shown.value = face;
  const bool open = uikit::begin_combo(shown, heard, label.c_str(), "");
  const ImGuiLastItemData& box = open ? GImGui->CurrentWindowStack.back().ParentLastItemDataBackup : GImGui->LastItemData;
  const ImVec2 min = box.Rect.Min, max = box.Rect.Max;
  kit::reflect_box(painter, first, min, max);
  const ImGuiStyle& style = ImGui::GetStyle();
  const float text_start = min.x + ImGui::GetFrameHeight() + style.FramePadding.x, text_end = max.x - style.FramePadding.x;
  if (text_end > text_start) {
    // Cut inside the border, not at the padding: the first letter of an
    // Arabic word reaches a point past the text's end.
    painter->PushClipRect(ImVec2(text_start, min.y), ImVec2(max.x - 1, max.y), true);
    paint_text_ending_at(frame, face, text_end, min.y, max.y, painter);
    painter->PopClipRect();
  }
  record_painted_face(frame, as.name, face, text_end - text_width(frame, face), min.y + style.FramePadding.y,
                      text_start, max.x - 1);
  return open;
}

float combo_width_holding(DialogFrame& frame, std::string_view face) {
  const ImGuiStyle& style = ImGui::GetStyle();
  return std::ceil(text_width(frame, face)) + 2 * style.FramePadding.x + ImGui::GetFrameHeight();
}

bool begin_dialog_combo(DialogFrame& frame, std::string_view id, std::string_view face, std::string_view name,
                        const uikit::AccessibleName& heard) {
  const std::string label(id);
  // However narrow its caller made it, the box shows its value whole.
  ImGui::SetNextItemWidth(std::max(ImGui::CalcItemWidth(), combo_width_holding(frame, face)));
  if (dialog_reads_right_to_left(frame)) return begin_face_combo(frame, {.name = name}, heard, label, face);
  if (!needs_bidi(face)) return uikit::begin_combo({.name = name}, heard, label.c_str(), std::string(face).c_str());
  // What it shows is the face painted over it.
  const bool open = uikit::begin_combo({.name = name, .value = face}, heard, label.c_str(), "");
  // The face is painted over the closed box, inside its frame padding.
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  uikit::BidiTextRef laid = bidi_widget_text_from_str(frame.window, face);
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PushClipRect(min, ImVec2(std::max(min.x, max.x - ImGui::GetFrameHeight()), max.y), true);
  uikit::draw_bidi_text(frame.window, painter, *laid, ImVec2(min.x + pad.x, min.y + (max.y - min.y - laid->height) / 2));
  painter->PopClipRect();
  record_painted_face(frame, name, face, min.x + pad.x, min.y + pad.y, min.x + pad.x,
                      std::max(min.x, max.x - ImGui::GetFrameHeight()));
  return open;
}

namespace {

// The width from the cursor to the end of the dialog's content: the body's
// own area scrolls sideways, so there the dialog's width bounds it, and
// inside an area of the body (a section's page) that area's end does.
float room_to_dialog_end(const DialogFrame& frame) {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  // Read from the right, a button has the room from where it ends (where
  // its line puts its right end, else the space's right edge) to the
  // content's left edge. Measured from its start, where the frame before
  // put it, a caption once wrapped kept the room it took.
  if (frame.mirrored && w && !w->Appearing)
    return layout_state().item_right.value_or(ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x) -
           w->ContentRegionRect.Min.x;
  const float room = room_to_window_end();
  constexpr ImGuiWindowFlags kBody = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_HorizontalScrollbar;
  if (room < FLT_MAX || !w || (w->Flags & kBody) != kBody) return room;
  return frame.width - (ImGui::GetCursorScreenPos().x - w->Pos.x);
}

}  // namespace

bool dialog_text_button(DialogFrame& frame, std::string_view name, std::string_view label) {
  bool clicked = false;
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  // Heard as its caption, however the caption is drawn.
  const uikit::RecordedAs as{.name = name, .label = label};
  const uikit::AccessibleName heard(label);
  // A caption wider than the room left in the window goes on two lines, as
  // the panels' caption buttons do (a window that scrolls sideways or takes
  // the size of what it holds gives no bound).
  const float room = room_to_dialog_end(frame);
  if (text_width(frame, label) + 2 * pad.x > room + 0.5f) {
    const uikit::TextFormat format = text_format(frame.window.font_size_points(), ImGui::GetColorU32(ImGuiCol_Text));
    const LaidLines laid = laid_lines_within(frame.window, label, format, room - 2 * pad.x);
    if (laid.lines.size() > 1) {
      const ImVec2 size(std::ceil(laid.width) + 2 * pad.x, std::max(ImGui::GetFrameHeight(), std::ceil(laid.height) + 2 * pad.y));
      if (frame.mirrored) place_from_right(size.x);
      clicked = uikit::button(as, heard, uikit::hidden_label(name).c_str(), size);
      const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
      float y = (min.y + max.y - laid.height) / 2;
      for (const uikit::BidiTextRef& line : laid.lines) {
        uikit::draw_bidi_text(frame.window, ImGui::GetWindowDrawList(), *line,
                              ImVec2(std::round((min.x + max.x - line->width) / 2), std::round(y)));
        y += line->height;
      }
      return clicked;
    }
  }
  if (frame.mirrored) place_from_right(text_width(frame, label) + 2 * pad.x);
  if (needs_bidi(label)) {
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
    uikit::BidiTextRef laid = uikit::layout_bidi_text(frame.window, label, text_format(frame.window.font_size_points(), colour));
    clicked = uikit::button(as, heard, uikit::hidden_label(name).c_str(), ImVec2(laid->width + 2 * pad.x, ImGui::GetFrameHeight()));
    const ImVec2 min = ImGui::GetItemRectMin();
    uikit::draw_bidi_text(frame.window, ImGui::GetWindowDrawList(), *laid,
                          ImVec2(min.x + pad.x, min.y + (ImGui::GetFrameHeight() - laid->height) / 2));
  } else {
    clicked = uikit::button(as, uikit::AccessibleName::shown(label), uikit::Caption{label, name});
  }
  return clicked;
}

namespace {

bool begin_grid(std::string_view id, int columns, bool mirrored, float row_gap = 6, float column_gap = 8) {
  // Each cell pads half the gap on its sides.
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(column_gap / 2, row_gap / 2));
  const std::string name(id);
  // Mirrored, an empty stretching column comes first and takes what the
  // grid's columns leave, so that they stand against the right edge.
  const bool open = ImGui::BeginTable(name.c_str(), mirrored ? columns + 1 : columns, ImGuiTableFlags_SizingFixedFit);
  if (!open) {
    ImGui::PopStyleVar();
    return false;
  }
  if (mirrored) {
    ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthStretch);
    for (int i = 0; i < columns; ++i) ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed);
  }
  grids().push_back({columns, mirrored});
  return true;
}

// The cursor moved so that a block `width` wide (its width of the frame
// before) ends at the right edge of the space; inside a line, which
// places it, it stays.
void place_block_from_right(ImGuiID key) {
  if (layout_state().line_depth > 0) return;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float right = at.x + ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorScreenPos(ImVec2(uikit::directed_row_start(at.x, right, ImGui::GetStateStorage()->GetFloat(key, 0)), at.y));
}

}  // namespace

bool begin_dialog_grid(const DialogFrame& frame, std::string_view id, int columns) {
  return begin_grid(id, columns, frame.mirrored);
}

bool begin_dialog_grid(const DialogFrame& frame, std::string_view id, int columns, float column_gap, float row_gap) {
  return begin_grid(id, columns, frame.mirrored, row_gap, column_gap);
}

void dialog_grid_row() {
  if (!grids().empty()) {
    GridLayout& grid = grids().back();
    close_cell(grid);
    grid.in_row = true;
    grid.cell = -1;
  }
  ImGui::TableNextRow();
}

void dialog_grid_cell() {
  if (grids().empty() || !grids().back().mirrored) {
    ImGui::TableNextColumn();
    return;
  }
  GridLayout& grid = grids().back();
  close_cell(grid);
  if (!grid.in_row || grid.cell + 1 >= grid.columns) {
    ImGui::TableNextRow();
    grid.in_row = true;
    grid.cell = -1;
  }
  ++grid.cell;
  // A fitted grid has no stretching column before its own.
  ImGui::TableSetColumnIndex(grid.columns - grid.cell - (grid.fitted ? 1 : 0));
  // The content ends at the cell's right edge: it starts where its width
  // of the frame before puts it (at the cell's start the first time).
  grid.cell_key = ImGui::GetID(reinterpret_cast<void*>(static_cast<std::intptr_t>(ImGui::TableGetRowIndex() * 64 + grid.cell + 1)));
  const float width = ImGui::GetStateStorage()->GetFloat(grid.cell_key, -1);
  if (width >= 0) place_from_right(width);
  ImGui::BeginGroup();
  grid.cell_open = true;
}

void end_dialog_grid_row() {
  if (!grids().empty()) close_cell(grids().back());
}

void dialog_grid_overflowing(const std::function<void()>& contents) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float widest = window->DC.CursorMaxPos.x;
  // Drawn past its column's clipping, within the window's.
  ImGui::PushClipRect(window->InnerClipRect.Min, window->InnerClipRect.Max, false);
  if (dialog_grid_mirrored()) {
    // Its width of the frame before puts its right end at the cell's.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID("overflowing_width");
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float right = at.x + ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(right - storage->GetFloat(key, 0), at.y));
    ImGui::BeginGroup();
    contents();
    ImGui::EndGroup();
    storage->SetFloat(key, ImGui::GetItemRectSize().x);
  } else {
    contents();
  }
  ImGui::PopClipRect();
  window->DC.CursorMaxPos.x = widest;
}

void end_dialog_grid() {
  if (grids().empty()) {
    ImGui::EndTable();
    ImGui::PopStyleVar();
    return;
  }
  const GridLayout grid = grids().back();
  close_cell(grids().back());
  grids().pop_back();
  ImGui::EndTable();
  ImGui::PopStyleVar();
  if (grid.fitted && grid.mirrored) {
    ImGui::EndGroup();
    ImGui::GetStateStorage()->SetFloat(grid.width_key, ImGui::GetItemRectSize().x);
    layout_state().line_depth = grid.outer_line_depth;
  }
}

bool begin_fitted_grid(const DialogFrame& frame, std::string_view id, int columns) {
  if (!frame.mirrored) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
    const std::string name(id);
    const bool open =
        ImGui::BeginTable(name.c_str(), columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX);
    if (!open) ImGui::PopStyleVar();
    else grids().push_back({.columns = columns, .fitted = true});
    return open;
  }
  // Mirrored: the columns in reverse order, the grid (a group) ending at
  // the right edge of the space; its cells lay their contents out from
  // their own right edges, whatever line the grid stands in.
  const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
  place_block_from_right(key);
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 3));
  const std::string name(id);
  if (!ImGui::BeginTable(name.c_str(), columns, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX)) {
    ImGui::PopStyleVar();
    ImGui::EndGroup();
    return false;
  }
  grids().push_back({.columns = columns,
                     .mirrored = true,
                     .fitted = true,
                     .width_key = key,
                     .outer_line_depth = std::exchange(layout_state().line_depth, 0)});
  return true;
}

void begin_dialog_block(DialogFrame& frame, std::string_view id) {
  if (!frame.mirrored) {
    ImGui::BeginGroup();
    return;
  }
  const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
  place_block_from_right(key);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  DialogLayoutState& layout = layout_state();
  layout.blocks.push_back({window->ContentRegionRect.Max.x, window->WorkRect.Max.x, layout.line_depth, key});
  // What it holds ends at its right edge: where its width of the frame
  // before reaches (the first time, at its start: nothing is placed).
  const float right = std::min(window->ContentRegionRect.Max.x,
                               ImGui::GetCursorScreenPos().x + ImGui::GetStateStorage()->GetFloat(key, 0));
  window->ContentRegionRect.Max.x = window->WorkRect.Max.x = right;
  layout.line_depth = 0;
  ImGui::BeginGroup();
}

void end_dialog_block(DialogFrame& frame) {
  ImGui::EndGroup();
  DialogLayoutState& layout = layout_state();
  if (!frame.mirrored || layout.blocks.empty()) return;
  const DialogLayoutState::Block block = layout.blocks.back();
  layout.blocks.pop_back();
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->ContentRegionRect.Max.x = block.content_right;
  window->WorkRect.Max.x = block.work_right;
  layout.line_depth = block.line_depth;
  ImGui::GetStateStorage()->SetFloat(block.width_key, ImGui::GetItemRectSize().x);
}

void narrow_dialog_block(float inset) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  window->ContentRegionRect.Max.x -= inset;
  window->WorkRect.Max.x -= inset;
}

namespace {

// A mirrored line's items in reading order, each ending where the items
// before it leave off, by their widths of the frame before: the first
// rightmost, at the right edge of the space (or where an outer line puts
// the line). Drawn in reading order, they are focused and read by
// assistive technology from the right as they are seen.
void mirrored_line(std::string_view id, std::span<const std::function<void()>> items, float gap, bool outermost) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
  auto item_key = [&](std::size_t i) { return ImHashData(&i, sizeof i, key); };
  const float spacing = gap < 0 ? ImGui::GetStyle().ItemSpacing.x : gap;
  float total = 0;
  for (std::size_t i = 0; i < items.size(); ++i) total += storage->GetFloat(item_key(i), 0) + (i ? spacing : 0);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float start = outermost ? uikit::directed_row_start(at.x, at.x + ImGui::GetContentRegionAvail().x, total) : at.x;
  ImGui::SetCursorScreenPos(ImVec2(start, at.y));
  ImGui::BeginGroup();
  float right = start + total;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) ImGui::SameLine(0, 0);
    const std::optional<float> outer_right = std::exchange(layout_state().item_right, right);
    right -= storage->GetFloat(item_key(i), 0);
    ImGui::SetCursorScreenPos(ImVec2(right, ImGui::GetCursorScreenPos().y));
    ImGui::BeginGroup();
    items[i]();
    ImGui::EndGroup();
    layout_state().item_right = outer_right;
    storage->SetFloat(item_key(i), ImGui::GetItemRectSize().x);
    right -= spacing;
  }
  ImGui::EndGroup();
}

}  // namespace

void dialog_line(DialogFrame& frame, std::string_view id, std::span<const std::function<void()>> items, float gap) {
  // A line inside a line is placed by the outer one.
  const bool outermost = layout_state().line_depth == 0;
  ++layout_state().line_depth;
  if (frame.mirrored) mirrored_line(id, items, gap, outermost);
  else uikit::directed_row(id, false, items, [gap](std::size_t) { ImGui::SameLine(0, gap); });
  --layout_state().line_depth;
}

bool dialog_grid_mirrored() { return !grids().empty() && grids().back().mirrored; }

}  // namespace qw::desktop
