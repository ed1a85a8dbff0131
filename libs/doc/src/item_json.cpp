// The JSON descriptions of page items and what they hold (paint, paths,
// interactive records), of colours and swatches, and of spreads and pages.
//
// Each header's descriptions are defined here with their family rather than
// in a file of their own: every file of the codec parses the same record
// headers, which cost more to compile than the descriptions themselves.

#include "qw/doc/item_json.hpp"

#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qw/doc/document.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/path_json.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/doc/swatch_json.hpp"
#include "record_ranges_internal.hpp"

namespace j = qw::json;

// ---- qw/doc/item_json.hpp ----

namespace qw::doc {

// The description is a function-local static: the first call builds it, the language makes that
// happen once even when threads arrive together, and later calls return the same object by
// reference. The other descriptions below are kept the same way. The strings are the keys in the
// file and the member pointers are the C++ side, so a member can be renamed freely, while changing
// a string changes the file format.
const j::Record<TextWrap>& describe_json(j::Of<TextWrap>) {
  static const auto r = j::Record<TextWrap>("TextWrap")
                            .field("mode", &TextWrap::mode, j::defaulted)
                            .field("offsets", &TextWrap::offsets, j::defaulted)
                            .field("invert", &TextWrap::invert, j::defaulted)
                            .field("side", &TextWrap::side, j::defaulted);
  return r;
}

const j::Record<ObjectLiquid>& describe_json(j::Of<ObjectLiquid>) {
  using R = ObjectLiquid;
  static const auto r = j::Record<R>("ObjectLiquid")
                            .field("resizeWidth", &R::resize_width, j::defaulted)
                            .field("resizeHeight", &R::resize_height, j::defaulted)
                            .field("pinTop", &R::pin_top, j::defaulted)
                            .field("pinBottom", &R::pin_bottom, j::defaulted)
                            .field("pinLeft", &R::pin_left, j::defaulted)
                            .field("pinRight", &R::pin_right, j::defaulted);
  return r;
}

const j::Record<ExportOptions>& describe_json(j::Of<ExportOptions>) {
  using R = ExportOptions;
  static const auto r = j::Record<R>("ExportOptions")
                            .field("artifact", &R::artifact, j::defaulted)
                            .field("rasterize", &R::rasterize, j::defaulted)
                            .field("align", &R::align, j::defaulted)
                            .field("pageBreakBefore", &R::page_break_before, j::defaulted);
  return r;
}

const j::Record<FlexLayout>& describe_json(j::Of<FlexLayout>) {
  using R = FlexLayout;
  static const auto r = j::Record<R>("FlexLayout")
                            .field("direction", &R::direction, j::defaulted)
                            .field("wrap", &R::wrap, j::defaulted)
                            .field("justify", &R::justify, j::defaulted)
                            .field("align", &R::align, j::defaulted)
                            .field("width", &R::width, j::defaulted)
                            .field("height", &R::height, j::defaulted)
                            .field("padding", &R::padding, j::defaulted)
                            .field("gapH", &R::gap_h, j::defaulted)
                            .field("gapV", &R::gap_v, j::defaulted);
  return r;
}

// The keys start and end are also looked up by name outside this record: the range table reaches
// them as path.start and path.end, and the ordering rule for type on a path finds them with the
// same strings. A key renamed here has to be renamed there too.
const j::Record<PathType>& describe_json(j::Of<PathType>) {
  static const auto r = j::Record<PathType>("PathType")
                            .field("start", &PathType::start, j::defaulted)
                            .field("end", &PathType::end, j::defaulted)
                            .field("flip", &PathType::flip, j::defaulted)
                            .field("align", &PathType::align, j::defaulted);
  return r;
}

// The grid is stored by position, not by key: start first, then increment. A grid starting at 36
// with an increment of 12 is [36, 12]. The two lambdas mirror each other, and swapping the order
// in one of them would exchange the two numbers on a round trip.
const NumberArrayForm<FrameBaselineGrid, 2>& describe_json(j::Of<FrameBaselineGrid>) {
  static const NumberArrayForm<FrameBaselineGrid, 2> f(
      "a tuple of size 2",
      [](const FrameBaselineGrid& g) { return std::array<double, 2>{g.start, g.increment}; },
      [](const std::array<double, 2>& n) { return FrameBaselineGrid{n[0], n[1]}; });
  return f;
}

// Each field carries j::defaulted, so a frame's options may be given in part. The keys double as
// the paths in kTextFrameOptionFields below, where a dot steps into a nested record, so the two
// lists have to use the same spelling.
const j::Record<TextFrameOptions>& describe_json(j::Of<TextFrameOptions>) {
  using R = TextFrameOptions;
  static const auto r =
      j::Record<R>("TextFrameOptions")
          .field("columns", &R::columns, j::defaulted)
          .field("columnsKind", &R::columns_kind, j::defaulted)
          .field("gutter", &R::gutter, j::defaulted)
          .field("columnWidth", &R::column_width, j::defaulted)
          .field("balanceColumns", &R::balance_columns, j::defaulted)
          .field("inset", &R::inset, j::defaulted)
          .field("verticalJustification", &R::vertical_justification, j::defaulted)
          .field("vjParagraphSpacingLimit", &R::vj_paragraph_spacing_limit, j::defaulted)
          .field("firstBaseline", &R::first_baseline, j::defaulted)
          .field("firstBaselineMin", &R::first_baseline_min, j::defaulted)
          .field("ignoreWrap", &R::ignore_wrap, j::defaulted)
          .field("autoSize", &R::auto_size, j::defaulted)
          .field("autoSizeRef", &R::auto_size_ref, j::defaulted)
          .field("columnRule", &R::column_rule, j::defaulted)
          .field("columnRuleWeight", &R::column_rule_weight, j::defaulted)
          .field("columnRuleColor", &R::column_rule_color, j::defaulted)
          .field("columnRuleTint", &R::column_rule_tint, j::defaulted)
          .field("columnRuleOffset", &R::column_rule_offset, j::defaulted)
          .field("columnRuleTopInset", &R::column_rule_top_inset, j::defaulted)
          .field("columnRuleBottomInset", &R::column_rule_bottom_inset, j::defaulted)
          .field("baselineGrid", &R::baseline_grid, j::defaulted)
          .field("path", &R::path, j::defaulted);
  return r;
}

// The numbers of TextFrameOptions, as Text Frame Options offers them: the
// lengths within the largest page (insets never below zero), the type on
// a path along the widest spread.
constexpr double kFrameSide = 15552, kFrameReach = 15552 * 10;
// Each row is a path within the options' JSON, a minimum and a maximum. A row on a field that is
// stored as an array covers its numbers together: baselineGrid is [start, increment], so both
// share one pair of bounds. The table is constexpr and therefore ready before
// kTextFrameOptionsRanges, which refers to it, is constructed.
constexpr FieldRange kTextFrameOptionFields[] = {
    {"columns", 1, 40},
    {"gutter", 0, kFrameSide},
    {"columnWidth", 0, kFrameSide},
    {"inset", 0, kFrameSide},
    {"vjParagraphSpacingLimit", 0, kFrameSide},
    {"firstBaselineMin", -kFrameSide, kFrameSide},
    {"autoSizeRef", 0, 8},
    {"columnRuleWeight", 0, 1000},
    {"columnRuleTint", 0, 1},
    {"columnRuleOffset", -1440, 1440},
    {"columnRuleTopInset", -1440, 1440},
    {"columnRuleBottomInset", -1440, 1440},
    {"baselineGrid", -kFrameSide, kFrameSide},
    {"path.start", 0, kFrameReach},
    {"path.end", 0, kFrameReach},
};
// Type on a path runs from its start to its end: an end before the start
// reads as the start (no text).
bool path_type_in_order(const json::Value& o) {
  // Answers true whenever there is nothing to compare: no path, no end, an end that is null or
  // otherwise not a number, or no start. With a start of 10 and an end of 4 the comparison 10 <= 4
  // fails and the answer is false; an end equal to the start passes.
  const json::Value* path = o.find("path");
  const json::Value* end = path ? path->find("end") : nullptr;
  if (!end || !end->is_number()) return true;
  const json::Value* start = path->find("start");
  return !start || start->get_f64().value_or(0) <= end->get_f64().value_or(0);
}
// To be called only after path_type_in_order has answered false. That answer proves that path,
// start and end are all there, which is why the pointers are used here without a test. A start of
// 10 with an end of 4 becomes a start of 10 with an end of 10, and the returned text says
// "path.end read as 10".
std::string path_type_to_order(json::Value& o) {
  json::Value* path = o.find("path");
  const double start = path->find("start")->get_f64().value_or(0);
  path->set("end", start);
  return fmt::format("path.end read as {}", start);
}
// A rule is a readable condition, a test and a repair. The test returns true when the record is in
// order; the repair changes the record in place and returns a description of what it changed.
constexpr FieldRule kTextFrameOptionRules[] = {{"path.start <= path.end", path_type_in_order, path_type_to_order}};
const RecordRanges kTextFrameOptionsRanges{"TextFrameOptions", kTextFrameOptionFields,
                                           [] {
                                             // The sample gives the grid and the path a value by
                                             // hand, so that its JSON has numbers at baselineGrid,
                                             // path.start and path.end. A row added to the table
                                             // for another member that is empty by default needs a
                                             // value here as well if the sample is to hold it.
                                             TextFrameOptions o;
                                             o.baseline_grid = FrameBaselineGrid{};
                                             o.path = PathType{0, 1.0};
                                             return j::to_value(o);
                                           },
                                           kTextFrameOptionRules};

// The story has no default, so a text frame must name one; its options may be left out altogether.
// The content form below writes these two fields next to the "type" tag in one object, so no key
// here may be called "type".
const j::Record<TextFrame>& describe_json(j::Of<TextFrame>) {
  static const auto r = j::Record<TextFrame>("TextFrame")
                            .field("story", &TextFrame::story)
                            .field("options", &TextFrame::options, j::defaulted);
  return r;
}

// Stored as [width, height]. The order is the whole format, since no key tells the two numbers
// apart: 200 wide and 100 high is [200, 100].
const NumberArrayForm<Size, 2>& describe_json(j::Of<Size>) {
  static const NumberArrayForm<Size, 2> f(
      "an array of length 2",
      [](const Size& s) { return std::array<double, 2>{s.width, s.height}; },
      [](const std::array<double, 2>& n) { return Size{n[0], n[1]}; });
  return f;
}

// Asset, size and transform are required, while the fitting members and the crop fall back to
// their defaults. As with a text frame, these fields share an object with the content's "type"
// tag.
const j::Record<Graphic>& describe_json(j::Of<Graphic>) {
  static const auto r = j::Record<Graphic>("Graphic")
                            .field("asset", &Graphic::asset)
                            .field("size", &Graphic::size)
                            .field("xf", &Graphic::xf)
                            .field("autoFit", &Graphic::auto_fit, j::defaulted)
                            .field("fitAlign", &Graphic::fit_align, j::defaulted)
                            .field("crop", &Graphic::crop, j::defaulted);
  return r;
}

// A placed graphic as placing and fitting make it: a size never below
// none (a graphic whose asset gave no size keeps 0), its transform and its
// crop within the widest spread, a cell of the 3 x 3 grid.
constexpr FieldRange kGraphicFields[] = {
    {"asset", 0, double(kMaxNextId)},
    {"size", 0, 15552 * 100},
    {"xf", -15552 * 10, 15552 * 10},
    {"fitAlign", 0, 8},
    {"crop", -15552, 15552},
};
// The sample is given a size of 1 by 1 and keeps the defaults of its other members.
const RecordRanges kGraphicRanges{"Graphic", kGraphicFields, [] { return j::to_value(Graphic{.size = {1, 1}}); }};

// An item's opacity is a factor; its transform's numbers lie within the
// widest spread and it can be undone (a flat one draws nothing and no tool
// can take hold of it again: it reads as none).
const j::Record<ItemNumbers>& describe_json(j::Of<ItemNumbers>) {
  // Just the two numbers of an item that have limits, under the same keys that Item uses for them.
  // The ranges and the rule below find their values by key, so they work on the JSON of a whole
  // item as well as on this small record.
  static const auto r = j::Record<ItemNumbers>("ItemNumbers")
                            .field("opacity", &ItemNumbers::opacity)
                            .field("xf", &ItemNumbers::xf);
  return r;
}
constexpr FieldRange kItemFields[] = {{"opacity", 0, 1}, {"xf", -15552 * 10, 15552 * 10}};
// Tests the 2 x 2 part of [a, b, c, d, e, f]. An item without a transform, or one whose transform
// is not an array of six, passes, as there is no determinant to judge.
bool transform_can_be_undone(const json::Value& item) {
  const json::Value* xf = item.find("xf");
  const json::Array* n = xf ? xf->as_array() : nullptr;
  if (!n || n->size() != 6) return true;
  const double a = (*n)[0].get_f64().value_or(0), b = (*n)[1].get_f64().value_or(0),
               c = (*n)[2].get_f64().value_or(0), d = (*n)[3].get_f64().value_or(0);
  // [2, 0, 0, 3, 10, 20] gives 2 * 3 - 0 * 0 = 6 and passes; [1, 2, 2, 4, 0, 0] gives 4 - 4 = 0
  // and does not. The bound of 1e-12 also turns away scales that are nearly flat: 1e-7 on both
  // axes gives about 1e-14. A determinant that is infinite or NaN fails the finite test first.
  const double det = a * d - b * c;
  return std::isfinite(det) && std::abs(det) > 1e-12;
}
// To be called only after transform_can_be_undone has answered false, which proves that xf is an
// array of six numbers or other values; hence the unchecked pointers and indexes. The position
// survives and the rest becomes the identity: [1, 2, 2, 4, 30, 40] reads as [1, 0, 0, 1, 30, 40].
std::string transform_undone(json::Value& item) {
  json::Value* xf = item.find("xf");
  json::Array& n = *xf->as_array();
  // Both numbers are copied out before *xf is assigned, because n refers to the array inside *xf
  // and must not be used once that value has been replaced.
  const double e = n[4].get_f64().value_or(0), f = n[5].get_f64().value_or(0);
  *xf = j::to_value(Transform::translate(e, f));
  return fmt::format("xf read as [1, 0, 0, 1, {}, {}]", e, f);
}
constexpr FieldRule kItemRules[] = {{"xf a * d - b * c != 0", transform_can_be_undone, transform_undone}};
// The record is called "Item" although the sample is built from ItemNumbers; the default numbers
// are enough to give it an opacity and an xf.
const RecordRanges kItemRanges{"Item", kItemFields, [] { return j::to_value(ItemNumbers{}); }, kItemRules};

// Text wrap as Text Wrap offers it: each offset within the largest page.
constexpr FieldRange kWrapFields[] = {{"offsets", -15552, 15552}};
const RecordRanges kWrapRanges{"TextWrap", kWrapFields, [] { return j::to_value(TextWrap{}); }};

// ---- content ----

namespace {

// The position in this list is the alternative's index in Content's variant. Writing looks the
// name up with value.index(), and reading turns the name back into the index that read_variant and
// read_from switch on: 0 unassigned, 1 text, 2 graphic, and group as the default case. A new kind
// has to be added in the same place in all of them.
constexpr std::array<std::string_view, 4> kContentTypes = {"unassigned", "text", "graphic", "group"};
constexpr std::string_view kTypeKey = "type";

// The items of a group are read through their own descriptions, and an item's content may be a
// group again. This record is therefore the point where reading and writing recurse, and the code
// below opens a GroupLevel each time before using it.
const j::Record<Content::Group>& group_record() {
  static const auto r = j::Record<Content::Group>("Content::Group").field("items", &Content::Group::items);
  return r;
}

// How many groups are being read or written on this thread, outermost
// first; bounds the recursion through group members.
thread_local int g_group_depth = 0;

// Counts a group for as long as the object lives. The destructor takes the count back on every way
// out, including an early return on an error, so one failed read does not leave the thread's count
// raised. Copying is deleted because a copy would count down once more than was counted up.
struct GroupLevel {
  GroupLevel() { ++g_group_depth; }
  ~GroupLevel() { --g_group_depth; }
  GroupLevel(const GroupLevel&) = delete;
  GroupLevel& operator=(const GroupLevel&) = delete;
  // The constructor has already counted the current group, so the outermost one sees 1. Exactly
  // kMaxItemDepth levels are accepted, and the next one is too deep.
  bool too_deep() const { return g_group_depth > kMaxItemDepth; }
};

std::string too_deep_message() {
  return fmt::format("groups nested deeper than {} levels", kMaxItemDepth);
}

// The variant's members, read from the collected copy.
Status read_variant(std::size_t index, j::Value& body, Content& out, const j::ReadContext& ctx) {
  // The index comes from the tag's position in kContentTypes. Text, graphic and group are each
  // read into a local first and moved into out only on success, so a read that fails leaves the
  // caller's content as it was.
  switch (index) {
    case 0:
      // Unassigned content has no members. An object with other keys is accepted and the keys are
      // ignored, but an array must be empty once its tag is taken off: ["unassigned"] reads, while
      // ["unassigned", 1] fails with a length of 1.
      if (auto* a = body.as_array(); a && !a->empty())
        return fail(j::invalid_length(a->size(), "0 elements in sequence"));
      out.value.emplace<Content::Unassigned>();
      return j::detail::ok();
    case 1: {
      TextFrame t;
      if (auto s = describe_json(j::Of<TextFrame>{}).read(body, t, ctx); !s) return s;
      out.value = std::move(t);
      return j::detail::ok();
    }
    case 2: {
      Graphic g;
      if (auto s = describe_json(j::Of<Graphic>{}).read(body, g, ctx); !s) return s;
      out.value = std::move(g);
      return j::detail::ok();
    }
    default: {
      // The level has to stay alive across the read below, since groups nested in this one are
      // counted during that call. Testing before reading stops the recursion before it can use up
      // the stack.
      GroupLevel level;
      if (level.too_deep()) return error(too_deep_message());
      Content::Group g;
      if (auto s = group_record().read_as(body, g, ctx, "struct variant Content::Group"); !s) return s;
      out.value = std::move(g);
      return j::detail::ok();
    }
  }
}

}  // namespace

// Accepts two shapes: an object with a "type" member at any position, or an array whose first
// element is the tag and whose other elements are the fields in order. Both are reduced to an
// index and a body without the tag, then handed to read_variant. The value is used up on the way,
// as its parts are moved into the body.
Status ContentForm::read(j::Value& v, Content& out, const j::ReadContext& ctx) const {
  if (auto* o = v.as_object()) {
    // The other members are moved, not copied, into the collected copy, so
    // nested groups cost no more than their size.
    j::Value* tag = o->find(kTypeKey);
    std::vector<j::Member> rest;
    rest.reserve(o->size());
    // The tag's own member is skipped here, not moved, so the pointer taken above still leads to
    // an intact value when read_variant_tag reads it after the loop.
    for (j::Member& m : o->members_for_move())
      if (m.key != kTypeKey) rest.push_back(std::move(m));
    if (!tag) return fail(j::missing_field(kTypeKey));
    auto i = j::read_variant_tag(*tag, kContentTypes, ctx);
    if (!i) return fail(std::move(i.error()));
    j::Value body(j::Object::from_members(std::move(rest)));
    // The body is now a collected copy and no longer the value as it was parsed, and the context
    // is marked as buffered to say so. The streaming reader marks its context in the same way, so
    // the members are read under the same conditions on either route.
    return read_variant(*i, body, out, ctx.as_buffered());
  }
  if (auto* a = v.as_array()) {
    // An empty array has no place for a tag, so it is reported just like an object that lacks the
    // "type" key.
    if (a->empty()) return fail(j::missing_field(kTypeKey));
    auto i = j::read_variant_tag((*a)[0], kContentTypes, ctx);
    if (!i) return fail(std::move(i.error()));
    // Everything after the tag is moved into a new array, so the fields start at position 0 again.
    // For ["unassigned"] the body is the empty array that read_variant expects.
    j::Value body(j::Array(std::make_move_iterator(a->begin() + 1), std::make_move_iterator(a->end())));
    return read_variant(*i, body, out, ctx.as_buffered());
  }
  return fail(j::invalid_type(v, "internally tagged enum Content", ctx));
}

// The direct route from the text, without building a tree first. It handles only objects whose
// first member is "type": then the kind is known before any other member arrives and nothing has
// to be collected. An object with "type" further on, the array shape and every error give false.
// No message comes with it, unlike the Status of read, and the cursor may already have moved.
bool ContentForm::read_from(j::Cursor& c, Content& out, const j::ReadContext& ctx) const {
  std::string_view key;
  j::Value tag;
  // The calls are chained in the order the text is consumed: open the object, take the first key,
  // compare it, then take its value. The chain stops at the first step that does not succeed.
  if (!c.begin_object() || !c.next_member(key) || key != kTypeKey || !c.value(tag)) return false;
  auto i = j::read_variant_tag(tag, kContentTypes, ctx);
  if (!i) return false;
  const j::ReadContext body = ctx.as_buffered();
  switch (*i) {
    case 0:
      // Whatever else the object holds is passed over, as the tree does.
      while (c.next_member(key))
        if (key == kTypeKey || !c.skip()) return false;
      // next_member returns false at the end of the object and also when the text is broken, so
      // the loop alone cannot tell the two apart. This check does, before the content is changed.
      if (c.failed()) return false;
      out.value.emplace<Content::Unassigned>();
      return true;
    case 1: {
      TextFrame t;
      // The cursor already stands inside the object, behind the tag, so the record reads on from
      // there instead of opening an object of its own. The tag's key is passed along so that the
      // record knows about that member.
      if (!describe_json(j::Of<TextFrame>{}).read_members_from(c, t, body, kTypeKey)) return false;
      out.value = std::move(t);
      return true;
    }
    case 2: {
      Graphic g;
      if (!describe_json(j::Of<Graphic>{}).read_members_from(c, g, body, kTypeKey)) return false;
      out.value = std::move(g);
      return true;
    }
    default: {
      // As in read_variant, the level covers the nested read. A group that is too deep gives false
      // here; the message for it is produced by read.
      GroupLevel level;
      Content::Group g;
      if (level.too_deep() || !group_record().read_members_from(c, g, body, kTypeKey)) return false;
      out.value = std::move(g);
      return true;
    }
  }
}

// Writes the tag first and the fields of the held record after it in the same object. That order
// lets read_from take the result, since it needs "type" as the first member. Unassigned content
// matches none of the branches and is written as {"type":"unassigned"}.
void ContentForm::write(j::Writer& w, const Content& c) const {
  w.begin_object();
  w.key(kTypeKey);
  w.string(kContentTypes[c.value.index()]);
  if (auto* t = c.text()) {
    describe_json(j::Of<TextFrame>{}).write_fields(w, *t);
  } else if (auto* g = c.graphic()) {
    describe_json(j::Of<Graphic>{}).write_fields(w, *g);
  } else if (auto* g = c.group()) {
    // The depth is limited when writing as well, because content built in memory can nest deeper
    // than a file is allowed to. The writer is put into its failed state with the message, and the
    // object is still closed below so that begin and end stay paired.
    GroupLevel level;
    if (level.too_deep()) w.fail(too_deep_message());
    else group_record().write_fields(w, *g);
  }
  w.end_object();
}

// The tree counterpart of write, with the same tag and the same flat layout; a field added to one
// of the records reaches both. There is no writer here to carry a failure, so a group past the
// depth limit ends as its tag alone, which stops the recursion.
j::Value ContentForm::to_value(const Content& c) const {
  j::Object o;
  o.set(std::string(kTypeKey), j::Value(kContentTypes[c.value.index()]));
  if (auto* t = c.text()) {
    describe_json(j::Of<TextFrame>{}).to_value_fields(o, *t);
  } else if (auto* g = c.graphic()) {
    describe_json(j::Of<Graphic>{}).to_value_fields(o, *g);
  } else if (auto* g = c.group()) {
    GroupLevel level;
    if (!level.too_deep()) group_record().to_value_fields(o, *g);
  }
  return j::Value(std::move(o));
}

// The form has its logic in its methods and nothing to configure, so one shared object serves all
// callers.
const ContentForm& describe_json(j::Of<Content>) {
  static const ContentForm f;
  return f;
}

// ---- the item ----

// A member of the item's extras: read in place, made the item's own only
// when the file gives it another value than the one shared.
template <auto Member>
auto extra() {
  using M = std::remove_cvref_t<decltype(std::declval<const ItemExtras&>().*Member)>;
  // The first accessor looks at the shared extras, the second asks for a copy that may be changed.
  // Using the second one just to look would detach the item from the shared extras for nothing.
  // The member is a template argument, so neither lambda captures anything and both can become
  // plain function pointers.
  return j::Via<Item, M>{[](const Item& i) -> const M& { return i.extras.get().*Member; },
                         [](Item& i) -> M& { return i.extras.mut().*Member; }};
}

const j::Record<Item>& describe_json(j::Of<Item>) {
  using R = Item;
  // A field that is left out when empty, false or default is also marked as defaulted, so that a
  // missing key brings the same value back. Keep the two in step: an omitted value that differs
  // from the default would change on the next read. Id, layer and path have no default and must be
  // in the file. Members reached through extra live in ItemExtras, the others in the item itself.
  static const auto r =
      j::Record<R>("Item")
          .field("id", &R::id)
          .field("name", &R::name, j::defaulted, j::omit_if_empty)
          .field("layer", &R::layer)
          .field("shape", &R::shape, j::defaulted)
          .field("path", &R::path)
          .field("xf", &R::xf, j::defaulted)
          .field("fill", &R::fill, j::defaulted)
          .field("stroke", &R::stroke, j::defaulted)
          .field("corners", extra<&ItemExtras::corners>(), j::defaulted)
          .field("opacity", &R::opacity, j::defaulted)
          .field("blend", &R::blend, j::defaulted)
          .field("effects", extra<&ItemExtras::effects>(), j::defaulted)
          .field("wrap", extra<&ItemExtras::wrap>(), j::defaulted)
          .field("locked", &R::locked, j::defaulted)
          .field("hidden", &R::hidden, j::defaulted)
          .field("nonprinting", &R::nonprinting, j::defaulted)
          // A new item's style is "[None]"; a file without the key names none.
          .field("objectStyle", &R::object_style, j::default_to(std::string()))
          .field("content", &R::content, j::defaulted)
          .field("overrides", extra<&ItemExtras::overrides>(), j::defaulted)
          .field("label", extra<&ItemExtras::label>(), j::defaulted, j::omit_if_empty)
          .field("altText", extra<&ItemExtras::alt_text>(), j::defaulted, j::omit_if_empty)
          .field("liquid", extra<&ItemExtras::liquid>(), j::defaulted)
          .field("exportOptions", extra<&ItemExtras::export_options>(), j::defaulted, j::omit_if_default)
          .field("formField", extra<&ItemExtras::form_field>(), j::defaulted)
          .field("liveCaption", extra<&ItemExtras::live_caption>(), j::defaulted)
          .field("pdfHiddenLayers", extra<&ItemExtras::pdf_hidden_layers>(), j::defaulted, j::omit_if_empty)
          .field("media", extra<&ItemExtras::media>(), j::defaulted)
          .field("button", extra<&ItemExtras::button>(), j::defaulted)
          .field("states", extra<&ItemExtras::states>(), j::defaulted, j::omit_if_empty)
          .field("activeState", extra<&ItemExtras::active_state>(), j::as<j::Usize>, j::defaulted, j::omit_if_default)
          .field("xmlTag", extra<&ItemExtras::xml_tag>(), j::defaulted, j::omit_if_empty)
          .field("isolate", &R::isolate, j::defaulted, j::omit_if_false)
          .field("knockout", &R::knockout, j::defaulted, j::omit_if_false)
          .field("flex", extra<&ItemExtras::flex>(), j::defaulted);
  return r;
}

}  // namespace qw::doc

