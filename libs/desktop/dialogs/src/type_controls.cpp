/*
 * Draws the control bar's type controls: font family and style, alignment, paragraph style with
 * hyphenation, and the column count of a text frame. Registration hands the bar one drawing
 * function per group, and these functions get the application state and the selection's attributes
 * as arguments. What is shown is read anew from those attributes, or from the selected frame, on
 * each draw. No value is kept here between draws: an alignment, hyphenation or column change is
 * sent as a command, and the controls follow once the attributes or the frame reflect it.
 */
#include "qw/desktop/dialogs/type_controls.hpp"

#include <imgui.h>

#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/style_pickers.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// A summary that is no object, a missing key and a value that is not an unsigned integer all count
// as 0.
std::uint64_t count_or_zero(const json::Value& summary, std::string_view key) {
  const json::Value* v = summary.is_object() ? summary.find(key) : nullptr;
  return v && v->is_u64() ? *v->get_u64() : 0;
}

// Gives an empty text when there is nothing to show, so callers need no check of their own for a
// null or partial summary.
std::string text_member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.is_object() ? object.find(key) : nullptr;
  return v && v->is_string() ? *v->as_string() : std::string();
}


// Left, centre and right over justify and justify all: 20-point icon
// buttons, their tooltips as stored, each naming and applying its
// alignment.
void alignment_rows(AppState& state, uikit::Window& window, std::uint8_t current) {
  struct Button {
    std::uint8_t index;
    const char* icon;
    const char* tip;
  };
  // The numbers are `doc::Align` values, cast back when the button is drawn, so they must stay in
  // step with that enum; they are not positions, as the jump from 3 to 6 shows. The empty last
  // slot has a null icon, which ends the second row after two buttons.
  static constexpr Button kRows[2][3] = {
      {{0, "align-left", "Align left"}, {1, "align-center", "Align center"}, {2, "align-right", "Align right"}},
      {{3, "align-justify", "Justify with last line aligned left"}, {6, "align-justify-all", "Justify all lines"}, {}}};
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(2, 2));
  for (const auto& row : kRows) {
    for (std::size_t k = 0; k < 3 && row[k].icon; ++k) {
      const Button& b = row[k];
      if (k) ImGui::SameLine(0, 2);
      const bool on = b.index == current;
      // The enum's own name serves both as part of the widget's name and as the `align` value sent
      // to the command.
      const std::string name(doc::enum_name(static_cast<doc::Align>(b.index)));
      const IconButtonResponse r = named_icon_button(window, "cb_align_" + name, b.icon, on, b.tip, 20);
      // The current alignment is sent again too: it is the first
      // paragraph's, and the others selected take it.
      if (r.clicked)
        (void)run_command_from_gui(state, "type.para",
                                   json::Value::object({{"attrs", json::Value::object({{"align", name}})}}));
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

}  // namespace

// A missing, null or unreadable alignment gives 0, which marks "Align left" as the current button.
std::uint8_t alignment_index(const json::Value& para) {
  const json::Value* align = para.is_object() ? para.find("align") : nullptr;
  if (!align || align->is_null()) return 0;
  if (auto read = doc::read_enum<doc::Align>(*align)) return static_cast<std::uint8_t>(*read);
  return 0;
}

bool selection_has_overrides(const json::Value& summary) {
  return count_or_zero(summary, "paraOverrides") + count_or_zero(summary, "charOverrides") != 0;
}

// Only an explicit false clears the box. A missing or null `hyphenate`, or attributes that are no
// object, show it ticked.
bool hyphenate_shown(const json::Value& para) {
  const json::Value* v = para.is_object() ? para.find("hyphenate") : nullptr;
  return !(v && *v == json::Value(false));
}

// `type.para` takes its changes inside `attrs`, so the result is {"attrs": {"hyphenate": true}}
// when the box is ticked.
json::Value hyphenate_params(bool on) {
  return json::Value::object({{"attrs", json::Value::object({{"hyphenate", on}})}});
}

void show_control_bar_font_controls(AppState& state, uikit::Window& window, const json::Value& chars) {
  const std::string family = text_member(chars, "fontFamily");
  const std::string style = text_member(chars, "fontStyle");
  ImGui::BeginGroup();
  if (std::optional<std::string> picked = font_family_picker_combo(state, window, "cb_font_family", family, 170))
    apply_font_family_to_selection(state, *picked);
  // `family` was read before the pick above was applied, so during the draw in which a family is
  // picked this combo still gets the previous one.
  show_font_style_combo(state, window, family, style, 170, "cb_font_style");
  ImGui::EndGroup();
}

void show_control_bar_alignment_controls(AppState& state, uikit::Window& window, const json::Value& para) {
  alignment_rows(state, window, alignment_index(para));
}

// Takes both levels of the attributes: the style name and the override counts come from `summary`,
// hyphenation from its paragraph part `para`.
void show_control_bar_paragraph_style_controls(AppState& state, uikit::Window& window, const json::Value& summary,
                                               const json::Value& para) {
  ImGui::BeginGroup();
  show_paragraph_style_combo(state, window, text_member(summary, "paragraphStyle"), selection_has_overrides(summary),
                             170, "cb_paragraph_style");
  // A local copy that the checkbox flips in place, so the value sent below is the new one. The
  // next draw reads `para` again, and the box goes back if the command changed nothing.
  bool on = hyphenate_shown(para);
  const std::string_view caption = tr(state, "Hyphenate");
  // Dear ImGui does not display what follows "##" but counts it in the widget's identity, which
  // keeps this box apart from another with the same caption.
  const std::string label = std::string(caption) + "##cb_hyphenate";
  if (uikit::checkbox({.name = "cb_hyphenate"}, uikit::AccessibleName(caption), label.c_str(), &on))
    (void)run_command_from_gui(state, "type.para", hyphenate_params(on));
  ImGui::EndGroup();
}

std::uint64_t control_bar_columns(double typed) {
  // NaN has to be caught first, because std::max(NaN, 1.0) returns its first argument and would
  // pass NaN on. Everything below 1 becomes 1, so both 0 and -3 give one column.
  if (std::isnan(typed)) return 1;
  return saturating_count(std::max(typed, 1.0));
}

// Looks only at the first selected item: a text frame followed by a picture gives the frame's
// columns, the reverse order gives nothing. There is also no value without a document, with an
// empty selection, or when the document does not hold the selected id.
std::optional<std::uint32_t> selected_text_frame_columns(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !slot->document || slot->selection.items.empty()) return std::nullopt;
  std::optional<doc::ItemRef> item = doc::item_by_id(*slot->document, ItemId{slot->selection.items.front()});
  if (!item) return std::nullopt;
  const doc::TextFrame* text = (*item)->content.text();
  if (!text) return std::nullopt;
  return text->options->columns;
}

