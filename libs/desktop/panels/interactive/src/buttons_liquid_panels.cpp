// The buttons and forms panel (what the first selected object does in
// interactive PDF) and the liquid layout panel (how the current page and
// its objects adapt to a new page size).
#include <algorithm>
#include <span>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/liquid_constraints.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {

using namespace kit;

const ButtonActionRow kButtonActions[7] = {
    {"none", "Not a button"},          {"nextPage", "Go To Next Page"}, {"previousPage", "Go To Previous Page"},
    {"firstPage", "Go To First Page"}, {"lastPage", "Go To Last Page"}, {"page", "Go To Page"},
    {"url", "Go To URL"},
};

const FormKindRow kFormKinds[6] = {
    {"Not a form field"}, {"Text Field"}, {"Check Box"}, {"Combo Box"}, {"List Box"}, {"Signature Field"},
};

// A drop-down after its label at `column`, as wide as the rest of the
// line; where the text of the widest of its choices (`faces`) would be cut
// there ("ボタンではありません"), on the line under the label, as wide as
// the panel. Decided by the widest, not by the one shown, so that a choice
// never moves the list, and the rows under it, from one line to the other.
template <typename Row>
void place_list_after_label(const AppState& state, float column, std::span<const Row> faces) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float widest = 0;
  for (const Row& row : faces) {
    const std::string_view face = tr(state, row.label);
    widest = std::max(widest, ImGui::CalcTextSize(face.data(), face.data() + face.size()).x);
  }
  const float needed = widest + ImGui::GetFrameHeight() + 2 * style.FramePadding.x;
  ImGui::SameLine(column);
  if (ImGui::GetContentRegionAvail().x < needed) ImGui::NewLine();
  ImGui::SetNextItemWidth(std::max(120.0f, ImGui::GetContentRegionAvail().x));
}

json::Value form_kind_to_json(doc::FieldKind kind) { return json::Value(std::string(doc::enum_name(kind))); }

std::vector<std::string> split_choices(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view piece = utf8::trim_white_space(text.substr(at, comma - at));
    if (!piece.empty()) out.emplace_back(piece);
    at = comma + 1;
  }
  return out;
}

std::size_t button_action_row(const std::optional<doc::ButtonAction>& button) {
  if (!button) return 0;
  switch (button->kind()) {
    case doc::ButtonActionKind::kGoToNextPage: return 1;
    case doc::ButtonActionKind::kGoToPreviousPage: return 2;
    case doc::ButtonActionKind::kGoToFirstPage: return 3;
    case doc::ButtonActionKind::kGoToLastPage: return 4;
    case doc::ButtonActionKind::kGoToPage: return 5;
    case doc::ButtonActionKind::kGoToUrl: return 6;
  }
  return 0;
}

