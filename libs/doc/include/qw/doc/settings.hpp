#pragma once
// Document-wide settings and the small document-level records: the settings
// record DocSettings with its grids, superscript metrics and numbered lists,
// the ink manager, conditions of conditional text, XML settings and
// articles.
//
// The member initialisers are the values the document format takes for a
// missing key. A new document sets its own values where they differ (its
// glyph fallback is off, its blend space follows the intent).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/ids.hpp"
#include "qw/doc/geom_color.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// A colour of guides, grids, layers, conditions and tags.
struct Rgb8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb8&) const = default;
};

enum class Intent : std::uint8_t { kPrint, kWeb, kMobile };
QW_DOC_ENUM_NAMES(Intent, "print", "web", "mobile");

enum class GridRelative : std::uint8_t { kTopOfPage, kTopMargin };
QW_DOC_ENUM_NAMES(GridRelative, "topOfPage", "topMargin");

// Widths outside the trim, in the order top, bottom, inside, outside.
struct PageInsets {
  double top = 0;
  double bottom = 0;
  double inside = 0;
  double outside = 0;
  bool operator==(const PageInsets&) const = default;
};

struct BaselineGrid {
  static constexpr std::string_view kRecordName = "struct BaselineGrid";
  double start = 36;
  double increment = 12;
  GridRelative relative_to = GridRelative::kTopOfPage;
  Rgb8 color{140, 205, 230};
  double view_threshold = 0.75;  // zoom factor below which it is not drawn
  bool operator==(const BaselineGrid&) const = default;
};

struct DocumentGrid {
  static constexpr std::string_view kRecordName = "struct DocumentGrid";
  double horizontal = 72;  // points between major lines
  double vertical = 72;
  std::uint32_t subdivisions = 8;
  Rgb8 color{200, 200, 200};
  bool in_back = true;  // drawn behind the page items
  bool operator==(const DocumentGrid&) const = default;
};

// Superscript and subscript metrics, percent.
struct AdvancedType {
  static constexpr std::string_view kRecordName = "struct AdvancedType";
  double superscript_size = 58.3;
  double superscript_position = 33.3;
  double subscript_size = 58.3;
  double subscript_position = 33.3;
  bool operator==(const AdvancedType&) const = default;
};

struct NumberedList {
  static constexpr std::string_view kRecordName = "struct NumberedList";
  std::string name;
  bool continue_across_stories = false;
  bool operator==(const NumberedList&) const = default;
};

struct DocSettings {
  static constexpr std::string_view kRecordName = "struct DocSettings";
  Intent intent = Intent::kPrint;
  double page_width = 612;
  double page_height = 792;
  bool facing_pages = true;
  bool right_to_left_binding = false;  // odd pages are left pages
  bool primary_text_frame = false;
  PageInsets bleed;
  PageInsets slug;
  Unit horizontal_units = Unit::kPicas;
  Unit vertical_units = Unit::kPicas;
  BaselineGrid baseline_grid;
  DocumentGrid grid;
  std::pair<double, double> pasteboard{72, 72};  // horizontal, vertical
  Rgb8 margin_color{255, 56, 255};
  Rgb8 column_color{166, 40, 255};
  Rgb8 bleed_color{255, 72, 103};
  Rgb8 slug_color{100, 188, 221};
  double keyboard_increment = 1;
  std::vector<NumberedList> lists;
  std::optional<StoryId> primary_story;
  std::uint32_t chapter_number = 1;
  double global_light = 120;  // degrees
  AdvancedType advanced_type;
  BlendSpace blend_space = BlendSpace::kCmyk;
  bool overprint_black = true;
  bool track_changes = false;
  bool glyph_fallback = true;
  bool operator==(const DocSettings&) const = default;
};

// How spot inks are output.
struct InkManager {
  static constexpr std::string_view kRecordName = "struct InkManager";
  bool all_to_process = false;
  std::vector<std::string> to_process;
  // (ink, target): the ink is output as the target; the first pair wins.
  std::vector<std::pair<std::string, std::string>> aliases;
  bool operator==(const InkManager&) const = default;
};

struct Condition {
  static constexpr std::string_view kRecordName = "struct Condition";
  std::string name;
  Rgb8 color;
  bool visible = true;
  bool operator==(const Condition&) const = default;
};

struct XmlTag {
  static constexpr std::string_view kRecordName = "struct XmlTag";
  std::string name;
  Rgb8 color;
  bool operator==(const XmlTag&) const = default;
};

struct XmlSettings {
  static constexpr std::string_view kRecordName = "struct XmlSettings";
  std::string root;
  std::vector<XmlTag> tags;
  // (paragraph style, tag): paragraphs of the style export as the tag.
  std::vector<std::pair<std::string, std::string>> style_map;
  std::string dtd;  // the loaded DTD; empty when none
  bool operator==(const XmlSettings&) const = default;
};

// A named reading order of page items.
struct Article {
  static constexpr std::string_view kRecordName = "struct Article";
  std::string name;
  std::vector<ItemId> items;
  bool export_ = true;  // used for export
  bool operator==(const Article&) const = default;
};

}  // namespace qw::doc