void show_control_bar_columns_field(AppState& state, uikit::Window& window, std::uint32_t current) {
  field_label(window, tr(state, "Columns"));
  ImGui::SameLine(0, 4);
  SpinFieldSpec spec;
  spec.value = current;
  spec.id_source = "ccols";
  spec.format = NumberFormat{"", 0};
  // The bounds are looked up under the same command and parameter that the edit is sent to, so no
  // limit is repeated here.
  take_declared_bounds(spec, state.engine, "object.textFrameOptions", "columns");
  spec.width = 36;
  const SpinResult r = spin_field(window, spec, uikit::AccessibleName(tr(state, "Columns")));
  // Only a result that sets a value runs the command; any other outcome of the field leaves the
  // frame as it is.
  if (const auto* set = std::get_if<SpinSet>(&r))
    (void)run_command_from_gui(state, "object.textFrameOptions",
                               json::Value::object({{"columns", json::Value(control_bar_columns(set->value))}}));
}

// `bar_state` is used only to register. The functions capture nothing and work on the state passed
// to them at each call, so they hold no reference that could outlive it.
void register_control_bar_type_controls(AppState& bar_state) {
  register_control_bar_group(bar_state, ControlBarSlot::character, "type_font", [](AppState& state, uikit::Window& window,
                                                                        const json::Value& attrs) {
    show_control_bar_font_controls(state, window, attrs.is_object() ? attrs["chars"] : json::Value());
  });
  register_control_bar_group(bar_state, ControlBarSlot::paragraph, "type_paragraph", [](AppState& state, uikit::Window& window,
                                                                             const json::Value& attrs) {
    // Attributes that are no object give a null value here, which the controls read as left
    // aligned, hyphenated and without a style name.
    const json::Value para = attrs.is_object() ? attrs["para"] : json::Value();
    show_control_bar_alignment_controls(state, window, para);
    ImGui::SameLine(0, 8);
    show_control_bar_paragraph_style_controls(state, window, attrs, para);
  });
  // The last function decides by the same lookup as the drawing one, so both agree on when there
  // is a column count. The drawing function still tests the result, as it needs the number itself.
  register_control_bar_group(
      bar_state, ControlBarSlot::text_frame, "text_frame_columns",
      [](AppState& state, uikit::Window& window, const json::Value&) {
        if (std::optional<std::uint32_t> columns = selected_text_frame_columns(state))
          show_control_bar_columns_field(state, window, *columns);
      },
      [](const AppState& state) { return selected_text_frame_columns(state).has_value(); });
}

}  // namespace qw::desktop