namespace {

// The texts being typed for one item's form field.
struct FormEditBuffer {
  std::string name, value, choices;
};

// Keys of the per-item buffers: the document's uid and the item id, so a
// buffer typed for one document's item never shows on (or is sent to) the
// item of the same id in another.
uikit::WidgetStore::Id item_key(std::string_view what, std::uint64_t slot, std::uint64_t item) {
  const std::string key = fmt::format("{}:{}:{}", what, slot, item);
  return static_cast<uikit::WidgetStore::Id>(ImHashStr(key.c_str()));
}

std::size_t page_count(const doc::Document& d) {
  std::size_t n = 0;
  for (const doc::SpreadHandle& s : d.spreads) n += s->pages.size();
  return n;
}

std::optional<doc::ItemRef> first_selected_item(const engine::DocumentSlot& slot) {
  if (slot.selection.items.empty() || !slot.document) return std::nullopt;
  return doc::item_by_id(*slot.document, ItemId{slot.selection.items.front()});
}

// Where the fields of rows labelled `labels` start: `least` in from the
// panel's edge, or past the longest label and a gap where a language's
// labels run longer, so that no label runs into its field.
float field_column(const AppState& state, uikit::Window& window, std::initializer_list<std::string_view> labels,
                   float least) {
  float widest = 0;
  for (std::string_view label : labels)
    widest = std::max(widest, panel_common::laid_width(window, tr(state, label), text_format(11, 0)));
  return std::max(least, widest + 8);
}

bool edit_text_row(uikit::Window& window, const AppState& state, std::string_view label_text, std::string_view id,
                   std::string& text) {
  caption_label(window, tr(state, label_text), 11, palette_color(window, kPaletteText, 0xD8D8D8));
  ImGui::SameLine(field_column(state, window, {"Name", "Default", "Choices"}, 70));
  text_field(window, id, uikit::AccessibleName(tr(state, label_text)), text,
             std::max(80.0f, ImGui::GetContentRegionAvail().x));
  return ImGui::IsItemDeactivated();
}

// The button's action: the On Release list and, for Go To Page and Go To
// URL, the page or the address; the parameters of button.set when one
// was changed.
std::optional<json::Value> button_action_rows(AppState& state, uikit::Window& window,
                                              const engine::DocumentSlot& slot) {
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const std::uint64_t uid = slot.uid;
  const std::uint64_t item_id = slot.selection.items.front();
  const engine::DocumentRef document = slot.document;
  const std::optional<doc::ItemRef> item = first_selected_item(slot);
  const std::optional<doc::ButtonAction> button = item ? (*item)->extras->button : std::nullopt;
  const std::size_t action = button_action_row(button);
  const std::uint64_t stored_page =
      button && button->kind() == doc::ButtonActionKind::kGoToPage
          ? std::get<doc::ButtonAction::GoToPage>(button->value).page
          : 0;
  const std::string stored_url =
      button && button->kind() == doc::ButtonActionKind::kGoToUrl ? std::get<doc::ButtonAction::GoToUrl>(button->value).url
                                                                  : std::string();

  std::optional<json::Value> pending;
  const float column = field_column(state, window, {"On Release", "Page"}, 80);
  caption_label(window, tr(state, "On Release"), 11, text);
  place_list_after_label(state, column, std::span<const ButtonActionRow>(kButtonActions));
  if (begin_shaped_combo(window, {.name = "button_action"}, uikit::AccessibleName(tr(state, "On Release")),
                         "##button_action", tr(state, kButtonActions[action].label),
                         right_to_left_language(state.ui.language))) {
    for (std::size_t i = 0; i < 7; ++i)
      if (named_selectable(window, std::string("button_action:") + kButtonActions[i].action,
                           std::string(tr(state, kButtonActions[i].label)), i == action))
        pending = json::Value::object({{"action", kButtonActions[i].action},
                                       {"page", stored_page},
                                       {"url", stored_url.empty() ? std::string("https://") : stored_url}});
    ImGui::EndCombo();
  }
  // The row an action adds (its page or its address) has its place under
  // the list whatever the action, so that the Form Field list below stays
  // where it is when an object becomes a button.
  const float row_top = ImGui::GetCursorPosY();
  const float row_height = std::max(ImGui::GetFrameHeight(), 21.0f) + ImGui::GetStyle().ItemSpacing.y;
  if (action == 5) {
    const int pages = static_cast<int>(page_count(*document));
    int shown = static_cast<int>(stored_page) + 1;
    caption_label(window, tr(state, "Page"), 11, text);
    ImGui::SameLine(column);
    // A document without pages has no page to go to: the field is off.
    ImGui::BeginDisabled(pages < 1);
    ImGui::SetNextItemWidth(90);
    if (uikit::drag_int({.name = "button_page"}, uikit::AccessibleName(tr(state, "Page")), "##button_page", &shown,
                        0.25f, 1, std::max(1, pages), "%d", ImGuiSliderFlags_AlwaysClamp) &&
        pages >= 1)
      pending = json::Value::object({{"action", "page"}, {"page", std::clamp(shown, 1, pages) - 1}});
    ImGui::EndDisabled();
  }
  if (action == 6) {
    const uikit::WidgetStore::Id key = item_key("button_url", uid, item_id);
    std::string url = window.widget_store().copy<std::string>(key).value_or(stored_url);
    // No label stands beside the address: the field says its name itself.
    text_field(window, "button_url", uikit::AccessibleName(tr(state, "URL")), url, ImGui::GetContentRegionAvail().x);
    if (ImGui::IsItemDeactivated() && url != stored_url) pending = json::Value::object({{"action", "url"}, {"url", url}});
    window.widget_store().insert(key, url);
  }
  if (ImGui::GetCursorPosY() < row_top + row_height) ImGui::SetCursorPosY(row_top + row_height);
  return pending;
}

// The Form Field list: making the object a field of a kind, or no field.
void form_kind_row(AppState& state, uikit::Window& window, std::size_t kind) {
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  caption_label(window, tr(state, "Form Field"), 11, text);
  place_list_after_label(state, field_column(state, window, {"Form Field"}, 80), std::span<const FormKindRow>(kFormKinds));
  if (begin_shaped_combo(window, {.name = "form_kind"}, uikit::AccessibleName(tr(state, "Form Field")), "##form_kind",
                         tr(state, kFormKinds[kind].label), right_to_left_language(state.ui.language))) {
    for (std::size_t i = 0; i < 6; ++i) {
      const json::Value sent = i == 0 ? json::Value("none") : form_kind_to_json(static_cast<doc::FieldKind>(i - 1));
      if (named_selectable(window, "form_kind:" + *sent.as_string(), std::string(tr(state, kFormKinds[i].label)),
                           i == kind)) {
        if (i == 0) (void)run_command_from_gui(state, "form.clear", json::Value::empty_object());
        else (void)run_command_from_gui(state, "form.set", json::Value::object({{"kind", sent}}));
      }
    }
    ImGui::EndCombo();
  }
}

// The field's name, default value and choices, typed into a buffer kept
// per item and sent together when one of them is left, and its boxes
// (checked by default, required, multiline), sent at once.
void form_field_rows(AppState& state, uikit::Window& window, const doc::FormField& field,
                     std::uint64_t uid, std::uint64_t item_id) {
  const ImU32 text = palette_color(window, kPaletteText, 0xD8D8D8);
  const json::Value kind_json = form_kind_to_json(field.kind);
  const uikit::WidgetStore::Id key = item_key("form_edit", uid, item_id);
  FormEditBuffer buffer;
  if (const FormEditBuffer* kept = window.widget_store().find<FormEditBuffer>(key)) {
    buffer = *kept;
  } else {
    buffer.name = field.name;
    buffer.value = field.value;
    for (std::size_t i = 0; i < field.options.size(); ++i) buffer.choices += (i ? ", " : "") + field.options[i];
  }
  bool commit = edit_text_row(window, state, "Name", "form_name", buffer.name);
  const auto set = [&](const char* name, json::Value v) {
    (void)run_command_from_gui(state, "form.set", json::Value::object({{"kind", kind_json}, {name, std::move(v)}}));
  };
  if (field.kind == doc::FieldKind::kCheckBox) {
    bool checked = !field.value.empty() && field.value != "Off";
    if (check_box(window, "form_checked", checked, tr(state, "Checked by default")).changed)
      set("value", checked ? "On" : "");
  } else if (field.kind != doc::FieldKind::kSignature) {
    commit = edit_text_row(window, state, "Default", "form_default", buffer.value) || commit;
  }
  if (field.kind == doc::FieldKind::kComboBox || field.kind == doc::FieldKind::kListBox) {
    commit = edit_text_row(window, state, "Choices", "form_choices", buffer.choices) || commit;
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      bidi_label(window, tr(state, "Separated by commas"), text_format(11, text));
      ImGui::EndTooltip();
    }
  }
  bool required = field.required;
  if (check_box(window, "form_required", required, tr(state, "Required")).changed) set("required", required);
  if (field.kind == doc::FieldKind::kTextField) {
    bool multiline = field.multiline;
    if (check_box(window, "form_multiline", multiline, tr(state, "Multiline")).changed) set("multiline", multiline);
  }
  if (commit) {
    json::Array options;
    for (std::string& o : split_choices(buffer.choices)) options.emplace_back(std::move(o));
    (void)run_command_from_gui(state, "form.set",
                               json::Value::object({{"kind", kind_json},
                                                    {"name", buffer.name},
                                                    {"value", buffer.value},
                                                    {"options", json::Value(std::move(options))}}));
    window.widget_store().remove<FormEditBuffer>(key);
  } else {
    window.widget_store().insert(key, std::move(buffer));
  }
}

}  // namespace

