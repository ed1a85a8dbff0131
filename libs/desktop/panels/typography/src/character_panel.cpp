/*
 * Draws the Character panel from one reading of the selection's attributes and turns its controls'
 * edits into commands. show_character_panel fetches the answer, splits it into its "chars" and
 * "para" parts and hands them down to the row functions. A row shows the value it was given and
 * sends an edit as a command, mostly "type.char" with one attribute; it never writes into the
 * answer it reads. The plain functions between the drawing code work out what a toggle, drop cap
 * or axis slider sends. draw_para_grid builds its indent and spacing fields with the same helper
 * as the character grid but sends "type.para", and show_character_panel does not call it.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/panels/typography/type_panels.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/field_limits.hpp"
#include "qw/desktop/widgets/font_family_picker.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/desktop/widgets/command_tooltips.hpp"
#include "qw/desktop/widgets/panel_rows.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/section_controls.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "text_slant.hpp"

namespace qw::desktop::typography {

using namespace panel_common;

namespace {

// Brings the Typography panel forward, unless it is the panel asked for
// already.
void open_typography_panel(AppState& state) {
  if (!(state.ui.open_panel && *state.ui.open_panel == "typography"))
    send(state, "window.panel", json::Value::object({{"panel", "typography"}}));
}

// A field of the grids, held to the range of the attribute `key` it sets
// with `command` ("type.char" or "type.para").
SpinFieldSpec grid_field(const AppState& state, std::string id, std::optional<double> value, FieldFormat format,
                         float width, std::string_view command, std::string_view key) {
  // The field starts with the widest range, -kHuge to kHuge, and take_declared_bounds then sets
  // the limits declared for the attribute, looked up by its path, such as "attrs.size" of
  // "type.char". The order matters: the spec must exist before its bounds can be replaced. A wrong
  // key here would look up another attribute's limits.
  SpinFieldSpec spec = spin_spec(std::move(id), value, std::move(format), -kHuge, kHuge, width, {}, false);
  take_declared_bounds(spec, state.engine, command, "attrs." + std::string(key));
  return spec;
}

// How a style button's letters are set: "B" in bold type, "I" in italic
// type (the regular face leant, the interface having no italic one), the
// others in the regular face.
enum class LetterFace : std::uint8_t { regular, bold, italic };

// A toggle drawn as a letter button, highlighted when on; true when clicked.
// Named by `name` ("Bold"), its tooltip saying the shortcut beside.
bool letter_toggle(uikit::Window& window, std::string_view id, std::string_view text, bool on, std::string_view name,
                   const std::string& tooltip, LetterFace face = LetterFace::regular) {
  const BarColors c = bar_colors(window);
  WidgetResponse r =
      allocate(id, 24, 22, {.heard = uikit::AccessibleName::shown(name), .kind = uikit::kind::toggle(on)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The on state wins over hover, so a lit button keeps its look under the pointer. The checked
  // state is recorded in the same branch that paints the highlight, which keeps what is recorded
  // in step with what is drawn.
  if (on) {
    dl->AddRectFilled(r.min, r.max, c.at(24), 3);
    uikit::record_drawn_states(id, uikit::access_state::checked);
  } else if (r.hovered)
    dl->AddRectFilled(r.min, r.max, c.at(12), 3);
  const ImU32 colour = on ? c.at(8) : c.at(7);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(
      window, text, face == LetterFace::bold ? semibold_format(12, colour) : text_format(12, colour));
  const float top = std::round((r.min.y + r.max.y - laid->height) / 2);
  // Taken after the highlight is drawn and before the letter is, so that the slant below moves the
  // letter's vertices and leaves the button's background upright. The lean is about the letter's
  // middle height, so the "I" stays centred instead of drifting sideways.
  const int first_vertex = dl->VtxBuffer.Size;
  uikit::draw_bidi_text(window, dl, *laid, ImVec2(std::round((r.min.x + r.max.x - laid->width) / 2), top));
  if (face == LetterFace::italic) slant_vertices(dl, first_vertex, top + laid->height / 2);
  control_tooltip(window, tooltip, r.hovered);
  return r.clicked;
}

// The language combo's popup, when open: the language list, scrolling,
// as wide as its longest name (German's ran past its edge, cut mid-word).
void language_choice_list(AppState& state, const std::string& language) {
  if (!uikit::begin_menu_popup("char_language_popup")) return;
  // EndChild is called whatever BeginChild returns, as ImGui requires. EndPopup belongs to a popup
  // that did open, which is why the function leaves early when it did not.
  ImGui::BeginChild("char_language_list", ImVec2(language_list_width(state, 200), 320));
  show_language_list(state, language);
  ImGui::EndChild();
  ImGui::EndPopup();
}

void show_language_row(AppState& state, uikit::Window& window, const std::string& language) {
  const LabelledCell cells[] = {{"Language", 60, 170, [&](float width) {
    WidgetResponse face = combo_button_face(window, "char_language", uikit::AccessibleName(tr(state, "Language")),
                                            tr(state, language), width, 21, rtl(state));
    // The click opens the popup by the same id that language_choice_list begins, at the same level
    // of the id stack; the two names must change together. The position has to be set just before
    // that call, since ImGui applies it to the next window begun. Right to left, the pivot (1, 0)
    // puts the popup's top right corner at the face's bottom right one, so the list grows
    // leftwards.
    if (face.clicked) ImGui::OpenPopup("char_language_popup");
    // The list hangs from the face's reading start.
    if (rtl(state))
      ImGui::SetNextWindowPos(ImVec2(face.max.x, face.max.y), ImGuiCond_Always, ImVec2(1, 0));
    else
      ImGui::SetNextWindowPos(ImVec2(face.min.x, face.max.y));
    language_choice_list(state, language);
  }, 120}};
  labelled_row(state, window, cells);
}

void show_digits_row(AppState& state, uikit::Window& window, const std::string& digits) {
  // The labels are pushed in the order of digit_options(), so the index picked from the dropdown
  // also finds the option whose value is sent; skipping or sorting entries here would send the
  // wrong one. The mark is taken before the push, when the size is still the index of the entry to
  // come. A value that matches no option leaves nothing marked.
  std::vector<std::string> labels;
  std::optional<std::size_t> marked;
  for (const DigitOption& d : digit_options()) {
    if (d.value == digits) marked = labels.size();
    labels.push_back(std::string(tr(state, d.label)));
  }
  const LabelledCell cells[] = {{"Digits", 60, 120, [&](float) {
    if (auto picked = dropdown_select(window, "char_digits", uikit::AccessibleName(tr(state, "Digits")),
                                      tr(state, digits_label(digits)), labels, marked, 120, rtl(state)))
      send(state, "type.char", attrs("digits", std::string(digit_options()[*picked].value)));
  }}};
  labelled_row(state, window, cells);
}

// The swatch chip after "Color", drawn by `picker` (given the row's label),
// and the swatch's name after the chip.
void colour_row(AppState& state, uikit::Window& window,
                const std::function<std::optional<PickedCommand>(std::string_view label)>& picker,
                const std::string& name) {
  // The swatch's name as stored, a built-in one in the interface's language.
  const std::string shown(shown_name(state.ui.language, name, NameList::kSwatches));
  const uikit::TextFormat format = text_format(11, bar_colors(window).at(7));
  // The name is measured in the same format it is drawn with, so its cell is exactly as wide as
  // the text. Translation touches only what is shown: the picker that the caller passes in works
  // with the stored name.
  const float name_width = uikit::layout_bidi_text(window, shown, format)->width;
  const LabelledCell cells[] = {
      {"Color", 40, kSwatchPickerWidth,
       [&](float) {
         if (std::optional<PickedCommand> pick = picker(tr(state, "Color"))) send(state, pick->id, std::move(pick->params));
       }},
      {{}, 0, name_width, [&](float) { bidi_label(window, shown, format); }},
  };
  labelled_row(state, window, cells);
}

// The text's fill: its swatch chip and name.
void show_text_color_row(AppState& state, uikit::Window& window, const json::Value& chars) {
  // A missing fill becomes an empty name for both the picker and the label, so the row is still
  // drawn and a colour can be chosen.
  const std::optional<std::string> fill = string_at(chars, "fill");
  colour_row(
      state, window,
      [&](std::string_view label) { return char_fill_swatch_picker(state, window, "tfill", fill.value_or(""), label); },
      fill.value_or(""));
}

// The colour of an underline or a strikethrough (`prefix`): its swatch
// chip and name, or "(Text Color)".
void show_line_color_row(AppState& state, uikit::Window& window, const json::Value& chars, std::string_view prefix) {
  // The prefix gives the attribute's key: "underline" reads "underlineColor". The picker gets the
  // stored value, where empty means the text colour, while the name beside it comes from
  // line_colour_shown, so the words "(Text Color)" never reach the picker as a swatch name.
  const std::string key = std::string(prefix) + "Color";
  const std::string current = string_at(chars, key).value_or("");
  colour_row(
      state, window,
      [&](std::string_view label) { return char_line_swatch_picker(state, window, key, current, prefix, label); },
      line_colour_shown(state.ui.language, prefix, chars));
}

void show_type_style_buttons(AppState& state, uikit::Window& window, const json::Value& chars) {
  const std::string family = string_at(chars, "fontFamily").value_or("");
  const std::string style = string_at(chars, "fontStyle").value_or("");
  // Bold and italic are read from the face that the family and style name, not from an attribute
  // of their own. From a weight of 650 up the "B" is lit: 600 shows it off and 700 on. Their
  // commands carry no parameters, unlike the four toggles below, which send the new value of an
  // attribute.
  const StyleTraitsShown traits = font_style_traits(state, family, style);
  // The six toggles are one group, in the same order either way; the
  // OpenType button follows the group.
  constexpr float kToggleGap = 4;
  RowCursor row(state);
  // The group's width is reserved for six buttons of 24 with gaps of 4: bold, italic and the four
  // in kToggles. A toggle added to the table needs the count changed here and where the OpenType
  // button's width is worked out.
  row.next(button_group_width(6, kToggleGap, 24));
  if (letter_toggle(window, "char_bold", "B", traits.weight >= 650, tr(state, "Bold"),
                    tooltip_with_shortcut(state, "Bold", "type.bold"), LetterFace::bold))
    send(state, "type.bold", json::Value::empty_object());
  ImGui::SameLine(0, 4);
  if (letter_toggle(window, "char_italic", "I", traits.italic, tr(state, "Italic"),
                    tooltip_with_shortcut(state, "Italic", "type.italic"), LetterFace::italic))
    send(state, "type.italic", json::Value::empty_object());
  struct Toggle {
    TypeToggle toggle;
    const char* id;
    const char* text;
    const char* tip;
  };
  static constexpr Toggle kToggles[] = {
      {TypeToggle::all_caps, "char_caps", "TT", "All Caps"},
      {TypeToggle::underline, "char_underline", "U", "Underline"},
      {TypeToggle::strikethrough, "char_strike", "S", "Strikethrough"},
      {TypeToggle::superscript, "char_super", "T\u00B9", "Superscript"},
  };
  for (const Toggle& t : kToggles) {
    ImGui::SameLine(0, kToggleGap);
    if (letter_toggle(window, t.id, t.text, type_toggle_on(t.toggle, chars), tr(state, t.tip),
                      std::string(tr(state, t.tip))))
      send(state, "type.char", type_toggle_params(t.toggle, chars));
  }
  // OpenType narrows to its text where the panel is narrower than the row.
  const float group = button_group_width(6, kToggleGap, 24);
  // What the panel has left after the group and the gap of 8, held between 60 and 70: a remainder
  // of 66 is taken as it is, 90 gives 70 and 40 gives 60.
  const float opentype = std::clamp(ImGui::GetContentRegionAvail().x - group - 8, 60.0f, 70.0f);
  row.next(opentype, 8);
  if (flat_text_button(window, "char_opentype", uikit::AccessibleName(tr(state, "OpenType")), tr(state, "OpenType"), opentype).clicked) open_typography_panel(state);
  // ImGui::IsItemHovered asks about the last item submitted, so this has to follow the button with
  // no other widget between them.
  control_tooltip(window, tr(state, "Show the Typography panel"), ImGui::IsItemHovered());
  row.end(22);
}

void line_options(AppState& state, uikit::Window& window, const json::Value& chars, std::string_view prefix) {
  const LineDefaults d = line_option_defaults(prefix, chars);
  const double size = number_at(chars, "size").value_or(12);
  // The underline and strikethrough sections can both be open in one frame and draw the same rows,
  // so the prefix keeps their ImGui ids apart. The copy into a string is there because PushID
  // needs a terminated text, which a string_view does not promise.
  ImGui::PushID(std::string(prefix).c_str());
  line_weight_offset_row(state, window, chars, prefix, size, d.offset);
  show_line_color_row(state, window, chars, prefix);
  ImGui::PopID();
}

}  // namespace

// The two toggles that read a text attribute count as on for one value each. A missing attribute,
// or any other capitalization or position, reads as off.
bool type_toggle_on(TypeToggle toggle, const json::Value& chars) {
  switch (toggle) {
    case TypeToggle::all_caps: return string_at(chars, "capitalization") == std::optional<std::string>("allCaps");
    case TypeToggle::underline: return true_at(chars, "underline");
    case TypeToggle::strikethrough: return true_at(chars, "strikethrough");
    case TypeToggle::superscript: return string_at(chars, "position") == std::optional<std::string>("superscript");
  }
  return false;
}

// Sends the opposite of the state type_toggle_on reports, so the button and its click cannot
// disagree. Switching off caps or superscript writes "normal". Switching on replaces whatever
// other value the attribute held.
json::Value type_toggle_params(TypeToggle toggle, const json::Value& chars) {
  const bool on = type_toggle_on(toggle, chars);
  switch (toggle) {
    case TypeToggle::all_caps: return attrs("capitalization", on ? "normal" : "allCaps");
    case TypeToggle::underline: return attrs("underline", !on);
    case TypeToggle::strikethrough: return attrs("strikethrough", !on);
    case TypeToggle::superscript: return attrs("position", on ? "normal" : "superscript");
  }
  return json::Value::empty_object();
}

// The order of the tests guards the cast: NaN and values up to 0 leave first, then those at or
// above the limit, because converting a double outside the integer's range is undefined in C++.
// With a limit of 25, 3.9 gives 3, 0.5 gives 0, -2 gives 0 and 30 gives 25.
std::uint64_t drop_cap_value(double typed, std::uint64_t largest) {
  if (std::isnan(typed) || typed <= 0) return 0;
  if (typed >= static_cast<double>(largest)) return largest;
  return static_cast<std::uint64_t>(std::trunc(typed));
}

std::string line_colour_shown(std::string_view language, std::string_view prefix, const json::Value& chars) {
  const std::optional<std::string> colour = string_at(chars, std::string(prefix) + "Color");
  if (colour && !colour->empty()) return *colour;
  return std::string(translate_ui_text(language, "(Text Color)"));
}

// A missing size counts as 12. At size 14 the weight is 1 and the offset is 1.68 for an underline,
// 4.2 for a strikethrough.
LineDefaults line_option_defaults(std::string_view prefix, const json::Value& chars) {
  const double size = number_at(chars, "size").value_or(12);
  return LineDefaults{size / 14, size * (prefix == "underline" ? 0.12 : 0.3)};
}

void draw_char_grid(const CharGridView& view, uikit::Window& window) {
  AppState& state = view.state;
  const json::Value& chars = view.chars;
  const json::Value& result = view.attrs;
  // The short field ids below are scoped by this name. The id and the style variable must be
  // popped again at the end, so a return added in between would leave ImGui's stacks unbalanced.
  ImGui::PushID("chargrid");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  // The conditional yields a value of its own, not a reference into the answer, and binding it to
  // a const reference keeps it alive to the end of the function. A missing "para" becomes a
  // default value that leading_shown can still be given.
  const json::Value& para = result.is_object() && result.find("para") ? result["para"] : json::Value();
  // Shared by size, tracking and baseline: the key both reads the value shown and names the
  // attribute sent. Nothing is sent unless committed returns a value. The number goes through
  // finite_or_null because JSON has no form for infinity or NaN.
  auto number_field = [&](const char* id, const char* key, FieldFormat format, float width, const char* label) {
    if (auto v = committed(spin_field(window, grid_field(state, id, number_at(chars, key), std::move(format), width,
                                                         "type.char", key),
                                      uikit::AccessibleName(tr(state, label)))))
      send(state, "type.char", attrs(key, finite_or_null(*v)));
  };
  // Automatic leading shows its worked-out value with " (auto)" in place of " pt". Committing a
  // number sends it with the kind "points", so an edit always turns automatic leading into a fixed
  // one.
  const LeadingShown lead = leading_shown(chars, para);
  const std::string suffix = lead.automatic ? std::string(tr(state, " (auto)")) : std::string(" pt");
  // The fields narrow, down to 44 points, where the panel is narrower than
  // the rows.
  const LabelledCell size_leading[] = {
      {"Size", 52, 60, [&](float w) { number_field("pcs", "size", NumberFormat{" pt", 2}, w, "Size"); }, 44},
      {"Leading", 52, 70,
       [&](float w) {
         if (auto v = committed(spin_field(
                 window, grid_field(state, "pcl", lead.value, NumberFormat{suffix, 2}, w, "type.char", "leading"),
                 uikit::AccessibleName(tr(state, "Leading")))))
           send(state, "type.char",
                attrs("leading", json::Value::object({{"kind", "points"}, {"value", finite_or_null(*v)}})));
       },
       44},
  };
  labelled_row(state, window, size_leading);
  // The kerning face keeps the room to show its kinds whole: where the row
  // has too little for it beside tracking (the icon column's flyout, in
  // Japanese or Georgian), tracking goes on below, where the face ended
  // with "…" alone. No wider than the panel beside its label.
  const float kerning =
      std::max(44.0f, std::min(kerning_field_width(state, window), labelled_field_room(state, window, "Kerning")));
  // The cell asks for at least 60 but may narrow to the width worked out above. If the kinds need
  // 90 and the room is 120, both are 90; if the room is only 50, the cell asks for 60 and may
  // shrink to 50.
  const LabelledCell kerning_tracking[] = {
      {"Kerning", 52, std::max(60.0f, kerning),
       [&](float w) {
         kerning_field(state, window, "pck", chars.is_object() && chars.find("kerning") ? chars["kerning"] : json::Value(),
                       w);
       },
       kerning},
      {"Tracking", 52, 70, [&](float w) { number_field("pct", "tracking", NumberFormat{"", 0}, w, "Tracking"); }, 44},
  };
  labelled_row(state, window, kerning_tracking);
  const LabelledCell baseline[] = {
      {"Baseline", 52, 70, [&](float w) { number_field("pcb", "baselineShift", NumberFormat{" pt", 2}, w, "Baseline"); }, 44}};
  labelled_row(state, window, baseline);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

void draw_para_grid(const ParaGridView& view, uikit::Window& window) {
  AppState& state = view.state;
  const json::Value& para = view.para;
  const geom::Unit unit = view.unit;
  ImGui::PushID("paragrid");
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 4));
  // Each row holds two fields as label and key pairs, so side 0 uses entries 0 and 1 and side 1
  // entries 2 and 3. Row 1, side 1 is the label "Last" with the key "lastLineIndent" and the id
  // "pp1b". New rows must keep this order.
  static constexpr std::array<std::array<const char*, 4>, 3> kRows = {{
      {"Left", "leftIndent", "Right", "rightIndent"},
      {"First", "firstLineIndent", "Last", "lastLineIndent"},
      {"Before", "spaceBefore", "After", "spaceAfter"},
  }};
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    auto field = [&, i](int side, float width) {
      const std::string id = "pp" + std::to_string(i) + (side ? "b" : "a");
      const char* key = kRows[i][side * 2 + 1];
      if (auto v = committed(
              spin_field(window, grid_field(state, id, number_at(para, key), LengthFormat{unit}, width, "type.para", key),
                         uikit::AccessibleName(tr(state, kRows[i][side * 2])))))
        send(state, "type.para", attrs(key, finite_or_null(*v)));
    };
    // The cells call back into the field function by reference, so they have to be drawn within
    // the same pass of the loop, as labelled_row does here.
    const LabelledCell cells[] = {{kRows[i][0], 44, 64, [&](float w) { field(0, w); }, 40},
                                  {kRows[i][2], 44, 64, [&](float w) { field(1, w); }, 40}};
    labelled_row(state, window, cells);
  }
  struct Drop {
    const char* label;
    const char* key;
    const char* id;
    std::uint64_t largest;
  };
  static constexpr Drop kDrops[2] = {{"Drop Lines", "dropCapLines", "ppdl", 25}, {"Drop Chars", "dropCapChars", "ppdc", 150}};
  // From 0 (no drop cap) to the largest: a value outside is brought in and
  // said so, as any field's out-of-range value is.
  auto drop_field = [&](const Drop& d, float width) {
    // Unlike the other grid fields, these carry their limits in the table instead of taking the
    // declared ones. The same limit bounds the field and the value sent, and drop_cap_value makes
    // the typed number whole: 4.7 lines are sent as 4.
    SpinFieldSpec spec = spin_spec(d.id, number_at(para, d.key), NumberFormat{"", 0}, 0,
                                   static_cast<double>(d.largest), width, {}, false);
    spec.name = tr(state, d.label);
    if (auto v = committed(spin_field(window, spec, uikit::AccessibleName(spec.name))))
      send(state, "type.para", attrs(d.key, drop_cap_value(*v, d.largest)));
  };
  const LabelledCell drops[] = {{kDrops[0].label, 44, 64, [&](float w) { drop_field(kDrops[0], w); }, 32},
                                {kDrops[1].label, 44, 64, [&](float w) { drop_field(kDrops[1], w); }, 32}};
  labelled_row(state, window, drops);
  ImGui::PopStyleVar();
  ImGui::PopID();
}

std::string variable_font_style(std::string_view base, std::span<const AxisSetting> axes) {
  std::string text = std::string(base) + " {";
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (i > 0) text += ",";
    // Each axis at its nearest whole value, halves away from zero, the
    // ones not moved too.
    const double value = std::round(axes[i].value);
    // Rounding -0.3 gives negative zero, which would print as "-0"; the comparison with 0 catches
    // it and writes plain 0. An infinite or NaN setting is written as 0 too, so the text holds
    // only finite numbers.
    text += axes[i].tag + ":" + fmt::format("{}", value == 0 || !std::isfinite(value) ? 0.0 : value);
  }
  return text + "}";
}

double axis_slider_value(double moved_to, double min, double max) {
  // An axis with no range, or with a NaN bound, stays at its minimum. Otherwise the steps are
  // counted from the minimum and cut to whole ones: from 62.5 to 100 there are 37, so 70.2 becomes
  // 70.5 and the furthest setting is 99.5, not 100.
  if (!(max > min)) return min;
  const double steps = std::floor(max - min);
  return min + std::clamp(std::round(moved_to - min), 0.0, steps);
}

namespace {

// The axes of a variable face and their settings, one per axis in the
// same order, which the sliders move; `changed` is set by a slider that
// moved.
struct FontAxesView {
  // All three refer to the caller's objects, which must outlive the call. The two lists are
  // indexed together without a check, so they must have the same length.
  const std::vector<FontAxisShown>& axes;
  std::vector<AxisSetting>& values;
  bool& changed;
};

// One slider per axis: each axis's name in a column of 70, its slider
// across the rest; the name column stands at the reading edge.
void draw_font_axes_grid(AppState& state, uikit::Window& window, const FontAxesView& view,
                         const uikit::TextFormat& format) {
  const std::vector<FontAxisShown>& axes = view.axes;
  std::vector<AxisSetting>& settings = view.values;
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6, 2));
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const RowBlock block(state);
    // 76 is the name column of 70 and a gap of 6. A block 220 wide leaves 144 for the slider; one
    // of 100 would leave 24, so the slider is held at 40.
    const float slider = std::max(block.across.width - 76, 40.0f);
    const std::string name = axes[i].name.empty() ? axes[i].tag : axes[i].name;
    const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, name, format);
    const float height = ImGui::GetFrameHeight();
    const ImVec2 at = block.point(0, std::round((height - laid->height) / 2), std::min(laid->width, 70.0f));
    uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid, at);
    block.at(76, 0, slider);
    const std::string id = "vf_" + axes[i].tag;
    float v = static_cast<float>(settings[i].value);
    ImGui::SetNextItemWidth(slider);
    // Whole steps from the axis's minimum, named by its axis as the label
    // before it says, showing the setting as it stands.
    const std::string shown = fmt::format("{}", settings[i].value);
    if (uikit::slider_float({.name = id, .value = shown}, uikit::AccessibleName(name), ("##" + id).c_str(), &v,
                            axes[i].min, axes[i].max, "%g")) {
      // The slider works in float and moves freely; the setting takes the nearest whole step
      // instead. Settings whose sliders did not move keep the value read from the font.
      settings[i].value = axis_slider_value(v, axes[i].min, axes[i].max);
      view.changed = true;
    }
    block.end(height, block.across.width);
  }
  ImGui::PopStyleVar();
}

// One slider per axis of a variable face; any move writes every axis into
// the style.
void variable_font_block(AppState& state, uikit::Window& window, const std::string& family,
                         const std::string& style) {
  const std::vector<FontAxisShown> axes = font_style_axes(state, family, style);
  if (axes.empty()) return;
  const BarColors c = bar_colors(window);
  const uikit::TextFormat format = text_format(11, c.at(7));
  edge_text(state, window, tr(state, "Variable Font"), format);
  // Filled afresh from the style's axes each frame, in their order, as the grid needs. The command
  // goes out once after all sliders are drawn: moving the weight to 520 beside a width of 100
  // writes both, "{wght:520,wdth:100}", after the base name taken from the current style.
  std::vector<AxisSetting> settings;
  for (const FontAxisShown& a : axes) settings.push_back({a.tag, a.value});
  bool changed = false;
  draw_font_axes_grid(state, window, {.axes = axes, .values = settings, .changed = changed}, format);
  if (changed)
    send(state, "type.char", attrs("fontStyle", variable_font_style(fonts::base_style_name(style), settings)));
}

}  // namespace

void show_character_panel(AppState& state, uikit::Window& window) {
  const BarColors c = bar_colors(window);
  const std::shared_ptr<const json::Value> result = selection_type_attrs(state);
  if (!result) {
    edge_text(state, window, tr(state, "Select text or a text frame."), text_format(11.5f, c.at(9)));
    return;
  }
  // Either part may be missing from the answer. It then becomes a default value, and the rows
  // below use their own fallbacks, such as "English: USA" for the language.
  const json::Value& chars = result->find("chars") ? (*result)["chars"] : json::Value();
  const json::Value& para = result->find("para") ? (*result)["para"] : json::Value();
  edge_text(state, window, tr(state, "Character"), semibold_format(12, c.at(8)));
  const std::string family = string_at(chars, "fontFamily").value_or("");
  RowBlock(state).at(0, 0, 220);
  if (std::optional<std::string> picked = font_family_picker_combo(state, window, "font_family", family, 220))
    apply_font_family_to_selection(state, *picked);
  const std::optional<std::string> style = string_at(chars, "fontStyle");
  const std::vector<std::string> styles = font_family_styles(state, family);
  // The mark stays empty when the selection has no style or one that is not in the family's list,
  // and the face then shows a dash or the stored name. The index picked refers to this same list
  // of styles.
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (style && styles[i] == *style) marked = i;
  RowBlock(state).at(0, 0, 220);
  if (auto pick = dropdown_select(window, "font_style", uikit::AccessibleName(tr(state, "Font Style")),
                                  style.value_or("\u2014"), styles, marked, 220, rtl(state)))
    send(state, "type.char", attrs("fontStyle", styles[*pick]));
  // The axes need a real family to look up, so the test is on the attribute itself and not on the
  // empty text that stands in for a missing one.
  if (string_at(chars, "fontFamily")) variable_font_block(state, window, family, style.value_or("Regular"));

  show_language_row(state, window, string_at(chars, "language").value_or("English: USA"));
  const std::string digits = string_at(chars, "digits").value_or("default");
  // The row appears for right-to-left paragraphs, and also wherever the digits are not the
  // default, so that such a setting in left-to-right text can still be seen and changed.
  if (digits != "default" || string_at(para, "direction") == std::optional<std::string>("rightToLeft"))
    show_digits_row(state, window, digits);
  draw_char_grid({.state = state, .chars = chars, .attrs = *result}, window);

  show_text_color_row(state, window, chars);
  show_type_style_buttons(state, window, chars);
  // The heading is drawn only while the line itself is on, because the second test is not reached
  // otherwise; the same holds for the strikethrough below.
  if (true_at(chars, "underline") &&
      collapsing_heading(window, "char_underline_options", tr(state, "Underline Options"), false, rtl(state)))
    line_options(state, window, chars, "underline");
  if (true_at(chars, "strikethrough") &&
      collapsing_heading(window, "char_strike_options", tr(state, "Strikethrough Options"), false, rtl(state)))
    line_options(state, window, chars, "strikethrough");
}

}  // namespace qw::desktop::typography
