#pragma once
// The style sheets of a document: paragraph, character, object, table and
// cell styles with their based-on chains, composite fonts, mojikumi tables,
// export tags and the names of the default styles.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/char_attrs.hpp"
#include "qw/doc/composite_font.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/paint.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

struct ParagraphStyle {
  static constexpr std::string_view kRecordName = "struct ParagraphStyle";
  std::string name;
  std::optional<std::string> based_on;
  std::optional<std::string> next_style;
  ParaAttrs para;
  CharAttrs chars;
  std::string shortcut;  // empty for none
  bool operator==(const ParagraphStyle&) const = default;
};

struct CharacterStyle {
  static constexpr std::string_view kRecordName = "struct CharacterStyle";
  std::string name;
  std::optional<std::string> based_on;
  CharAttrs chars;
  std::string shortcut;
  bool operator==(const CharacterStyle&) const = default;
};

struct ObjectStyle {
  static constexpr std::string_view kRecordName = "struct ObjectStyle";
  std::string name;
  std::optional<std::string> based_on;
  std::optional<Fill> fill;
  std::optional<Stroke> stroke;
  std::optional<std::string> paragraph_style;  // given to the text of its frames
  std::optional<TextFrameOptions> text_frame;
  bool operator==(const ObjectStyle&) const = default;
};

struct CellStyle {
  static constexpr std::string_view kRecordName = "struct CellStyle";
  std::string name;
  std::optional<std::string> based_on;
  std::optional<std::string> fill;
  std::optional<float> fill_tint;
  std::optional<Insets> insets;                      // all edges at once
  PerEdge<std::optional<double>> inset_overrides{};  // edge by edge
  std::optional<VerticalJustification> vj;
  std::optional<CellStroke> stroke;                  // all edges at once
  PerEdge<CellStrokeAttrs> strokes{};
  std::optional<std::string> paragraph_style;
  bool operator==(const CellStyle&) const = default;
};

struct TableStyle {
  static constexpr std::string_view kRecordName = "struct TableStyle";
  std::string name;
  std::optional<std::string> based_on;
  std::optional<bool> header_same_as_body;
  std::optional<bool> footer_same_as_body;
  std::optional<bool> left_column_same_as_body;
  std::optional<bool> right_column_same_as_body;
  std::optional<std::string> header;  // cell style names by region
  std::optional<std::string> body;
  std::optional<std::string> footer;
  std::optional<std::string> left_column;
  std::optional<std::string> right_column;
  std::optional<CellStroke> border;  // all four table edges at once
  PerEdge<CellStrokeAttrs> borders{};
  std::optional<AltFills> alt_rows;  // a complete alternating row fill
  AltFillsAttrs row_fills;
  AltFillsAttrs column_fills;
  AltStrokesAttrs row_strokes;
  AltStrokesAttrs column_strokes;
  std::optional<double> space_before;
  std::optional<double> space_after;
  bool operator==(const TableStyle&) const = default;
};

// How the text of a paragraph or character style is tagged on export.
struct ExportTag {
  static constexpr std::string_view kRecordName = "struct ExportTag";
  std::string tag;  // element name; empty leaves the choice to the exporter
  std::string class_name;  // document key "class"
  bool operator==(const ExportTag&) const = default;
};

struct Styles {
  static constexpr std::string_view kRecordName = "struct Styles";
  std::vector<CompositeFont> composite_fonts;
  std::vector<MojikumiTable> mojikumi_tables;
  // Keyed "p:" + paragraph style name or "c:" + character style name,
  // ordered byte by byte.
  std::map<std::string, ExportTag> export_tags;
  std::vector<ParagraphStyle> paragraph;
  std::vector<CharacterStyle> character;
  std::vector<ObjectStyle> object;
  std::vector<CellStyle> cell;
  std::vector<TableStyle> table;
  std::string default_paragraph;
  std::string default_character;
  std::string default_text_frame;
  std::string default_graphic_frame;
  bool operator==(const Styles&) const = default;
};

}  // namespace qw::doc