void show_buttons_panel(AppState& state, uikit::Window& window) {
  const ImU32 weak = weak_text(window);
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document || slot->selection.items.empty()) {
    panel_common::edge_text(state, window, tr(state, "Select an object to make it a button."), text_format(11, weak));
    return;
  }
  const std::uint64_t uid = slot->uid;
  const std::uint64_t item_id = slot->selection.items.front();
  if (std::optional<json::Value> pending = button_action_rows(state, window, *slot))
    status_on_failure(state, run_command_from_gui(state, "button.set", *pending), "Buttons: ");
  panel_common::edge_text(state, window, tr(state, "Buttons act in interactive PDF export."), text_format(10.5f, weak));
  separator_line(window);

  // The form field, read again: the button command may have changed it.
  const engine::DocumentSlot* now = engine::active_slot(state.engine);
  const std::optional<doc::ItemRef> form_item = now && now->uid == uid ? first_selected_item(*now) : std::nullopt;
  const std::optional<doc::FormField> field = form_item ? (*form_item)->extras->form_field : std::nullopt;
  const std::size_t kind = field ? static_cast<std::size_t>(field->kind) + 1 : 0;
  form_kind_row(state, window, kind);
  if (field) form_field_rows(state, window, *field, uid, item_id);
}

const LiquidRuleRow kLiquidRules[5] = {
    {"off", "Off"}, {"scale", "Scale"}, {"reCenter", "Re-center"}, {"objectBased", "Object-based"},
    {"guideBased", "Guide-based"},
};

