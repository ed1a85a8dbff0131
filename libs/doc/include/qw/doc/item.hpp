#pragma once
// The page item: every object on a spread (text frame, graphic frame, shape,
// line, group) is one Item record, with its content and the small records
// it carries (text wrap, liquid rules, export options, text frame options,
// placed graphic, flex layout).
//
// Items are shared records (ItemRef): spreads and groups hold references, so
// document snapshots share every item they did not change. An item is made
// unique (copied when shared) before it is changed.
//
// The member initialisers are the defaults of `new_item`. Where the document
// format takes another value for a missing key (an absent "objectStyle"
// reads as the empty text), its reader sets that value itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/shared.hpp"
#include "qw/doc/geom_color.hpp"
#include "qw/doc/interactive.hpp"
#include "qw/doc/paint.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

struct Item;
using ItemRef = Shared<Item>;

// Walks over item trees stop below this depth (a top-level item has depth
// 0, its children depth 1), so that a tree read from a file cannot exhaust
// the stack.
inline constexpr int kMaxItemDepth = 64;
// Groups (and frames holding items) a document file can hold one inside
// another: document.json nests at most 127 levels and each group takes
// three, so a deeper tree would open but never save. Readers of other
// formats keep their trees within it.
inline constexpr int kMaxSavedGroupDepth = 32;

// The id of an Asset of the document's asset map.
using AssetId = std::uint64_t;

enum class Shape : std::uint8_t { kRectangle, kOval, kPolygon, kGraphicLine, kPath, kGroup };
QW_DOC_ENUM_NAMES(Shape, "rectangle", "oval", "polygon", "graphicLine", "path", "group");

// ---- text wrap, liquid rules, export options ----

enum class WrapMode : std::uint8_t { kNone, kBoundingBox, kContour, kJumpObject, kJumpToNextColumn };
QW_DOC_ENUM_NAMES(WrapMode, "none", "boundingBox", "contour", "jumpObject", "jumpToNextColumn");

enum class WrapSide : std::uint8_t {
  kBothSides,
  kRightSide,
  kLeftSide,
  kTowardsSpine,
  kAwayFromSpine,
  kLargestArea,
};
QW_DOC_ENUM_NAMES(WrapSide, "bothSides", "rightSide", "leftSide", "towardsSpine", "awayFromSpine",
                  "largestArea");

struct TextWrap {
  static constexpr std::string_view kRecordName = "struct TextWrap";
  WrapMode mode = WrapMode::kNone;
  Insets offsets;
  bool invert = false;
  WrapSide side = WrapSide::kBothSides;
  bool operator==(const TextWrap&) const = default;
};

// How the item follows its page under the object-based liquid page rule.
struct ObjectLiquid {
  static constexpr std::string_view kRecordName = "struct ObjectLiquid";
  bool resize_width = false;
  bool resize_height = false;
  bool pin_top = false;
  bool pin_bottom = false;
  bool pin_left = false;
  bool pin_right = false;
  bool operator==(const ObjectLiquid&) const = default;
};

struct ExportOptions {
  static constexpr std::string_view kRecordName = "struct ExportOptions";
  bool artifact = false;   // a decoration in tagged PDF, not content
  bool rasterize = false;  // exported as an image to EPUB and HTML
  std::string align;       // "left", "center", "right" or empty
  bool page_break_before = false;
  bool operator==(const ExportOptions&) const = default;
};

// ---- flex layout ----

enum class FlexDirection : std::uint8_t { kRow, kRowReverse, kColumn, kColumnReverse };
QW_DOC_ENUM_NAMES(FlexDirection, "row", "rowReverse", "column", "columnReverse");

enum class FlexJustify : std::uint8_t {
  kFlexStart,
  kCenter,
  kFlexEnd,
  kSpaceBetween,
  kSpaceAround,
  kSpaceEvenly,
};
QW_DOC_ENUM_NAMES(FlexJustify, "flexStart", "center", "flexEnd", "spaceBetween", "spaceAround",
                  "spaceEvenly");

enum class FlexAlign : std::uint8_t { kStart, kCenter, kEnd };
QW_DOC_ENUM_NAMES(FlexAlign, "start", "center", "end");

enum class FlexSize : std::uint8_t { kFixed, kAuto };
QW_DOC_ENUM_NAMES(FlexSize, "fixed", "auto");

