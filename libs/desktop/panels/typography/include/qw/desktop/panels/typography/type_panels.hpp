#pragma once
// The Character, Paragraph and Typography panels. Each keeps nothing
// between frames: it reads the attributes at the start of the text
// selection every frame and sends each edit as one command. What a control
// sends is kept in plain functions, tested without a window.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/geom/units.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::typography {

// ---- Character panel ----

// The style toggles after B and I: "TT", "U", "S" and "T¹", each on or off
// for the attributes and the "type.char" parameters a click sends.
enum class TypeToggle : std::uint8_t { all_caps, underline, strikethrough, superscript };
bool type_toggle_on(TypeToggle toggle, const json::Value& chars);
json::Value type_toggle_params(TypeToggle toggle, const json::Value& chars);

// The whole number a drop cap field sends: not below 0, cut toward zero,
// at most `largest`.
std::uint64_t drop_cap_value(double typed, std::uint64_t largest);

// The underline or strikethrough defaults: weight size / 14, offset
// size × 0.12 for underline and × 0.3 otherwise.
struct LineDefaults {
  double weight = 0, offset = 0;
};
LineDefaults line_option_defaults(std::string_view prefix, const json::Value& chars);
// The name beside the line's colour picker: the swatch of prefix + "Color",
// or "(Text Color)" translated when it is missing, not a text or empty (the
// empty string is what choosing the text colour stores).
std::string line_colour_shown(std::string_view language, std::string_view prefix, const json::Value& chars);

// The character grid (size and leading, kerning and tracking, baseline)
// and the paragraph grid (indents, spacing, drop caps), drawn from the
// "type.selectionAttrs" answer: its "chars" and the whole answer (the
// leading row reads the paragraph's automatic leading), or its "para" and
// the unit the lengths are shown in.
struct CharGridView {
  AppState& state;
  const json::Value& chars;
  const json::Value& attrs;
};
void draw_char_grid(const CharGridView& view, uikit::Window& window);
struct ParaGridView {
  AppState& state;
  const json::Value& para;
  geom::Unit unit = geom::Unit::kPicas;
};
void draw_para_grid(const ParaGridView& view, uikit::Window& window);

// The font style a variable face's axes write: the base name, a space and
// every axis as tag:value, joined by "," in braces ("Bold {wght:700,wdth:85}").
struct AxisSetting {
  std::string tag;
  double value = 0;
};
std::string variable_font_style(std::string_view base, std::span<const AxisSetting> axes);
// Where an axis slider moved to `moved_to` sets the axis: its minimum plus
// a whole number of steps of 1, the nearest, never past the maximum.
double axis_slider_value(double moved_to, double min, double max);

void show_character_panel(AppState& state, uikit::Window& window);

// ---- Paragraph panel ----

// What a click on "Left to Right" (false) or "Right to Left" (true) sends:
// the direction with the alignment mirrored (left and right swap), nothing
// when that direction is already the paragraph's.
std::optional<json::Value> direction_params(bool right_to_left_now, std::uint8_t align, bool clicked_right_to_left);
json::Value shading_tint_params(double percent);
json::Value border_weight_params(double weight);
json::Value border_offset_params(double offset);

void show_paragraph_panel(AppState& state, uikit::Window& window);

// ---- Typography panel ----

enum class FeatureAmount : std::uint8_t { none, some, all };
struct FeatureState {
  FeatureAmount applied = FeatureAmount::none;
  FeatureAmount available = FeatureAmount::none;
  bool operator==(const FeatureState&) const = default;
};
struct StylisticSet {
  std::string tag;
  std::uint32_t set = 0;
  FeatureState state;
  std::optional<std::string> name;
  bool operator==(const StylisticSet&) const = default;
};
struct FeatureAnswer {
  std::map<std::string, FeatureState> features;
  std::vector<StylisticSet> sets;
};
// "type.openTypeFeatures" read: entries of the wrong form are skipped.
FeatureAnswer read_feature_answer(const json::Value& answer);

// A group of options that exclude each other, each a label and its tags.
struct FeatureOption {
  std::string_view label;
  std::vector<std::string_view> tags;
};
// The states a group's option shows, combined over its tags that the
// fonts offer; none when they offer none of them.
std::optional<FeatureState> option_state(const FeatureOption& option, const std::map<std::string, FeatureState>& features);
// The changes of switching option `picked` of the group on or off: its tags
// take the value, and switched on, the other options' tags that it does not
// share go off.
void option_changes(std::span<const FeatureOption> group, std::size_t picked, bool on,
                    std::map<std::string, bool>& pending);
// "Stylistic Set 03", or a named set's name and its tag.
std::string stylistic_set_label(std::string_view language, const StylisticSet& set);

void show_typography_panel(AppState& state, uikit::Window& window);

void install_type_panels(AppState& state);

}  // namespace qw::desktop::typography
