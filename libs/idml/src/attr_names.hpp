#pragma once
// The IDML attribute names that come in families (one per edge, per border,
// per run of alternating rows or columns, per paragraph side, per paragraph
// rule), spelled out once for the reader and the writer alike. Every name
// is a string literal, so its data ends in a null character.
#include <array>
#include <string_view>

namespace qw::idml {

// One stroke: of a cell edge, a table border or an alternating run.
struct StrokeAttrNames {
  std::string_view weight;
  std::string_view color;
  std::string_view tint;
  std::string_view type;
};

// Top, left, bottom, right, here and below.
inline constexpr std::array<StrokeAttrNames, 4> kEdgeStrokeNames{{
    {"TopEdgeStrokeWeight", "TopEdgeStrokeColor", "TopEdgeStrokeTint", "TopEdgeStrokeType"},
    {"LeftEdgeStrokeWeight", "LeftEdgeStrokeColor", "LeftEdgeStrokeTint", "LeftEdgeStrokeType"},
    {"BottomEdgeStrokeWeight", "BottomEdgeStrokeColor", "BottomEdgeStrokeTint", "BottomEdgeStrokeType"},
    {"RightEdgeStrokeWeight", "RightEdgeStrokeColor", "RightEdgeStrokeTint", "RightEdgeStrokeType"},
}};
inline constexpr std::array<std::string_view, 4> kEdgeStrokePriorityNames{
    "TopEdgeStrokePriority", "LeftEdgeStrokePriority", "BottomEdgeStrokePriority", "RightEdgeStrokePriority"};
inline constexpr std::array<StrokeAttrNames, 4> kBorderStrokeNames{{
    {"TopBorderStrokeWeight", "TopBorderStrokeColor", "TopBorderStrokeTint", "TopBorderStrokeType"},
    {"LeftBorderStrokeWeight", "LeftBorderStrokeColor", "LeftBorderStrokeTint", "LeftBorderStrokeType"},
    {"BottomBorderStrokeWeight", "BottomBorderStrokeColor", "BottomBorderStrokeTint", "BottomBorderStrokeType"},
    {"RightBorderStrokeWeight", "RightBorderStrokeColor", "RightBorderStrokeTint", "RightBorderStrokeType"},
}};

// The alternating fills of rows or of columns.
struct AltFillAttrNames {
  std::string_view first_count;
  std::string_view first_color;
  std::string_view first_tint;
  std::string_view next_count;
  std::string_view next_color;
  std::string_view next_tint;
  std::string_view skip_first;
  std::string_view skip_last;
};

inline constexpr AltFillAttrNames kRowFillNames{"StartRowFillCount", "StartRowFillColor",           "StartRowFillTint",
                                                "EndRowFillCount",   "EndRowFillColor",             "EndRowFillTint",
                                                "SkipFirstAlternatingFillRows", "SkipLastAlternatingFillRows"};
inline constexpr AltFillAttrNames kColumnFillNames{
    "StartColumnFillCount", "StartColumnFillColor", "StartColumnFillTint", "EndColumnFillCount", "EndColumnFillColor",
    "EndColumnFillTint", "SkipFirstAlternatingFillColumns", "SkipLastAlternatingFillColumns"};

// The alternating strokes of rows or of columns. The next stroke of
// columns carries its type as a line style ("EndColumnLineStyle") instead
// of a stroke type; rows have none.
struct AltStrokeAttrNames {
  std::string_view first_count;
  std::string_view next_count;
  StrokeAttrNames first_stroke;
  StrokeAttrNames next_stroke;
  std::string_view next_line_style;
  std::string_view skip_first;
  std::string_view skip_last;
};

inline constexpr AltStrokeAttrNames kRowStrokeNames{
    "StartRowStrokeCount",
    "EndRowStrokeCount",
    {"StartRowStrokeWeight", "StartRowStrokeColor", "StartRowStrokeTint", "StartRowStrokeType"},
    {"EndRowStrokeWeight", "EndRowStrokeColor", "EndRowStrokeTint", "EndRowStrokeType"},
    {},
    "SkipFirstAlternatingStrokeRows",
    "SkipLastAlternatingStrokeRows"};
inline constexpr AltStrokeAttrNames kColumnStrokeNames{
    "StartColumnStrokeCount",
    "EndColumnStrokeCount",
    {"StartColumnStrokeWeight", "StartColumnStrokeColor", "StartColumnStrokeTint", "StartColumnStrokeType"},
    {"EndColumnStrokeWeight", "EndColumnStrokeColor", "EndColumnStrokeTint", "EndColumnStrokeType"},
    "EndColumnLineStyle",
    "SkipFirstAlternatingStrokeColumns",
    "SkipLastAlternatingStrokeColumns"};

// The paragraph shading's and border's four sides.
inline constexpr std::array<std::string_view, 4> kParagraphShadingOffsetNames{
    "ParagraphShadingTopOffset", "ParagraphShadingLeftOffset", "ParagraphShadingBottomOffset",
    "ParagraphShadingRightOffset"};
inline constexpr std::array<std::string_view, 4> kParagraphBorderLineWeightNames{
    "ParagraphBorderTopLineWeight", "ParagraphBorderLeftLineWeight", "ParagraphBorderBottomLineWeight",
    "ParagraphBorderRightLineWeight"};
inline constexpr std::array<std::string_view, 4> kParagraphBorderOffsetNames{
    "ParagraphBorderTopOffset", "ParagraphBorderLeftOffset", "ParagraphBorderBottomOffset",
    "ParagraphBorderRightOffset"};

// A paragraph rule above or below.
struct RuleAttrNames {
  std::string_view on;
  std::string_view line_weight;
  std::string_view color;
  std::string_view tint;
  std::string_view width;
  std::string_view offset;
  std::string_view left_indent;
  std::string_view right_indent;
};

inline constexpr RuleAttrNames kRuleAboveNames{"RuleAbove",       "RuleAboveLineWeight", "RuleAboveColor",
                                               "RuleAboveTint",   "RuleAboveWidth",      "RuleAboveOffset",
                                               "RuleAboveLeftIndent", "RuleAboveRightIndent"};
inline constexpr RuleAttrNames kRuleBelowNames{"RuleBelow",       "RuleBelowLineWeight", "RuleBelowColor",
                                               "RuleBelowTint",   "RuleBelowWidth",      "RuleBelowOffset",
                                               "RuleBelowLeftIndent", "RuleBelowRightIndent"};

}  // namespace qw::idml
