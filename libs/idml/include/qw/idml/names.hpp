#pragma once
// IDML names and values shared by the IDML writer and reader: the text of
// numbers and named self references, the built-in style names in both
// directions, the interface colours, the nested-style delimiters and the
// readers of IDML enumerations. All are pure functions that never fail; a
// text a reader does not know takes its fixed fallback.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "qw/doc/item.hpp"
#include "qw/doc/paint.hpp"
#include "qw/doc/settings.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/geom/path.hpp"
#include "qw/geom/units.hpp"

namespace qw::idml {

// ---- numbers ----

// An attribute number: rounded to 9 decimals (half away from zero), whole
// values below 10^15 as integers, others in the shortest exact decimal
// form, never with an exponent; a value that is not finite is "0".
std::string format_xml_number(double x);
// Two numbers separated by one space ("12 -3.5").
std::string format_xml_point(double x, double y);

// ---- built-in style names ----

struct StyleNamePair {
  std::string_view model;
  std::string_view idml;
};
using StyleNameTable = std::span<const StyleNamePair>;

extern const StyleNameTable kCharacterStyleNames;
extern const StyleNameTable kParagraphStyleNames;
extern const StyleNameTable kObjectStyleNames;
extern const StyleNameTable kTableStyleNames;
extern const StyleNameTable kCellStyleNames;

// The IDML form of a model style name, unescaped: the table's IDML name, or
// the name with every "/" written ":".
std::string model_style_name_to_idml(StyleNameTable table, std::string_view name);
// "%" as "%25", then ":" as "%3a".
std::string escape_idml_ref_name(std::string_view name);
// prefix + "/" + the escaped IDML form of the name
// ("ParagraphStyle/$ID/NormalParagraphStyle").
std::string format_idml_ref(std::string_view prefix, StyleNameTable table, std::string_view name);

// Undoes the escaping of a reference name ("%3a" and "%3A" to ":", then
// "%25" to "%").
std::string decode_idml_ref_name(std::string_view text);
// The model name of an IDML style name (kind prefix removed, decoded).
std::string idml_style_name_to_model(StyleNameTable table, std::string_view name);

// ---- interface colours ----

// The interface colours are the layer colour table of the model.

// The colour of a space-less interface colour name ("LightBlue"), exact case.
std::optional<doc::Rgb8> parse_ui_color(std::string_view text);
// The space-less name of the interface colour with exactly these bytes.
std::optional<std::string> idml_ui_color_name(doc::Rgb8 color);

// ---- nested-style delimiters ----

// The `Delimiter` property of a nested style: its type ("enumeration" or
// "string") and its content.
std::pair<std::string, std::string> nested_delimiter_property(const doc::NestedUntil& until);
doc::NestedUntil parse_nested_delimiter(std::string_view type, std::string_view value);

// "^t" and "^y" to a tab, "^^" to "^"; other carets are kept.
std::string decode_caret_escapes(std::string_view text);

// ---- enumeration readers ----

std::optional<doc::Position> parse_position(std::string_view text);
std::optional<doc::Align> parse_justification(std::string_view text);
std::optional<doc::StartParagraph> parse_start_paragraph(std::string_view text);
std::optional<doc::Digits> parse_digits_type(std::string_view text);
std::optional<doc::NumberStyle> parse_numbering_format(std::string_view text);
doc::NumberStyle parse_footnote_numbering_style(std::string_view text);
geom::Unit parse_measurement_unit(std::string_view text);
doc::FirstBaseline parse_first_baseline_offset(std::string_view text);
doc::AutoSize parse_auto_sizing_type(std::string_view text);
doc::WrapSide parse_text_wrap_side(std::string_view text);
doc::Arrowhead parse_arrowhead(std::string_view text);
geom::CornerShape parse_corner_option(std::string_view text);
// A point of the 3 × 3 grid, 0 to 8 in reading order; 4 (the centre) for
// any text it does not know.
std::uint8_t parse_reference_point(std::string_view text);
doc::StrokeType parse_stroke_type(std::string_view text);

}  // namespace qw::idml
