#pragma once
// The numeric spin field every bar, panel and dialog uses: a value shown in
// a display unit or as a number with a suffix, typed (with units, pica
// notation and arithmetic) or stepped with its arrows and the arrow keys,
// and committed when the field loses focus. The rules that turn text into a
// value are plain functions, so they are tested without a window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/geom/units.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::uikit {
class Window;
}
namespace qw::engine {
struct Engine;
}

namespace qw::desktop {

// A length in points, shown and typed in a unit.
struct LengthFormat {
  geom::Unit unit = geom::Unit::kPoints;
  bool operator==(const LengthFormat&) const = default;
};
// A plain number with a fixed count of decimals and a suffix (" pt", "%").
struct NumberFormat {
  std::string suffix;
  std::uint16_t decimals = 0;
  bool operator==(const NumberFormat&) const = default;
};
using FieldFormat = std::variant<LengthFormat, NumberFormat>;

struct SpinFieldSpec {
  std::optional<double> value;  // none shows an empty field; a length in points
  std::optional<double> step;   // none: 1, or the unit's own step for a length
  std::string id_source;        // stable from frame to frame
  std::string name;             // as its label reads, for the notice a refused value gets
  std::vector<double> presets;
  FieldFormat format = NumberFormat{};
  double min = -1e9;
  double max = 1e9;
  float width = 60;
  bool spin_buttons = true;
  bool enabled = true;
  bool derived = false;  // an automatic value, shown in parentheses
  // The text takes the keyboard focus this frame: the entry field of a
  // drop-down, in the frame it opens, so that what is typed next edits it.
  bool take_focus = false;
  // Right to left: the arrows at the right end, the presets at the left.
  bool mirrored = false;
};

// Where a field's parts stand, as x ranges from its left edge `x`: the
// text area, the arrows and the presets button (empty when absent).
struct SpinFieldParts {
  float text_x0 = 0, text_x1 = 0;
  float arrows_x0 = 0, arrows_x1 = 0;
  float presets_x0 = 0, presets_x1 = 0;
};
SpinFieldParts spin_field_parts(const SpinFieldSpec& spec, float x);
// The same with the arrows and the presets button `button_width` wide each.
SpinFieldParts spin_field_parts(const SpinFieldSpec& spec, float x, float button_width);
// How wide the field draws its arrows and its presets button, in the
// toolkit's current font: 18 points each, narrowed (down to 13) where the
// widest text it shows, its value or one of its presets, would pass the end
// of its text area ("0.25 pt" in a 69-point field with both).
float spin_button_width(const SpinFieldSpec& spec);

struct SpinCleared {
  bool operator==(const SpinCleared&) const = default;
};
struct SpinSet {
  double value = 0;
  bool operator==(const SpinSet&) const = default;
};
struct SpinUnchanged {
  bool operator==(const SpinUnchanged&) const = default;
};
using SpinResult = std::variant<SpinUnchanged, SpinSet, SpinCleared>;

// The step of a length field without one of its own, in points.
double default_unit_step(geom::Unit unit);
double spin_step(const SpinFieldSpec& spec);

// The text typed into a field, as a value: a length in the format's unit
// (unit words, pica notation, arithmetic); a number with its suffix, "%" or
// "°" dropped. Any other character refuses the text: "1,5" is not 15.
std::optional<double> parse_field_text(const FieldFormat& format, std::string_view text);
std::string format_field_value(const FieldFormat& format, double value);

// What a field shows without a typing buffer.
std::string spin_display_text(const SpinFieldSpec& spec);
// The least width that shows what the field shows whole beside its arrows
// and presets, in the toolkit's current font.
float spin_field_width_for(const SpinFieldSpec& spec);
// What committing the typed text gives: the value clamped (nothing when it
// equals the field's within 1e-9), Cleared for an emptied field that had a
// value, nothing for text that does not parse.
SpinResult spin_commit(const SpinFieldSpec& spec, std::string_view typed);
// What the user is told of a committed text: why a text that is no value is
// refused, or that a value outside the range was brought into it; nothing
// for a value the field takes as typed or an emptied field.
std::optional<std::string> spin_commit_notice(const SpinFieldSpec& spec, std::string_view typed);
// An arrow key on the typed text (or the value): the new value, clamped,
// `direction` +1 or −1, ten steps with Shift.
double spin_arrow(const SpinFieldSpec& spec, std::string_view typed, int direction, bool shift);
// A click on a spin half.
double spin_click(const SpinFieldSpec& spec, int direction, bool shift);

// The field's bounds are those `command` declares for the number the field
// sends it as `parameter` (a dotted name within a record: "attrs.size"),
// `shown_per_sent` of the field's to one of the command's (100 for a factor
// shown in percent): what the field takes is what the command takes, and
// assistive technology reads it. Left as they were where none is declared.
void take_declared_bounds(SpinFieldSpec& spec, const engine::Engine& engine, std::string_view command,
                          std::string_view parameter, double shown_per_sent = 1);

// The field, `width` × 21 points; its rectangle and shown text are recorded
// under `id_source` for tests and control clients, and assistive
// technology hears it as `heard` (the label beside it, or the tooltip of
// the icon that marks it).
SpinResult spin_field(uikit::Window& window, const SpinFieldSpec& spec, const uikit::AccessibleName& heard);

}  // namespace qw::desktop