std::string liquid_guide_label(const doc::Guide& guide) {
  return fmt::format("{} at {:.1f}", guide.orientation == doc::Orientation::kVertical ? "Vertical" : "Horizontal",
                     guide.position);
}

namespace {

// The page the panel is about: its index in the document, its spread and
// its place in the spread.
struct LiquidPage {
  std::size_t index = 0;
  std::size_t spread = 0;
  std::size_t within = 0;
};

// The selected page, else the one at the view's centre; none when the
// index is past the document's spreads.
std::optional<LiquidPage> liquid_page(AppState& state, const engine::DocumentSlot& slot, const doc::Document& d) {
  LiquidPage at;
  if (slot.selection.page) at.index = *slot.selection.page;
  else if (std::optional<std::uint64_t> centre = page_at_view_center(state)) at.index = *centre;
  at.within = at.index;
  std::size_t seen = 0;
  for (; at.spread < d.spreads.size(); ++at.spread) {
    const std::size_t n = d.spreads[at.spread]->pages.size();
    if (at.index < seen + n) {
      at.within = at.index - seen;
      break;
    }
    seen += n;
  }
  if (at.spread >= d.spreads.size()) return std::nullopt;
  return at;
}

// The panel's rows read from the reading edge: the right one in Arabic
// and Hebrew, where each caption and box stands at the right and what an
// indent sets off is set in from there.
constexpr float kLiquidIndent = 16;

// "Liquid Page Rule:" with the page's number at the far edge, and the list
// of rules.
void liquid_rule_rows(AppState& state, uikit::Window& window, const doc::Document& d, const doc::Page& page,
                      std::size_t index) {
  const uikit::TextFormat format = text_format(11, palette_color(window, kPaletteText, 0xD8D8D8));
  {
    const std::string_view caption = tr(state, "Liquid Page Rule:");
    const std::string page_text = std::string(tr(state, "Page:")) + " " + doc::format_page_number(d, index);
    const float caption_width = panel_common::laid_width(window, caption, format);
    const float page_width = panel_common::laid_width(window, page_text, format);
    RowBlock row(state);
    row.at(0, 0, caption_width);
    const WidgetResponse shown = bidi_label(window, caption, format);
    row.at(std::max(caption_width + 8, row.across.width - page_width), 0, page_width);
    bidi_label(window, page_text, format);
    row.end(shown.max.y - shown.min.y);
  }
  std::optional<std::size_t> current;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 5; ++i) {
    if (doc::enum_name(page.liquid) == kLiquidRules[i].rule) current = i;
    names.emplace_back(tr(state, kLiquidRules[i].label));
  }
  RowCursor row(state);
  row.next(190);
  const std::optional<std::size_t> picked =
      dropdown_select(window, "liquid_rule", uikit::AccessibleName(tr(state, "Liquid Page Rule")),
                      current ? names[*current] : std::string(tr(state, "Off")), names, current, 190);
  row.end(21);
  if (picked && picked != current)
    (void)run_command_from_gui(state, "liquid.pageRule",
                               json::Value::object({{"rule", kLiquidRules[*picked].rule},
                                                    {"pages", json::Value::array({index + 1})}}));
}

// A check box on a line of its own, set in from the reading edge.
bool indented_check_box(AppState& state, uikit::Window& window, std::string_view id, bool& ticked,
                        std::string_view text) {
  RowBlock(state).at(kLiquidIndent, 0, check_box_width(window, text));
  return check_box(window, id, ticked, text, panel_common::rtl(state)).changed;
}

// "Content:" with Auto-Fit, open only for a selected graphic on the page.
void liquid_content_rows(AppState& state, uikit::Window& window, const doc::Graphic* graphic) {
  panel_common::line_label(state, window, tr(state, "Content:"),
                           text_format(11, palette_color(window, kPaletteText, 0xD8D8D8)));
  ImGui::BeginDisabled(!graphic);
  bool auto_fit = graphic && graphic->auto_fit != doc::Fitting::kNone;
  if (indented_check_box(state, window, "liquid_auto_fit", auto_fit, tr(state, "Auto-Fit")) && graphic)
    (void)run_command_from_gui(state, "object.fittingOptions", json::Value::object({{"autoFit", auto_fit}}));
  ImGui::EndDisabled();
}

