#pragma once
// The type controls that the Properties panel's text sections and the
// Character and Paragraph panels share: the selection's attributes, the
// kerning field, the leading a field shows, paragraph alignments by name,
// the language and digit choices, and the panel opener they use.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/pickers.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// The "type.selectionAttrs" result is `query_selection_type_attrs` of the
// selection queries.

// Brings a panel up unless it is already the one open panel.
void open_panel(AppState& state, std::string_view panel);

// The font families for menus from the font database with the active
// document's own fonts: one entry a family in any case (the first found
// wins), none whose name begins with ".", sorted by group and then by the
// lower-cased name shown.
std::vector<FontFamilyEntry> list_font_family_names(const AppState& state);
// By group, then by the lower-cased name shown; equal keys keep their order.
void sort_font_families(std::vector<FontFamilyEntry>& families, bool names_in_english);
// The same, kept in the state and read again only when the database, the
// document's fonts or the English-names preference changes.
const std::vector<FontFamilyEntry>& font_family_list(AppState& state);
// The style names of a family (the document's fonts included).
std::vector<std::string> font_family_styles(const AppState& state, std::string_view family);
// The weight (100 to 900) and italic flag of a family's style.
struct StyleTraitsShown {
  float weight = 400;
  bool italic = false;
};
StyleTraitsShown font_style_traits(const AppState& state, std::string_view family, std::string_view style);
// The variation axes of a family's face at the style's base name, in the
// face's order, each with the value the style text carries for it (the
// coordinate of the face the whole style resolves to), else its default;
// none for a face that is not variable.
struct FontAxisShown {
  std::string tag;
  std::string name;
  float min = 0, def = 0, max = 0;
  float value = 0;
  bool operator==(const FontAxisShown&) const = default;
};
std::vector<FontAxisShown> font_style_axes(const AppState& state, std::string_view family, std::string_view style);
// "type.char" with the family and its "Regular" style, or its first style
// when it has no "Regular", or an empty style when it has none.
void apply_font_family_to_selection(AppState& state, const std::string& family);
// The style a family is applied in: "Regular" exactly when listed, else the
// first listed, else none (empty).
std::string default_font_style(std::span<const std::string> styles);

// A colour chip of the swatch `current` with a chevron, 30 by 18, that
// opens the active document's swatches in a popup below it; the command of
// a pick. No swatch shows a plain grey chip. Nothing without a document.
// Named `label` where given: the label of its row, which names it to
// assistive technology even where the label is scrolled out of view.
inline constexpr float kSwatchPickerWidth = 30, kSwatchPickerHeight = 18;
inline constexpr ImU32 kUnsetSwatchGrey = IM_COL32(0xA0, 0xA0, 0xA0, 0xFF);
std::optional<PickedCommand> swatch_chip_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                SwatchTarget target, const std::string& current,
                                                std::string_view attribute = {},
                                                std::optional<std::string_view> label = std::nullopt);
// The panels' pickers of one attribute each, named `label`: the stroke
// panel's stroke colour ("object.stroke" {"swatch"}) and gap colour
// ("object.stroke" {"gapSwatch"}); the character panel's underline or
// strikethrough colour ("type.char" {prefix + "Color"}) and text fill
// ("type.char" {"fill"}).
std::optional<PickedCommand> panel_stroke_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                        const std::string& current, std::string_view label);
std::optional<PickedCommand> stroke_gap_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                      const std::string& current, std::string_view label);
std::optional<PickedCommand> char_line_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                     const std::string& current, std::string_view prefix,
                                                     std::string_view label);
std::optional<PickedCommand> char_fill_swatch_picker(AppState& state, uikit::Window& window, const std::string& id,
                                                     const std::string& current, std::string_view label);
// The picker's face alone, drawn with `document`'s colours of `current`,
// heard as `heard`: its click opens whatever list the caller hangs below
// it.
WidgetResponse swatch_picker_face(uikit::Window& window, const std::string& id, const doc::Document& document,
                                  const std::string& current, const uikit::AccessibleName& heard);

// What the kerning face shows for a kerning attribute: a manual value in its
// shortest form, "0" for none, "Optical", else "Metrics".
std::string kerning_face_text(const json::Value& kerning);
// The width of a kerning face that shows each named kind ("Metrics",
// "Optical") whole in the interface's language.
float kerning_field_width(AppState& state, uikit::Window& window);
// The face and its popup; a choice is sent as "type.char".
void kerning_field(AppState& state, uikit::Window& window, std::string_view id, const json::Value& kerning,
                   float width);

// The leading a field shows: fixed leading in points, or automatic leading
// (the size times "autoLeading", 1.2 without one), to the hundredth; none
// for automatic leading without a size.
struct LeadingShown {
  std::optional<double> value;
  bool automatic = false;
};
LeadingShown leading_shown(const json::Value& chars, const json::Value& para);

// A paragraph alignment read from its name (a string, or an object whose
// one key is the name with null); the names in the order of their values.
std::optional<std::uint8_t> align_from_json_value(const json::Value& value);
std::string_view align_to_json_string(std::uint8_t align);
// How an alignment button shows each of the nine alignments, in the order
// of their values: its icon and its tooltip.
struct AlignmentFace {
  const char* icon;
  const char* tip;
};
std::span<const AlignmentFace, 9> alignment_faces();

// The names as selectable rows, `current` marked; a click sends the name
// with "type.char" and closes the popup that holds the list.
void show_language_list(AppState& state, std::string_view current);
// The width of a list of the languages that shows each translated name
// whole beside its scroll bar, and at least `at_least`.
float language_list_width(AppState& state, float at_least);

// The digit shapes: the value sent and the label shown.
struct DigitOption {
  std::string_view value;
  std::string_view label;
};
std::span<const DigitOption> digit_options();
// The label of a digits value ("Default" for one it does not know).
std::string_view digits_label(std::string_view value);

}  // namespace qw::desktop