// The settings of a flex container: a group whose children are laid out in
// rows or columns.
struct FlexLayout {
  static constexpr std::string_view kRecordName = "struct FlexLayout";
  FlexDirection direction = FlexDirection::kRow;
  bool wrap = false;
  FlexJustify justify = FlexJustify::kFlexStart;
  FlexAlign align = FlexAlign::kStart;
  FlexSize width = FlexSize::kFixed;
  FlexSize height = FlexSize::kFixed;
  Insets padding;
  double gap_h = 0;
  double gap_v = 0;
  bool operator==(const FlexLayout&) const = default;
};

// ---- text frames ----

enum class ColumnsKind : std::uint8_t { kFixedNumber, kFixedWidth, kFlexibleWidth };
QW_DOC_ENUM_NAMES(ColumnsKind, "fixedNumber", "fixedWidth", "flexibleWidth");

enum class VerticalJustification : std::uint8_t { kTop, kCenter, kBottom, kJustify };
QW_DOC_ENUM_NAMES(VerticalJustification, "top", "center", "bottom", "justify");

enum class AutoSize : std::uint8_t {
  kOff,
  kHeightOnly,
  kWidthOnly,
  kHeightAndWidth,
  kHeightAndWidthProportionally,
};
QW_DOC_ENUM_NAMES(AutoSize, "off", "heightOnly", "widthOnly", "heightAndWidth",
                  "heightAndWidthProportionally");

enum class PathAlign : std::uint8_t { kBaseline, kAscender, kDescender, kCenter };
QW_DOC_ENUM_NAMES(PathAlign, "baseline", "ascender", "descender", "center");

// Type on a path: the text runs along the item's path.
struct PathType {
  static constexpr std::string_view kRecordName = "struct PathType";
  double start = 0;           // distance along the path where the text begins
  std::optional<double> end;  // unset: the end of the path
  bool flip = false;
  PathAlign align = PathAlign::kBaseline;
  bool operator==(const PathType&) const = default;
};

// A baseline grid of the frame's own.
struct FrameBaselineGrid {
  double start = 0;
  double increment = 0;
  bool operator==(const FrameBaselineGrid&) const = default;
};

struct TextFrameOptions {
  static constexpr std::string_view kRecordName = "struct TextFrameOptions";
  std::uint32_t columns = 1;
  ColumnsKind columns_kind = ColumnsKind::kFixedNumber;
  double gutter = 12;
  double column_width = 0;
  bool balance_columns = false;
  Insets inset;
  VerticalJustification vertical_justification = VerticalJustification::kTop;
  double vj_paragraph_spacing_limit = 0;
  FirstBaseline first_baseline = FirstBaseline::kAscent;
  double first_baseline_min = 0;
  bool ignore_wrap = false;
  AutoSize auto_size = AutoSize::kOff;
  std::uint8_t auto_size_ref = 4;  // cell of the 3 × 3 grid, row by row; 4 = centre
  bool column_rule = false;
  double column_rule_weight = 1;
  std::string column_rule_color = "[Black]";
  float column_rule_tint = 1.0f;
  double column_rule_offset = 0;
  double column_rule_top_inset = 0;
  double column_rule_bottom_inset = 0;
  std::optional<FrameBaselineGrid> baseline_grid;
  std::optional<PathType> path;
  bool operator==(const TextFrameOptions&) const = default;
};

struct TextFrame {
  static constexpr std::string_view kRecordName = "struct TextFrame";
  StoryId story;
  // Shared by the frame's copies until one of them changes it.
  SharedMember<TextFrameOptions> options;
  bool operator==(const TextFrame&) const = default;
};

// ---- placed graphics ----

enum class Fitting : std::uint8_t {
  kNone,
  kFillProportionally,
  kFitProportionally,
  kFitContentToFrame,
  kCenterContent,
};
QW_DOC_ENUM_NAMES(Fitting, "none", "fillProportionally", "fitProportionally", "fitContentToFrame",
                  "centerContent");

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Graphic {
  static constexpr std::string_view kRecordName = "struct Graphic";
  AssetId asset = 0;
  Size size;     // extent of the graphic's own space (a raster image's pixels)
  Transform xf;  // the graphic's own space into the frame's own space
  Fitting auto_fit = Fitting::kNone;  // applied again when the frame is resized
  std::uint8_t fit_align = 4;         // cell of the 3 × 3 grid, row by row
  Insets crop;  // how far the fitting area reaches beyond each frame edge
  bool operator==(const Graphic&) const = default;
};

// The horizontal and vertical factors (0, 0.5 or 1) of a cell of the 3 × 3
// reference grid: column = value mod 3, row = value div 3 (2 when larger).
Point grid_cell_factors(std::uint8_t cell);

// ---- content ----

enum class ContentKind : std::uint8_t { kUnassigned, kText, kGraphic, kGroup };
QW_DOC_ENUM_NAMES(ContentKind, "unassigned", "text", "graphic", "group");