// "Object Constraints:", open for a selected object on a page whose rule
// (or its parent page's, when the parent decides) is object-based.
void liquid_constraint_rows(AppState& state, uikit::Window& window, const doc::Document& d, const doc::Page& page,
                            std::size_t index, const std::optional<doc::ItemRef>& item) {
  const uikit::TextFormat format = text_format(11, palette_color(window, kPaletteText, 0xD8D8D8));
  bool object_based = page.liquid == doc::LiquidRule::kObjectBased;
  if (page.liquid == doc::LiquidRule::kControlledByParent)
    if (std::optional<std::pair<std::size_t, std::size_t>> parent = doc::parent_page_of_page(d, index))
      if (parent->first < d.parents.size() && parent->second < d.parents[parent->first]->pages.size())
        object_based = d.parents[parent->first]->pages[parent->second].liquid == doc::LiquidRule::kObjectBased;
  const bool constraints = item && object_based;
  // Greyed or not, the boxes show the object's flags, or what an object
  // without liquid settings does: both sizes follow the page, no pin.
  const doc::ObjectLiquid unset{true, true, false, false, false, false};
  const doc::ObjectLiquid flags = item ? (*item)->extras->liquid.value_or(unset) : unset;
  panel_common::line_label(state, window, tr(state, "Object Constraints:"), format);
  ImGui::BeginDisabled(!constraints);
  panel_common::line_label(state, window, tr(state, "Resize with Page:"), format, kLiquidIndent);
  const std::vector<ConstraintToggle> resize[] = {
      {{"Height", "resizeHeight", flags.resize_height}, {"Width", "resizeWidth", flags.resize_width}}};
  show_liquid_constraint_rows(state, window, resize, kLiquidIndent);
  panel_common::line_label(state, window, tr(state, "Pin:"), format, kLiquidIndent);
  const std::vector<ConstraintToggle> pins[] = {
      {{"Top", "pinTop", flags.pin_top}, {"Left", "pinLeft", flags.pin_left}},
      {{"Bottom", "pinBottom", flags.pin_bottom}, {"Right", "pinRight", flags.pin_right}}};
  show_liquid_constraint_rows(state, window, pins, kLiquidIndent);
  ImGui::EndDisabled();
}

// The page's guides, each a box that makes it liquid.
void liquid_guide_rows(AppState& state, uikit::Window& window, const doc::Page& page, const LiquidPage& at) {
  if (page.guides.empty()) return;
  separator_line(window);
  panel_common::line_label(state, window, tr(state, "Liquid guides"), text_format(11, weak_text(window)));
  for (std::size_t g = 0; g < page.guides.size(); ++g) {
    bool on = page.guides[g].liquid;
    if (panel_common::line_check_box(state, window, "liquid_guide:" + std::to_string(g), on,
                                     liquid_guide_label(page.guides[g]))
            .changed)
      (void)run_command_from_gui(
          state, "guide.liquid",
          json::Value::object({{"spread", at.spread}, {"page", at.within}, {"index", g}, {"on", on}}));
  }
}

}  // namespace

void show_liquid_layout_panel(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot || !slot->document) {
    panel_common::line_label(state, window, tr(state, "No document."), text_format(11, weak_text(window)));
    return;
  }
  const engine::DocumentRef document = slot->document;
  const doc::Document& d = *document;
  const std::optional<LiquidPage> at = liquid_page(state, *slot, d);
  if (!at) return;
  const doc::Page page = d.spreads[at->spread]->pages[at->within];
  liquid_rule_rows(state, window, d, page, at->index);
  separator_line(window);

  std::optional<doc::ItemRef> item;
  if (!slot->selection.items.empty()) {
    const ItemId id{slot->selection.items.front()};
    if (std::optional<doc::ItemRef> found = doc::item_by_id(d, id))
      if (doc::item_page_index(d, id) == at->index) item = found;
  }
  liquid_content_rows(state, window, item ? (*item)->content.graphic() : nullptr);
  liquid_constraint_rows(state, window, d, page, at->index, item);
  liquid_guide_rows(state, window, page, *at);
}

}  // namespace qw::desktop::interactive
