// Color Settings (working spaces, intent, black-point compensation and
// loading profiles) and the Color Picker that colours the selection.
#include "qw/desktop/dialogs/color_dialogs.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "qw/base/ascii.hpp"
#include "qw/color/engine.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/formulas.hpp"
#include "qw/color/profile.hpp"
#include "qw/color/settings.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/mirrored_rows.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"

#include "dialog_sections.hpp"

namespace qw::desktop {

namespace {


std::uint8_t channel(float v) {
  const double scaled = std::round(static_cast<double>(v) * 255);  // halves away from zero
  return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// A working space as the lists show it: the program's own profiles by
// their names in the interface's language, one loaded from a file by the
// name it gives itself.
std::string shown_profile_name(const DialogFrame& frame, std::string_view name) {
  return color::is_reserved_profile_name(name) ? tr(frame, name) : std::string(name);
}

// The entries of an open working-space list: the profiles of `kind`
// ("rgb" or "cmyk"), by name (an empty entry for a profile whose name is no
// text); a click stores the name under `key`.
void show_working_space_choices(DialogFrame& frame, const json::Value& profiles, std::string_view kind,
                                const std::string& current, std::string_view key) {
  std::size_t i = 0;
  if (const json::Array* list = profiles.as_array())
    for (const json::Value& p : *list) {
      if (p["kind"] != json::Value(std::string(kind))) continue;
      const std::string name(p["name"].get_string().value_or(""));
      if (dialog_selectable(frame, "dialog_" + std::string(key) + "_" + std::to_string(i++),
                            shown_profile_name(frame, name), name == current, true))
        frame.dialog.fields.set(std::string(key), name);
    }
}

void profile_combo(DialogFrame& frame, std::string_view key, std::string_view kind,
                   const uikit::AccessibleName& heard) {
  json::Value& fields = frame.dialog.fields;
  const std::string current = json_field_text(fields, key);
  ImGui::SetNextItemWidth(260);
  const std::string id = "##" + std::string(key);
  const bool open =
      begin_dialog_combo(frame, id, shown_profile_name(frame, current), "dialog_" + std::string(key), heard);
  if (!open) return;
  show_working_space_choices(frame, fields["profiles"], kind, current, key);
  ImGui::EndCombo();
}

// The profiles the engine holds, into the dialog's fields.
void refresh_profiles(AppState& state, json::Value& fields) {
  engine::CommandResult settings = engine::execute_command(state.engine, "color.settings", json::Value::empty_object());
  if (settings && settings->find("profiles")) fields.set("profiles", (*settings)["profiles"]);
}

// The chosen profile loads once the file dialog has answered, into the
// Color Settings dialog if it is still open.
void load_profile(DialogFrame& frame) {
  AppState& state = frame.state;
  auto loaded_now = std::make_shared<bool>(false);
  CommandOutcome asked = choose_file_to_open(
      state, "Color Settings", "icc", [loaded_now](AppState& s, const std::string& path) -> CommandOutcome {
        engine::CommandResult loaded =
            engine::execute_command(s.engine, "color.loadProfile", json::Value::object({{"path", path}}));
        if (!loaded) return fail(loaded.error().display());
        *loaded_now = true;
        if (s.dialog && s.dialog->id == "colorSettings") refresh_profiles(s, s.dialog->fields);
        return json::Value();
      });
  // A dialog that answered at once loaded into the dialog this frame draws.
  if (asked && *loaded_now) refresh_profiles(state, frame.dialog.fields);
}

// The four rendering intents, each showing its label.
void show_rendering_intent_choices(DialogFrame& frame, const uikit::AccessibleName& heard) {
  const std::array<DialogChoice, 4> intents = {DialogChoice{"perceptual", tr(frame, "Perceptual")},
                                               {"relative", tr(frame, "Relative Colorimetric")},
                                               {"saturation", tr(frame, "Saturation")},
                                               {"absolute", tr(frame, "Absolute Colorimetric")}};
  // The stored text in any spelling the engine reads ("absoluteColorimetric",
  // "Relative Colorimetric") shows its intent's label; one that names no
  // intent shows nothing, never the raw text.
  const std::optional<color::RenderingIntent> intent =
      color::parse_rendering_intent(json_field_text(frame.dialog.fields, "intent"));
  // The toolkit's own width, as long as the longest intent needs.
  edit_json_choice_combo_showing(frame, "intent", heard, intents, 0,
                                 intent ? std::string_view(intents[static_cast<std::size_t>(*intent)].label) : "");
}

// The rows of the grid: the RGB and CMYK working spaces and the intent.
void show_color_settings_section(DialogFrame& frame) {
  dialog_grid_row();
  profile_combo(frame, "rgb", "rgb", dialog_label_cell(frame, "RGB:"));
  dialog_grid_row();
  profile_combo(frame, "cmyk", "cmyk", dialog_label_cell(frame, "CMYK:"));
  dialog_grid_row();
  show_rendering_intent_choices(frame, dialog_label_cell(frame, "Intent:"));
}

void show_color_settings_body(DialogFrame& frame) {
  if (begin_dialog_grid(frame, "color_settings", 2)) {
    show_color_settings_section(frame);
    end_dialog_grid();
  }
  edit_json_bool_checkbox(frame, "bpc", tr(frame, "Use Black Point Compensation"));
  if (dialog_text_button(frame, "dialog_loadProfile", tr(frame, "Load Profile\u2026"))) load_profile(frame);
}

CommandOutcome commit_color_settings(AppState& state, DialogState dialog) {
  const json::Value& f = dialog.fields;
  CommandOutcome r = run_command_from_gui(state, "color.settings",
                                          json::Value::object({{"rgb", json_field_text(f, "rgb")},
                                                               {"cmyk", json_field_text(f, "cmyk")},
                                                               {"intent", json_field_text(f, "intent")},
                                                               {"bpc", get_json_field_as_bool(f, "bpc")}}));
  if (!r) return r;
  // The interface keeps the settings in force, so they are put back at the
  // next start; the page image on the canvas was converted with the old
  // working spaces and is drawn anew.
  state.ui.color_settings = color::get_color_settings();
  ++state.transients.canvas_redraw;
  return r;
}

// A label and its field on the line `y` down of the values' block.
using LabelledLine = std::function<void(std::string_view text, float y, const std::string& name)>;

// The R, G and B fields from the line `y` down, dragged from 0 to 255 on
// the colour's bytes; gives the line after them.
float show_rgb_component_fields(const DialogFrame& frame, const LabelledLine& labelled, PickerRgb& now, float y,
                                float line, float field) {
  static constexpr std::string_view kChannels[] = {"R", "G", "B"};
  static constexpr std::string_view kChannelNames[] = {"Red", "Green", "Blue"};
  for (std::size_t i = 0; i < 3; ++i, y += line) {
    const std::string letter(kChannels[i]);
    labelled(letter, y, "dialog_cp_" + letter + "_label");
    int v = now[i];
    ImGui::SetNextItemWidth(field);
    if (uikit::drag_int({.name = "dialog_cp_" + letter}, uikit::AccessibleName(tr(frame, kChannelNames[i])),
                        ("##cp_" + letter).c_str(), &v, 1, 0, 255))
      now[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  }
  return y;
}

// The values beside the picker, `width` wide: the R, G and B fields, the
// CMYK readout and the hexadecimal field, each editing the colour; gives
// the height they took.
float show_color_picker_values(DialogFrame& frame, PickerRgb& now, float width) {
  constexpr float kField = 70;
  const ImGuiStyle& style = ImGui::GetStyle();
  const RowBlock values(frame.state, width);
  const float label_width = std::max({ImGui::CalcTextSize("R").x, ImGui::CalcTextSize("G").x,
                                      ImGui::CalcTextSize("B").x, ImGui::CalcTextSize("#").x});
  // The labels' column and the fields 6 apart, the rows 4.
  const float field_at = label_width + 6, line = ImGui::GetFrameHeight() + 4;
  const LabelledLine labelled = [&](std::string_view text, float y, const std::string& name) {
    values.at(0, y, label_width);
    ImGui::AlignTextToFramePadding();
    uikit::text({.name = name}, text);
    values.at(field_at, y, kField);
  };
  float y = show_rgb_component_fields(frame, labelled, now, 0, line, kField);
  y += 6;
  const std::array<int, 4> cmyk = cmyk_readout(now);
  const std::string readout = "C " + std::to_string(cmyk[0]) + "%  M " + std::to_string(cmyk[1]) + "%  Y " +
                              std::to_string(cmyk[2]) + "%  K " + std::to_string(cmyk[3]) + "%";
  values.at(0, y, ImGui::CalcTextSize(readout.c_str()).x);
  uikit::text({.name = "dialog_cmyk", .value = readout}, readout);
  y += ImGui::GetTextLineHeight() + style.ItemSpacing.y + 6;
  labelled("#", y, "dialog_cp_hex_label");
  const std::string digits = picker_hex(now).substr(1);
  DialogState probe{frame.dialog.id, json::Value::object({{"hexDigits", digits}}), frame.dialog.unit};
  DialogFrame inner{frame.state, frame.window, probe, frame.width};
  edit_json_text_field(inner, "hexDigits", dialog_heard(frame, "Hex Value"), kField);
  if (const std::string typed = json_field_text(probe.fields, "hexDigits"); typed != digits)
    if (std::optional<PickerRgb> c = picker_color(typed)) now = *c;
  y += ImGui::GetFrameHeight();
  return y;
}

// The picker, and beside it the exact values: the R, G and B fields, the
// CMYK readout and the hexadecimal field. In Arabic and Hebrew the block
// is mirrored: the picker at the right, each label right of its field and
// the readout against the values' right edge; the picker keeps its own
// square and hue bar.
void show_color_picker_dialog_body(DialogFrame& frame) {
  json::Value& fields = frame.dialog.fields;
  const PickerRgb before = picker_color(json_field_text(fields, "hex")).value_or(PickerRgb{0, 0, 0});
  PickerRgb now = before;
  const ImGuiStyle& style = ImGui::GetStyle();
  constexpr float kPicker = 220;
  const float values_width = ImGui::CalcTextSize("C 100%  M 100%  Y 100%  K 100%").x;
  const RowBlock block(frame.state,
                       std::max(ImGui::GetContentRegionAvail().x, kPicker + style.ItemSpacing.x + values_width));

  block.at(0, 0, kPicker);
  float rgb[3] = {now[0] / 255.f, now[1] / 255.f, now[2] / 255.f};
  ImGui::SetNextItemWidth(kPicker);
  if (uikit::color_picker3({.name = "dialog_picker"}, uikit::AccessibleName(tr(frame, "Color Picker")), "##picker", rgb,
                           ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_NoInputs))
    now = {channel(rgb[0]), channel(rgb[1]), channel(rgb[2])};
  const float picker_height = ImGui::GetItemRectSize().y;

  block.at(kPicker + style.ItemSpacing.x, 0, values_width);
  const float y = show_color_picker_values(frame, now, values_width);
  block.end(std::max(picker_height, y));
  if (now != before) fields.set("hex", picker_hex(now));
}

CommandOutcome commit_color_picker(AppState& state, DialogState dialog) {
  const json::Value& f = dialog.fields;
  return run_command_from_gui(state, "object.color",
                              json::Value::object({{"color", json_field_text(f, "hex")},
                                                   {"target", json_field_text(f, "target")},
                                                   {"text", get_json_field_as_bool(f, "text")}}));
}

}  // namespace

std::optional<PickerRgb> picker_color(std::string_view text) {
  std::optional<color::Color> c = color::parse_color_text(text);
  if (!c) return std::nullopt;
  const color::Rgb rgb = color::convert_color_to_display_rgb(*c);
  return PickerRgb{channel(rgb.r), channel(rgb.g), channel(rgb.b)};
}

std::string picker_hex(const PickerRgb& rgb) {
  std::string out = "#";
  for (std::uint8_t v : rgb) {
    out += hex_digit(v >> 4);
    out += hex_digit(v);
  }
  return out;
}

std::array<int, 4> cmyk_readout(const PickerRgb& rgb) {
  // The bytes are a colour of the working RGB space: read as the screen
  // shows it.
  const color::Rgb shown = color::convert_color_to_display_rgb(
      color::Color::rgb(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f));
  const double r = shown.r, g = shown.g, b = shown.b;
  const double k = 1 - std::max({r, g, b});
  if (k >= 1) return {0, 0, 0, 100};
  auto part = [&](double v) { return static_cast<int>(std::lround((1 - v - k) / (1 - k) * 100)); };
  return {part(r), part(g), part(b), static_cast<int>(std::lround(k * 100))};
}

std::vector<DialogKind> color_dialog_kinds() {
  std::vector<DialogKind> kinds;
  kinds.push_back(make_dialog_kind("colorSettings", "Color Settings", commit_color_settings, show_color_settings_body));
  kinds.push_back(make_dialog_kind("colorPicker", "Color Picker", commit_color_picker, show_color_picker_dialog_body));
  return kinds;
}

}  // namespace qw::desktop