// What a frame holds. The alternatives are in the stored order, so the
// variant index is the ContentKind.
struct Content {
  static constexpr std::string_view kRecordName = "internally tagged enum Content";
  struct Unassigned {
    bool operator==(const Unassigned&) const = default;
  };
  // The children of a group, in stacking order (the last one on top).
  struct Group {
    static constexpr std::string_view kRecordName = "struct variant Content::Group";
    std::vector<ItemRef> items;
    bool operator==(const Group&) const = default;
  };
  // A placed graphic is shared by the frame's copies until one changes it.
  std::variant<Unassigned, TextFrame, SharedMember<Graphic>, Group> value;

  ContentKind kind() const { return static_cast<ContentKind>(value.index()); }
  const TextFrame* text() const { return std::get_if<TextFrame>(&value); }
  TextFrame* text() { return std::get_if<TextFrame>(&value); }
  const Graphic* graphic() const {
    const auto* g = std::get_if<SharedMember<Graphic>>(&value);
    return g ? &g->get() : nullptr;
  }
  // For editing: the graphic is this content's own first.
  Graphic* graphic() {
    auto* g = std::get_if<SharedMember<Graphic>>(&value);
    return g ? &g->mut() : nullptr;
  }
  const Group* group() const { return std::get_if<Group>(&value); }
  Group* group() { return std::get_if<Group>(&value); }

  bool operator==(const Content&) const = default;
};

// ---- the item ----

// The object style an item has until one is applied.
struct NoObjectStyle {
  static std::string make() { return "[None]"; }
};

// The members most items leave at their default or share with the item
// they were copied from. They live in one record that an item's copies
// share until one of them changes a member (every item left with the
// defaults shares one), so that a copy carries one pointer for them all.
struct ItemExtras {
  std::optional<ObjectLiquid> liquid;
  SharedMember<CornerOptions> corners;
  SharedMember<Effects> effects;
  SharedMember<TextWrap> wrap;
  // On a page, the parent-page item of which this item is the local copy.
  std::optional<ItemId> overrides;
  qw::SharedValue<std::string> label;
  qw::SharedValue<std::string> alt_text;
  SharedMember<ExportOptions> export_options;
  SharedMember<std::optional<FormField>> form_field;
  SharedMember<std::optional<LiveCaption>> live_caption;
  qw::SharedValue<std::vector<std::string>> pdf_hidden_layers;
  SharedMember<std::optional<MediaOptions>> media;
  SharedMember<std::optional<ButtonAction>> button;
  qw::SharedValue<std::vector<std::string>> states;  // state k is the group's child k
  std::uint64_t active_state = 0;
  qw::SharedValue<std::string> xml_tag;
  SharedMember<std::optional<FlexLayout>> flex;

  bool operator==(const ItemExtras&) const = default;
};

struct Item {
  static constexpr std::string_view kRecordName = "struct Item";
  ItemId id;
  // The texts below are shared by an item's copies until one of them sets
  // its own (a merged or pasted copy holds pointers); they read in place
  // and change only by assignment or mut().
  qw::SharedValue<std::string> name;
  LayerId layer;
  // The small members together, so that they pack.
  Shape shape = Shape::kRectangle;
  BlendMode blend = BlendMode::kNormal;
  bool locked = false;
  bool hidden = false;
  bool nonprinting = false;
  bool isolate = false;
  bool knockout = false;
  float opacity = 1.0f;
  PathData path;  // the outline in the item's own space
  Transform xf;   // the item's own space into its container's space
  // The records below are shared by an item's copies until one of them
  // changes the record, and every item left with a record's default shares
  // one.
  SharedMember<Fill> fill;
  SharedMember<Stroke> stroke;
  qw::SharedValue<std::string, NoObjectStyle> object_style;
  Content content;
  // Read in place (`extras->label`), changed through `extras.mut()`.
  qw::SharedValue<ItemExtras> extras;

  // A group for the bounds: shape "group" and group content together.
  bool is_group() const { return shape == Shape::kGroup && content.group() != nullptr; }

  bool operator==(const Item&) const = default;
};

// A new item with every default: name empty, identity transform, fill and
// stroke "[None]", opacity 1, blend Normal, object style "[None]", content
// unassigned, every optional member absent.
Item new_item(ItemId id, LayerId layer, Shape shape, PathData path);

// The default options of a text frame: one fixed-number column, gutter 12,
// no insets, top justification, ascent baseline, auto-size off about the
// centre, column rule weight 1 in "[Black]".
TextFrameOptions default_text_frame_options();

}  // namespace qw::doc