// ---- qw/doc/paint_json.hpp ----

namespace qw::doc {

// The order is top, left, bottom, right, so insets of 1, 2, 3 and 4 in that order are [1, 2, 3,
// 4]. It is not the clockwise order known from CSS, where right comes second.
const NumberArrayForm<Insets, 4>& describe_json(j::Of<Insets>) {
  static const NumberArrayForm<Insets, 4> f(
      "an array of length 4",
      [](const Insets& i) { return std::array<double, 4>{i.top, i.left, i.bottom, i.right}; },
      [](const std::array<double, 4>& n) { return Insets{n[0], n[1], n[2], n[3]}; });
  return f;
}

// Two points flattened into one array: [start x, start y, end x, end y]. A line from (0, 0) to
// (100, 50) is [0, 0, 100, 50].
const NumberArrayForm<PointPair, 4>& describe_json(j::Of<PointPair>) {
  static const NumberArrayForm<PointPair, 4> f(
      "an array of length 4",
      [](const PointPair& p) { return std::array<double, 4>{p.start.x, p.start.y, p.end.x, p.end.y}; },
      [](const std::array<double, 4>& n) { return PointPair{{n[0], n[1]}, {n[2], n[3]}}; });
  return f;
}

// Stored as [offset, width]. The second number is the band's extent and not the place where it
// ends: a band at 0.25 with a width of 0.5 is [0.25, 0.5].
const NumberArrayForm<StrokeBand, 2>& describe_json(j::Of<StrokeBand>) {
  static const NumberArrayForm<StrokeBand, 2> f(
      "a tuple of size 2",
      [](const StrokeBand& b) { return std::array<double, 2>{b.offset, b.width}; },
      [](const std::array<double, 2>& n) { return StrokeBand{n[0], n[1]}; });
  return f;
}

const j::Record<Fill>& describe_json(j::Of<Fill>) {
  static const auto r = j::Record<Fill>("Fill")
                            .field("swatch", &Fill::swatch, j::defaulted)
                            .field("tint", &Fill::tint, j::defaulted)
                            .field("gradientAngle", &Fill::gradient_angle, j::defaulted)
                            .field("gradientVector", &Fill::gradient_vector, j::defaulted)
                            .field("overprint", &Fill::overprint, j::defaulted);
  return r;
}

// The kind is a member of the object and the variant's fields stand beside it:
// {"kind":"dashed","pattern":[4,2]}, or {"kind":"dotted"} for a kind without fields. The unit
// calls name no C++ type, so a kind is tied to its name by its place in this chain, and new kinds
// have to follow the order in StrokeType.
const j::Tagged<StrokeType>& describe_json(j::Of<StrokeType>) {
  using T = StrokeType;
  static const auto t = j::Tagged<T>("StrokeType", "kind")
                            .unit("solid")
                            .variant("dashed", j::Record<T::Dashed>().field("pattern", &T::Dashed::pattern))
                            .unit("dotted")
                            .unit("thickThin")
                            .unit("thinThick")
                            .unit("thinThin")
                            .unit("thickThick")
                            .unit("thinThickThin")
                            .unit("thickThinThick")
                            .unit("wavy")
                            .unit("hashed")
                            .variant("stripes", j::Record<T::Stripes>().field("bands", &T::Stripes::bands))
                            .variant("style", j::Record<T::Style>().field("name", &T::Style::name));
  return t;
}

j::Value stroke_type_to_value(const StrokeType& type) { return j::to_value(type); }

// The default for swatch takes effect when the record is there but the key is not, so {} reads as
// a stroke in "[Black]". The keys below are also the paths that kStrokeFields uses.
const j::Record<Stroke>& describe_json(j::Of<Stroke>) {
  // A stroke record without a swatch is black; an item without a stroke
  // record has none (the item's own default).
  static const auto r = j::Record<Stroke>("Stroke")
                            .field("swatch", &Stroke::swatch, j::default_to(std::string("[Black]")))
                            .field("tint", &Stroke::tint, j::defaulted)
                            .field("weight", &Stroke::weight, j::defaulted)
                            .field("type", &Stroke::type, j::defaulted)
                            .field("align", &Stroke::align, j::defaulted)
                            .field("cap", &Stroke::cap, j::defaulted)
                            .field("join", &Stroke::join, j::defaulted)
                            .field("miterLimit", &Stroke::miter_limit, j::defaulted)
                            .field("start", &Stroke::start, j::defaulted)
                            .field("end", &Stroke::end, j::defaulted)
                            .field("gapSwatch", &Stroke::gap_swatch, j::defaulted)
                            .field("gapTint", &Stroke::gap_tint, j::defaulted)
                            .field("overprint", &Stroke::overprint, j::defaulted)
                            .field("gapOverprint", &Stroke::gap_overprint, j::defaulted, j::omit_if_false)
                            .field("gradientAngle", &Stroke::gradient_angle, j::defaulted)
                            .field("gradientVector", &Stroke::gradient_vector, j::defaulted);
  return r;
}

// A stroke's tints and the transparency effects' opacities are fractions.
constexpr FieldRange kItemFactorFields[] = {
    {"stroke.tint", 0, 1},
    {"stroke.gapTint", 0, 1},
    {"effects.dropShadow.opacity", 0, 1},
    {"effects.innerShadow.opacity", 0, 1},
    {"effects.outerGlow.opacity", 0, 1},
    {"effects.innerGlow.opacity", 0, 1},
    {"effects.bevel.highlightOpacity", 0, 1},
    {"effects.bevel.shadowOpacity", 0, 1},
    {"effects.satin.opacity", 0, 1},
};
// The span refers to a table that lives as long as the program, so it can be kept. The stroke and
// effects tables below take their bounds from this table by position: 0 and 1 are the stroke's
// tints, 2 to 8 the opacities from dropShadow to satin. A row inserted in the middle shifts those
// positions, so new rows belong at the end.
std::span<const FieldRange> item_factor_ranges() { return kItemFactorFields; }

// The numbers of an item's paint, as the Swatches and Stroke panels offer
// them: a fill's tint a fraction, a weight and a dash within the largest
// page, a miter limit from 1 to 500, a gradient's vector on the widest
// spread; the stroke's tints as kept above.
constexpr double kPaintSide = 15552, kPaintReach = 15552 * 10;
constexpr FieldRange kFillFields[] = {
    {"tint", 0, 1},
    {"gradientAngle", -kPaintSide, kPaintSide},
    {"gradientVector", -kPaintReach, kPaintReach},
};
// The angle and the vector are given values in the sample so that the rows for gradientAngle and
// gradientVector have numbers to refer to; the tint comes from the default fill.
const RecordRanges kFillRanges{"Fill", kFillFields, [] {
                                 Fill f;
                                 f.gradient_angle = 0;
                                 f.gradient_vector = PointPair{};
                                 return j::to_value(f);
                               }};
constexpr FieldRange kStrokeFields[] = {
    {"tint", kItemFactorFields[0].minimum, kItemFactorFields[0].maximum},
    {"weight", 0, kPaintSide},
    {"miterLimit", 1, 500},
    {"gapTint", kItemFactorFields[1].minimum, kItemFactorFields[1].maximum},
    {"gradientAngle", -kPaintSide, kPaintSide},
    {"gradientVector", -kPaintReach, kPaintReach},
    {"type.pattern", 0, kPaintSide},
};
// Of all the stroke types only the dashed one has a pattern, so the sample has to be dashed for
// type.pattern to exist in its JSON. The angle and vector are filled in for the same reason as in
// the fill above.
const RecordRanges kStrokeRanges{"Stroke", kStrokeFields, [] {
                                   Stroke s;
                                   s.type = StrokeType{StrokeType::Dashed{{4, 2}}};
                                   s.gradient_angle = 0;
                                   s.gradient_vector = PointPair{};
                                   return j::to_value(s);
                                 }};

const j::Record<StrokeStyleDef>& describe_json(j::Of<StrokeStyleDef>) {
  static const auto r = j::Record<StrokeStyleDef>("StrokeStyleDef")
                            .field("name", &StrokeStyleDef::name)
                            .field("kind", &StrokeStyleDef::kind);
  return r;
}

// ---- effects: every member has its default; "globalLight" of the shadows
// is written only when on, that of the bevel only when off ----

const j::Record<DropShadow>& describe_json(j::Of<DropShadow>) {
  using R = DropShadow;
  // The light flag is left out when false. That works because a missing key falls back to the
  // member's default, so the omitted value and the default have to remain the same one.
  static const auto r = j::Record<R>("DropShadow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("globalLight", &R::global_light, j::defaulted, j::omit_if_false)
                            .field("distance", &R::distance, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("spread", &R::spread, j::defaulted);
  return r;
}

// Laid out like the drop shadow except for the last field, which is choke here and spread there.
// The range table names them separately, as innerShadow.choke and dropShadow.spread.
const j::Record<InnerShadow>& describe_json(j::Of<InnerShadow>) {
  using R = InnerShadow;
  static const auto r = j::Record<R>("InnerShadow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("globalLight", &R::global_light, j::defaulted, j::omit_if_false)
                            .field("distance", &R::distance, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("choke", &R::choke, j::defaulted);
  return r;
}

const j::Record<OuterGlow>& describe_json(j::Of<OuterGlow>) {
  using R = OuterGlow;
  static const auto r = j::Record<R>("OuterGlow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("spread", &R::spread, j::defaulted);
  return r;
}

const j::Record<GradientFeather>& describe_json(j::Of<GradientFeather>) {
  using R = GradientFeather;
  static const auto r = j::Record<R>("GradientFeather")
                            .field("on", &R::on, j::defaulted)
                            .field("radial", &R::radial, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("start", &R::start, j::defaulted)
                            .field("end", &R::end, j::defaulted)
                            .field("vector", &R::vector, j::defaulted);
  return r;
}

const j::Record<InnerGlow>& describe_json(j::Of<InnerGlow>) {
  using R = InnerGlow;
  static const auto r = j::Record<R>("InnerGlow")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("choke", &R::choke, j::defaulted)
                            .field("center", &R::center, j::defaulted);
  return r;
}

const j::Record<Bevel>& describe_json(j::Of<Bevel>) {
  using R = Bevel;
  // The light flag has the opposite rule to the shadows: true is left out and false is written.
  // Using omit_if_false here would drop the one value that a reader cannot get back from the
  // default.
  static const auto r =
      j::Record<R>("Bevel")
          .field("on", &R::on, j::defaulted)
          .field("size", &R::size, j::defaulted)
          .field("depth", &R::depth, j::defaulted)
          .field("angle", &R::angle, j::defaulted)
          .field("globalLight", &R::global_light, j::defaulted, j::omit_if([](bool on) { return on; }))
          .field("highlight", &R::highlight, j::defaulted)
          .field("highlightOpacity", &R::highlight_opacity, j::defaulted)
          .field("shadow", &R::shadow, j::defaulted)
          .field("shadowOpacity", &R::shadow_opacity, j::defaulted);
  return r;
}

const j::Record<Satin>& describe_json(j::Of<Satin>) {
  using R = Satin;
  static const auto r = j::Record<R>("Satin")
                            .field("on", &R::on, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("angle", &R::angle, j::defaulted)
                            .field("distance", &R::distance, j::defaulted)
                            .field("size", &R::size, j::defaulted)
                            .field("invert", &R::invert, j::defaulted);
  return r;
}

const j::Record<DirectionalFeather>& describe_json(j::Of<DirectionalFeather>) {
  using R = DirectionalFeather;
  static const auto r = j::Record<R>("DirectionalFeather")
                            .field("on", &R::on, j::defaulted)
                            .field("widths", &R::widths, j::defaulted);
  return r;
}

// The seven effects after the feather are written only when they differ
// from their defaults (floats compared exactly, so a NaN always differs).
const j::Record<Effects>& describe_json(j::Of<Effects>) {
  using R = Effects;
  // Whether an effect is written depends on all its members and not on its "on" flag alone. An
  // outer glow that is switched off but has a changed size still differs from the default, so it
  // is written and its settings survive until it is switched on again.
  static const auto r =
      j::Record<R>("Effects")
          .field("dropShadow", &R::drop_shadow, j::defaulted)
          .field("feather", &R::feather, j::defaulted)
          .field("innerShadow", &R::inner_shadow, j::defaulted, j::omit_if_default)
          .field("outerGlow", &R::outer_glow, j::defaulted, j::omit_if_default)
          .field("gradientFeather", &R::gradient_feather, j::defaulted, j::omit_if_default)
          .field("innerGlow", &R::inner_glow, j::defaulted, j::omit_if_default)
          .field("bevel", &R::bevel, j::defaulted, j::omit_if_default)
          .field("satin", &R::satin, j::defaulted, j::omit_if_default)
          .field("directionalFeather", &R::directional_feather, j::defaulted, j::omit_if_default);
  return r;
}

// The numbers of an item's effects, as the Effects dialog offers them:
// opacities as kept above, sizes within the largest page, distances
// within it either way, a spread or choke in percent, a bevel's depth up
// to 1000 %, a gradient feather's stops as fractions and its vector on the
// widest spread.
constexpr double kEffectSide = 15552;
// The opacity rows take their bounds from kItemFactorFields by position, 2 for the drop shadow up
// to 8 for the satin, so a limit is changed in one place for both tables. The paths are relative
// to the effects record here, while the shared table starts at the item and has "effects." in
// front.
constexpr FieldRange kEffectsFields[] = {
    {"dropShadow.opacity", kItemFactorFields[2].minimum, kItemFactorFields[2].maximum},
    {"dropShadow.angle", -kEffectSide, kEffectSide},
    {"dropShadow.distance", -kEffectSide, kEffectSide},
    {"dropShadow.size", 0, kEffectSide},
    {"dropShadow.spread", 0, 100},
    {"feather", 0, kEffectSide},
    {"innerShadow.opacity", kItemFactorFields[3].minimum, kItemFactorFields[3].maximum},
    {"innerShadow.angle", -kEffectSide, kEffectSide},
    {"innerShadow.distance", -kEffectSide, kEffectSide},
    {"innerShadow.size", 0, kEffectSide},
    {"innerShadow.choke", 0, 100},
    {"outerGlow.opacity", kItemFactorFields[4].minimum, kItemFactorFields[4].maximum},
    {"outerGlow.size", 0, kEffectSide},
    {"outerGlow.spread", 0, 100},
    {"gradientFeather.angle", -kEffectSide, kEffectSide},
    {"gradientFeather.start", 0, 1},
    {"gradientFeather.end", 0, 1},
    {"gradientFeather.vector", -kEffectSide * 10, kEffectSide * 10},
    {"innerGlow.opacity", kItemFactorFields[5].minimum, kItemFactorFields[5].maximum},
    {"innerGlow.size", 0, kEffectSide},
    {"innerGlow.choke", 0, 100},
    {"bevel.size", 0, kEffectSide},
    {"bevel.depth", 0, 1000},
    {"bevel.angle", -kEffectSide, kEffectSide},
    {"bevel.highlightOpacity", kItemFactorFields[6].minimum, kItemFactorFields[6].maximum},
    {"bevel.shadowOpacity", kItemFactorFields[7].minimum, kItemFactorFields[7].maximum},
    {"satin.opacity", kItemFactorFields[8].minimum, kItemFactorFields[8].maximum},
    {"satin.angle", -kEffectSide, kEffectSide},
    {"satin.distance", -kEffectSide, kEffectSide},
    {"satin.size", 0, kEffectSide},
    {"directionalFeather.widths", 0, kEffectSide},
};
const RecordRanges kEffectsRanges{"Effects", kEffectsFields, [] {
                                    Effects e;
                                    // These seven effects are left out of the JSON while they
                                    // equal their defaults, and then their rows would find nothing
                                    // in the sample. Switching each one on makes it differ and so
                                    // be written. The drop shadow and the feather are written in
                                    // any case and need no change.
                                    e.inner_shadow.on = e.outer_glow.on = e.gradient_feather.on = e.inner_glow.on =
                                        e.bevel.on = e.satin.on = e.directional_feather.on = true;
                                    // The vector is set separately, since switching the gradient
                                    // feather on does not give it one.
                                    e.gradient_feather.vector = PointPair{};
                                    return j::to_value(e);
                                  }};

}  // namespace qw::doc

// ---- qw/doc/path_json.hpp ----

namespace qw::doc {

namespace {

// The anchor as it stands in the file.
struct AnchorFile {
  // The point is the one member that must be present, because the others depend on it or have a
  // fallback: a handle that is not given lies on the point, and the kind is a corner. AnchorRepr
  // holds both handles as plain points, so the optionals exist only in this intermediate form.
  Point p;
  std::optional<Point> in;
  std::optional<Point> out;
  AnchorKind kind = AnchorKind::kCorner;
};

// A handle point: [x, y] or {"x": x, "y": y}; null counts as not given.
struct HandlePoint {
  // Null and a missing key lead to the same empty handle. The point is read into a local and
  // stored only on success, so a malformed handle leaves the optional as it was.
  static Status read(j::Value& v, std::optional<Point>& out, const j::ReadContext& ctx) {
    if (v.is_null()) {
      out.reset();
      return j::detail::ok();
    }
    Point p;
    if (auto s = j::FlexPoint::read(v, p, ctx); !s) return s;
    out = p;
    return j::detail::ok();
  }
  // An empty handle is written as null, which read above takes back as not given, so the pair
  // survives a round trip. The tree version below does the same with an empty value.
  static void write(j::Writer& w, const std::optional<Point>& p) {
    if (p) j::FlexPoint::write(w, *p);
    else w.null();
  }
  static j::Value to_value(const std::optional<Point>& p) {
    return p ? j::FlexPoint::to_value(*p) : j::Value();
  }
};

// The optional handles go through HandlePoint, which knows about null, and the point itself goes
// through FlexPoint, which has to find real coordinates. The kind is written only when it is not
// the default.
const j::Record<AnchorFile>& anchor_record() {
  static const auto r = j::Record<AnchorFile>("AnchorRepr")
                            .field("p", &AnchorFile::p, j::as<j::FlexPoint>)
                            .field("in", &AnchorFile::in, j::as<HandlePoint>, j::defaulted)
                            .field("out", &AnchorFile::out, j::as<HandlePoint>, j::defaulted)
                            .field("kind", &AnchorFile::kind, j::defaulted, j::omit_if_default);
  return r;
}

// A handle is written unless it is exactly its point; a NaN coordinate
// never equals, so such a handle is always written.
std::optional<Point> handle_in_file(Point handle, Point p) {
  // The comparison is exact and has no tolerance. For a point at (10, 10), a handle at (10, 10)
  // gives an empty optional and one at (20, 10) is kept, as is one at (10.0001, 10). Only a handle
  // that can be restored without loss from the point is dropped.
  if (handle.x == p.x && handle.y == p.y) return std::nullopt;
  return handle;
}

// The opposite of the value_or step in the two readers below. Writing and the tree form both pass
// through here, so they agree on which handles are dropped.
AnchorFile to_file(const AnchorRepr& a) {
  return {a.p, handle_in_file(a.in, a.p), handle_in_file(a.out, a.p), a.kind};
}

}  // namespace

Status AnchorForm::read(j::Value& v, AnchorRepr& out, const j::ReadContext& ctx) const {
  AnchorFile f;
  if (auto s = anchor_record().read(v, f, ctx); !s) return s;
  // A handle that was not given takes the anchor's own point. {"p":[10,10],"out":[20,10]} becomes
  // an anchor with its in handle at (10, 10), its out handle at (20, 10) and the kind corner. On
  // an error the function has already returned and out is unchanged.
  out = {f.p, f.in.value_or(f.p), f.out.value_or(f.p), f.kind};
  return j::detail::ok();
}

bool AnchorForm::read_from(j::Cursor& c, AnchorRepr& out, const j::ReadContext& ctx) const {
  AnchorFile f;
  if (!anchor_record().read_from(c, f, ctx)) return false;
  // The same filling in as in read, repeated because this route reads from the cursor instead of a
  // tree. The two have to change together, or one file would give different anchors depending on
  // the route.
  out = {f.p, f.in.value_or(f.p), f.out.value_or(f.p), f.kind};
  return true;
}

void AnchorForm::write(j::Writer& w, const AnchorRepr& a) const { anchor_record().write(w, to_file(a)); }

j::Value AnchorForm::to_value(const AnchorRepr& a) const { return anchor_record().to_value(to_file(a)); }

}  // namespace qw::doc

namespace qw::geom {

// This overload stands in qw::geom because argument-dependent lookup searches the namespaces of a
// template's arguments: a call with Of<AnchorRepr> finds it there. The form it returns belongs to
// qw::doc, where the anchor's file layout is defined.
const doc::AnchorForm& describe_json(j::Of<AnchorRepr>) {
  static const doc::AnchorForm f;
  return f;
}

const j::Record<SubPath>& describe_json(j::Of<SubPath>) {
  static const auto r = j::Record<SubPath>("SubPath")
                            .field("anchors", &SubPath::anchors)
                            .field("closed", &SubPath::closed, j::defaulted);
  return r;
}

const j::Record<PathData>& describe_json(j::Of<PathData>) {
  static const auto r = j::Record<PathData>("PathData").field("subpaths", &PathData::subpaths);
  return r;
}

const j::Record<Corner>& describe_json(j::Of<Corner>) {
  static const auto r = j::Record<Corner>("Corner")
                            .field("shape", &Corner::shape)
                            .field("size", &Corner::size);
  return r;
}

const j::Record<CornerOptions>& describe_json(j::Of<CornerOptions>) {
  static const auto r =
      j::Record<CornerOptions>("CornerOptions").field("corners", &CornerOptions::corners);
  return r;
}

}  // namespace qw::geom

namespace qw::doc {

// An outline's points lie on the widest spread; a corner's size within
// the largest page.
constexpr double kPathReach = 15552 * 10;
// A pair of brackets in a path steps into the elements of an array, so one row speaks for the
// anchors of all subpaths. A point holds two numbers, and its x and y share the row's bounds.
constexpr FieldRange kPathFields[] = {
    {"subpaths[].anchors[].p", -kPathReach, kPathReach},
    {"subpaths[].anchors[].in", -kPathReach, kPathReach},
    {"subpaths[].anchors[].out", -kPathReach, kPathReach},
};
const RecordRanges kPathRanges{"PathData", kPathFields, [] {
                                 geom::SubPath sub;
                                 // Both handles are placed away from the point on purpose: (0, 1)
                                 // and (2, 1) around (1, 1). A handle equal to its point would be
                                 // dropped by handle_in_file and stand as null in the sample,
                                 // leaving the rows for in and out without numbers.
                                 sub.anchors.push_back(geom::AnchorRepr{{1, 1}, {0, 1}, {2, 1}, geom::AnchorKind::kSmooth});
                                 geom::PathData p;
                                 p.subpaths = std::vector<geom::SubPath>{sub};
                                 return j::to_value(p);
                               }};
constexpr FieldRange kCornerFields[] = {{"corners[].size", 0, 15552}};
const RecordRanges kCornerRanges{"CornerOptions", kCornerFields, [] { return j::to_value(geom::CornerOptions{}); }};

}  // namespace qw::doc

namespace qw::geom {

}  // namespace qw::geom

// ---- qw/doc/swatch_json.hpp ----

namespace qw::color {

// The "model" tag sits beside the components, as in {"model":"cmyk","c":0,"m":1,"y":1,"k":0}. The
// key k occurs in both cmyk and gray, so the single row for k in the colour ranges below covers
// the two models.
const j::Tagged<Color>& describe_json(j::Of<Color>) {
  static const auto t = j::Tagged<Color>("Color", "model")
                            .variant("rgb", j::Record<Color::Rgb>()
                                                .field("r", &Color::Rgb::r)
                                                .field("g", &Color::Rgb::g)
                                                .field("b", &Color::Rgb::b))
                            .variant("cmyk", j::Record<Color::Cmyk>()
                                                 .field("c", &Color::Cmyk::c)
                                                 .field("m", &Color::Cmyk::m)
                                                 .field("y", &Color::Cmyk::y)
                                                 .field("k", &Color::Cmyk::k))
                            .variant("gray", j::Record<Color::Gray>().field("k", &Color::Gray::k));
  return t;
}

const j::Record<GradientStop>& describe_json(j::Of<GradientStop>) {
  using R = GradientStop;
  static const auto r = j::Record<R>("GradientStop")
                            .field("offset", &R::offset)
                            .field("color", &R::color)
                            .field("opacity", &R::opacity, j::defaulted)
                            .field("midpoint", &R::midpoint, j::defaulted);
  return r;
}

const j::Record<Gradient>& describe_json(j::Of<Gradient>) {
  static const auto r = j::Record<Gradient>("Gradient")
                            .field("kind", &Gradient::kind)
                            .field("stops", &Gradient::stops);
  return r;
}

// A swatch's own tag is "kind", and the colour nested in it has its own tag, "model", one level
// down: {"kind":"paper","color":{"model":"gray","k":0}}. The key color_type is written with an
// underscore, unlike its neighbours; it is part of the format and has to stay as it is.
const j::Tagged<SwatchValue>& describe_json(j::Of<SwatchValue>) {
  using V = SwatchValue;
  static const auto t =
      j::Tagged<V>("SwatchValue", "kind")
          .unit("none")
          .variant("paper", j::Record<V::Paper>().field("color", &V::Paper::color))
          .unit("registration")
          .variant("color", j::Record<V::Color>()
                                .field("color", &V::Color::color)
                                .field("color_type", &V::Color::color_type))
          .variant("tint", j::Record<V::Tint>()
                               .field("base", &V::Tint::base)
                               .field("tint", &V::Tint::tint))
          .variant("gradient", j::Record<V::Gradient>().field("gradient", &V::Gradient::gradient));
  return t;
}

// Name and value are required. The hidden flag is written only when true, whereas locked and named
// are written in either state.
const j::Record<Swatch>& describe_json(j::Of<Swatch>) {
  static const auto r = j::Record<Swatch>("Swatch")
                            .field("name", &Swatch::name)
                            .field("value", &Swatch::value)
                            .field("locked", &Swatch::locked, j::defaulted)
                            .field("named", &Swatch::named, j::defaulted)
                            .field("hidden", &Swatch::hidden, j::defaulted, j::omit_if_false);
  return r;
}

const j::Record<ColorGroup>& describe_json(j::Of<ColorGroup>) {
  static const auto r = j::Record<ColorGroup>("ColorGroup")
                            .field("name", &ColorGroup::name)
                            .field("swatches", &ColorGroup::swatches);
  return r;
}

}  // namespace qw::color

// ---- qw/doc/interactive_json.hpp ----

namespace qw::doc {

// A colour's components are fractions: 1 is 100 % of an ink or a channel.
constexpr FieldRange kColorFields[] = {
    {"r", 0, 1}, {"g", 0, 1}, {"b", 0, 1}, {"c", 0, 1}, {"m", 0, 1}, {"y", 0, 1}, {"k", 0, 1},
};
// No single colour has all seven components, so the sample joins two. It starts from the rgb
// colour with r, g and b and then copies the cmyk members over it, which adds c, m, y and k and
// replaces the "model" tag with "cmyk". The result is a carrier for the ranges and not a colour
// that any model describes.
const RecordRanges kColorRanges{"Color", kColorFields, [] {
                                  json::Value all = j::to_value(color::Color::rgb(0, 0, 0));
                                  // Kept in a named variable because the loop below walks over
                                  // members that it owns; a temporary in the loop's header could
                                  // be gone before the first step.
                                  const json::Value cmyk = j::to_value(color::Color::cmyk(0, 0, 0, 0));
                                  for (const json::Member& m : *cmyk.as_object()) all.set(m.key, m.value);
                                  return all;
                                }};


// Kind and name are required. An empty value, an empty option list and flags that are off are left
// out, so a plain field stays short in the file.
const j::Record<FormField>& describe_json(j::Of<FormField>) {
  using R = FormField;
  static const auto r = j::Record<R>("FormField")
                            .field("kind", &R::kind)
                            .field("name", &R::name)
                            .field("value", &R::value, j::defaulted, j::omit_if_empty)
                            .field("options", &R::options, j::defaulted, j::omit_if_empty)
                            .field("multiline", &R::multiline, j::defaulted, j::omit_if_false)
                            .field("required", &R::required, j::defaulted, j::omit_if_false)
                            .field("fontSize", &R::font_size, j::defaulted);
  return r;
}

// The key is "template", but that is a reserved word in C++, so the member behind it has to carry
// another name.
const j::Record<LiveCaption>& describe_json(j::Of<LiveCaption>) {
  static const auto r = j::Record<LiveCaption>("LiveCaption")
                            .field("source", &LiveCaption::source)
                            .field("template", &LiveCaption::template_text);
  return r;
}

const j::Record<MediaOptions>& describe_json(j::Of<MediaOptions>) {
  using R = MediaOptions;
  static const auto r = j::Record<R>("MediaOptions")
                            .field("playOnPageLoad", &R::play_on_page_load, j::defaulted)
                            .field("loop", &R::loop, j::defaulted)
                            .field("controls", &R::controls, j::defaulted)
                            .field("poster", &R::poster, j::defaulted);
  return r;
}

// Only goToPage and goToUrl carry data; the other actions consist of their kind alone:
// {"kind":"goToPage","page":3} against {"kind":"goToNextPage"}.
const j::Tagged<ButtonAction>& describe_json(j::Of<ButtonAction>) {
  using A = ButtonAction;
  static const auto t =
      j::Tagged<A>("ButtonAction", "kind")
          .variant("goToPage", j::Record<A::GoToPage>().field("page", &A::GoToPage::page, j::as<j::Usize>))
          .unit("goToFirstPage")
          .unit("goToLastPage")
          .unit("goToNextPage")
          .unit("goToPreviousPage")
          .variant("goToUrl", j::Record<A::GoToUrl>().field("url", &A::GoToUrl::url));
  return t;
}

// A source is either an item, given by its id, or a stretch of a story, given by the story with a
// start and an end. The two positions are handled as j::Usize, as page indexes are elsewhere in
// these records.
const j::Tagged<HyperlinkSource>& describe_json(j::Of<HyperlinkSource>) {
  using S = HyperlinkSource;
  static const auto t = j::Tagged<S>("HyperlinkSource", "kind")
                            .variant("item", j::Record<S::Item>().field("id", &S::Item::id))
                            .variant("text", j::Record<S::Text>()
                                                 .field("story", &S::Text::story)
                                                 .field("start", &S::Text::start, j::as<j::Usize>)
                                                 .field("end", &S::Text::end, j::as<j::Usize>));
  return t;
}

// Unlike the tagged types, the content is not merged into the object but stands under a key of its
// own: {"kind":"page","value":2}. The three kinds can therefore hold a bare string or number, with
// no field names inside.
const j::Adjacent<HyperlinkDest>& describe_json(j::Of<HyperlinkDest>) {
  using D = HyperlinkDest;
  static const auto a = j::Adjacent<D>("HyperlinkDest", "kind", "value")
                            .variant("url", &D::Url::value)
                            .variant("email", &D::Email::value)
                            .variant("page", &D::Page::value, j::as<j::Usize>);
  return a;
}

const j::Record<Hyperlink>& describe_json(j::Of<Hyperlink>) {
  static const auto r = j::Record<Hyperlink>("Hyperlink")
                            .field("id", &Hyperlink::id)
                            .field("name", &Hyperlink::name)
                            .field("source", &Hyperlink::source)
                            .field("dest", &Hyperlink::dest);
  return r;
}

json::Value hyperlink_to_value(const Hyperlink& hyperlink) { return j::to_value(hyperlink); }

// A bookmark without children is written without the key and comes back with an empty list, so the
// leaves of the outline stay small.
const j::Record<Bookmark>& describe_json(j::Of<Bookmark>) {
  static const auto r = j::Record<Bookmark>("Bookmark")
                            .field("name", &Bookmark::name)
                            .field("page", &Bookmark::page, j::as<j::Usize>)
                            .field("children", &Bookmark::children, j::defaulted, j::omit_if_empty);
  return r;
}

}  // namespace qw::doc

// ---- qw/doc/spread_json.hpp ----

namespace qw::doc {

// Items belong to the spread and not to its pages: the page record below has no items key and
// refers to items just by id, in its overridden list.
const j::Record<Spread>& describe_json(j::Of<Spread>) {
  using S = Spread;
  static const auto r = j::Record<S>("Spread")
                            .field("id", &S::id)
                            .field("pages", &S::pages)
                            .field("items", &S::items)
                            .field("parent", &S::parent, j::defaulted)
                            .field("allowShuffle", &S::allow_shuffle, j::defaulted);
  return r;
}

const j::Record<ParentInfo>& describe_json(j::Of<ParentInfo>) {
  using P = ParentInfo;
  static const auto r = j::Record<P>("ParentInfo")
                            .field("prefix", &P::prefix)
                            .field("name", &P::name)
                            .field("basedOn", &P::based_on, j::defaulted);
  return r;
}

// Margins and columns are nested objects that must be present, and the rules below look their
// members up by key. Lists that are empty, and settings such as liquid and viewRotation at their
// defaults, are left out.
const j::Record<Page>& describe_json(j::Of<Page>) {
  using P = Page;
  static const auto r =
      j::Record<P>("Page")
          .field("id", &P::id)
          .field("width", &P::width)
          .field("height", &P::height)
          .field("x", &P::x)
          .field("margins", &P::margins)
          .field("columns", &P::columns)
          .field("parent", &P::parent, j::defaulted)
          .field("side", &P::side, j::defaulted)
          .field("overridden", &P::overridden, j::defaulted, j::omit_if_empty)
          .field("guides", &P::guides, j::defaulted, j::omit_if_empty)
          .field("showParentItems", &P::show_parent_items, j::defaulted)
          .field("liquid", &P::liquid, j::defaulted, j::omit_if_default)
          .field("showParentOverlay", &P::show_parent_overlay, j::defaulted, j::omit_if_false)
          .field("transition", &P::transition, j::defaulted)
          .field("viewRotation", &P::view_rotation, j::defaulted, j::omit_if_default);
  return r;
}

// A page as Document Setup and the Pages panel make it: its sides
// within the largest page, its place and its guides on the widest spread,
// its margins and columns within its sides, a quarter turn on screen.
constexpr double kPageSide = 15552, kPageReach = 15552 * 10;
// The rows check one number at a time. Conditions that join several numbers, such as two margins
// against one side, are stated in kPageRules. The minimum of 1 for columns.count is also what
// keeps count - 1 in the gutter rule from going below zero.
constexpr FieldRange kPageFields[] = {
    {"id", 0, double(kMaxNextId)},
    {"width", 0.0099, kPageSide},
    {"height", 0.0099, kPageSide},
    {"x", -kPageReach, kPageReach},
    {"margins.top", 0, kPageSide},
    {"margins.bottom", 0, kPageSide},
    {"margins.inside", 0, kPageSide},
    {"margins.outside", 0, kPageSide},
    {"columns.count", 1, kMaxColumns},
    {"columns.gutter", 0, kPageSide},
    {"columns.positions", -kPageSide, kPageSide},
    {"parent", 0, double(kMaxNextId)},
    {"overridden", 0, double(kMaxNextId)},
    {"guides[].position", -kPageReach, kPageReach},
    {"guides[].layer", 0, double(kMaxNextId)},
    {"transition.duration", 0, 60},
    // Quarter turns: only the value modulo 4 counts, so any byte reads.
    {"viewRotation", 0, 255},
};
// Looks up a number one or two levels down: ("width") reads the page's width, ("margins", "top")
// the top margin. An empty second key means one level. A missing key or a value that is not a
// number counts as 0, so the rules need no tests of their own for absent members.
double number_at(const json::Value& record, std::string_view a, std::string_view b = {}) {
  const json::Value* v = record.find(a);
  if (v && !b.empty()) v = v->find(b);
  return v ? v->get_f64().value_or(0) : 0;
}
// Two margins that together pass the page's side are shrunk alike until
// they meet.
bool margins_fit(const json::Value& page, std::string_view one, std::string_view other, std::string_view side) {
  // Margins that meet exactly still fit. Absent margins count as 0 + 0 and pass for any side that
  // is not negative, which means fit_margins is not reached without a margins object.
  return number_at(page, "margins", one) + number_at(page, "margins", other) <= number_at(page, side);
}
std::string fit_margins(json::Value& page, std::string_view one, std::string_view other, std::string_view side) {
  const double a = number_at(page, "margins", one), b = number_at(page, "margins", other);
  // Margins of 300 and 100 on a side of 200 are scaled by 200 / 400, so the first becomes 150 and
  // the second 200 - 150 = 50; their ratio of 3 to 1 is kept. The second is what remains of the
  // side and not a product of its own, so rounding does not pull the pair apart. As margins_fit
  // has failed, a + b is larger than the side and hence not zero.
  const double length = number_at(page, side), first = a * (length / (a + b)), second = std::max(0.0, length - first);
  json::Value* margins = page.find("margins");
  margins->set(std::string(one), first);
  margins->set(std::string(other), second);
  return fmt::format("margins.{} and margins.{} read as {} and {}", one, other, first, second);
}
// A page's columns with their gutters fit between its side margins.
double live_width(const json::Value& page) {
  // The width left for the columns and their gutters. Side margins wider than the page would give
  // a negative number, which is raised to 0 so that the gutter computed from it cannot be
  // negative.
  return std::max(0.0, number_at(page, "width") - number_at(page, "margins", "inside") -
                           number_at(page, "margins", "outside"));
}
// There is one gutter fewer than there are columns. A page 100 wide with side margins of 10 has 80
// left, so three columns with a gutter of 50 need 2 * 50 = 100 and do not fit. A single column has
// no gutter, and a page without columns counts as 0 columns; both pass.
bool gutters_fit(const json::Value& page) {
  const double count = number_at(page, "columns", "count");
  return count <= 1 || number_at(page, "columns", "gutter") * (count - 1) <= live_width(page);
}
// To be called only after gutters_fit has answered false. The count is then above 1, so the
// division is defined, and the columns object is there to be changed. For three columns and a live
// width of 80 the gutter becomes 80 / 2 = 40, the widest that still fits.
std::string fit_gutters(json::Value& page) {
  const double gutter = live_width(page) / (number_at(page, "columns", "count") - 1);
  page.find("columns")->set("gutter", gutter);
  return fmt::format("columns.gutter read as {}", gutter);
}
// A rule's functions receive only the record, so the lambdas fill in which margins and which side
// are meant. The gutter rule stands after the one for inside and outside because it measures the
// live width, which that rule may have changed.
constexpr FieldRule kPageRules[] = {
    {"margins.top + margins.bottom <= height", [](const json::Value& p) { return margins_fit(p, "top", "bottom", "height"); },
     [](json::Value& p) { return fit_margins(p, "top", "bottom", "height"); }},
    {"margins.inside + margins.outside <= width",
     [](const json::Value& p) { return margins_fit(p, "inside", "outside", "width"); },
     [](json::Value& p) { return fit_margins(p, "inside", "outside", "width"); }},
    {"columns.gutter * (columns.count - 1) <= width - margins.inside - margins.outside", gutters_fit, fit_gutters},
};
// Empty lists and default settings are left out of a page's JSON, so the sample fills in whatever
// the table mentions: one overridden id, one guide with a layer, a parent, column positions and a
// transition. Without them, paths such as guides[].layer would lead nowhere.
const RecordRanges kPageRanges{"Page", kPageFields, [] {
                                 Page p;
                                 p.width = p.height = 100;
                                 p.columns.positions = std::vector<double>{0, 100};
                                 p.parent = 1;
                                 p.overridden.push_back(ItemId{1});
                                 p.guides.push_back(Guide{});
                                 p.guides.back().layer = LayerId{1};
                                 p.transition = PageTransition{};
                                 // Any value other than the default would do; viewRotation is left
                                 // out of the JSON while it is at its default.
                                 p.view_rotation = 1;
                                 return j::to_value(p);
                               },
                               kPageRules};

// An object with named sides, unlike the insets, which are a bare array. The side pair is inside
// and outside, not left and right, and the page rules use these exact keys.
const j::Record<Margins>& describe_json(j::Of<Margins>) {
  static const auto r = j::Record<Margins>("Margins")
                            .field("top", &Margins::top)
                            .field("bottom", &Margins::bottom)
                            .field("inside", &Margins::inside)
                            .field("outside", &Margins::outside);
  return r;
}

const j::Record<Columns>& describe_json(j::Of<Columns>) {
  static const auto r = j::Record<Columns>("Columns")
                            .field("count", &Columns::count)
                            .field("gutter", &Columns::gutter)
                            .field("positions", &Columns::positions, j::defaulted);
  return r;
}

// The guide's layer is optional and goes by id; the page ranges reach it as guides[].layer and the
// position as guides[].position.
const j::Record<Guide>& describe_json(j::Of<Guide>) {
  using G = Guide;
  static const auto r = j::Record<G>("Guide")
                            .field("orientation", &G::orientation)
                            .field("position", &G::position)
                            .field("spread", &G::spread, j::defaulted)
                            .field("locked", &G::locked, j::defaulted)
                            .field("layer", &G::layer, j::defaulted)
                            .field("liquid", &G::liquid, j::defaulted, j::omit_if_false);
  return r;
}

const j::Record<PageTransition>& describe_json(j::Of<PageTransition>) {
  using T = PageTransition;
  static const auto r = j::Record<T>("PageTransition")
                            .field("kind", &T::kind)
                            .field("duration", &T::duration, j::defaulted)
                            .field("horizontal", &T::horizontal, j::defaulted);
  return r;
}

// The start goes through j::Usize and is required, while the remaining settings may be missing. An
// empty prefix or marker is not written.
const j::Record<Section>& describe_json(j::Of<Section>) {
  using S = Section;
  static const auto r = j::Record<S>("Section")
                            .field("start", &S::start, j::as<j::Usize>)
                            .field("startNumber", &S::start_number, j::defaulted)
                            .field("style", &S::style, j::defaulted)
                            .field("prefix", &S::prefix, j::defaulted, j::omit_if_empty)
                            .field("marker", &S::marker, j::defaulted, j::omit_if_empty)
                            .field("includePrefix", &S::include_prefix, j::defaulted);
  return r;
}

// A section starts at a page of the document and numbers its pages from a
// number every folio after it can still show.
constexpr FieldRange kSectionFields[] = {
    {"start", 0, 1e6},
    {"startNumber", 1, 999999},
};
// The start number is set by hand so that the row for startNumber has a number in the sample; the
// start is a required field and is there already.
const RecordRanges kSectionRanges{"Section", kSectionFields, [] {
                                    Section s;
                                    s.start_number = 1;
                                    return j::to_value(s);
                                  }};

// SpreadRef is one struct with a kind and an index, not a variant, so the kind is read from its
// member and both kinds store their number in the same index. What the number counts depends on
// the kind, so the two have to be read and compared together.
const json::Adjacent<SpreadRef>& describe_json(json::Of<SpreadRef>) {
  static const auto a = json::Adjacent<SpreadRef>::by_kind("SpreadRef", "kind", "index", &SpreadRef::kind)
                            .content(SpreadRef::Kind::kDoc, &SpreadRef::index)
                            .content(SpreadRef::Kind::kParent, &SpreadRef::index);
  return a;
}

}  // namespace qw::doc
