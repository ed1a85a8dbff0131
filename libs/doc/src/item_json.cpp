#include "qw/doc/item_json.hpp"

#include <array>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace qw::doc {

namespace j = qw::json;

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

const j::Record<PathType>& describe_json(j::Of<PathType>) {
  static const auto r = j::Record<PathType>("PathType")
                            .field("start", &PathType::start, j::defaulted)
                            .field("end", &PathType::end, j::defaulted)
                            .field("flip", &PathType::flip, j::defaulted)
                            .field("align", &PathType::align, j::defaulted);
  return r;
}

const NumberArrayForm<FrameBaselineGrid, 2>& describe_json(j::Of<FrameBaselineGrid>) {
  static const NumberArrayForm<FrameBaselineGrid, 2> f(
      "a tuple of size 2",
      [](const FrameBaselineGrid& g) { return std::array<double, 2>{g.start, g.increment}; },
      [](const std::array<double, 2>& n) { return FrameBaselineGrid{n[0], n[1]}; });
  return f;
}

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

const j::Record<TextFrame>& describe_json(j::Of<TextFrame>) {
  static const auto r = j::Record<TextFrame>("TextFrame")
                            .field("story", &TextFrame::story)
                            .field("options", &TextFrame::options, j::defaulted);
  return r;
}

const NumberArrayForm<Size, 2>& describe_json(j::Of<Size>) {
  static const NumberArrayForm<Size, 2> f(
      "an array of length 2",
      [](const Size& s) { return std::array<double, 2>{s.width, s.height}; },
      [](const std::array<double, 2>& n) { return Size{n[0], n[1]}; });
  return f;
}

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

// ---- content ----

namespace {

constexpr std::array<std::string_view, 4> kContentTypes = {"unassigned", "text", "graphic", "group"};
constexpr std::string_view kTypeKey = "type";

const j::Record<Content::Group>& group_record() {
  static const auto r = j::Record<Content::Group>("Content::Group").field("items", &Content::Group::items);
  return r;
}

// How many groups are being read or written on this thread, outermost
// first; bounds the recursion through group members.
thread_local int g_group_depth = 0;

struct GroupLevel {
  GroupLevel() { ++g_group_depth; }
  ~GroupLevel() { --g_group_depth; }
  GroupLevel(const GroupLevel&) = delete;
  GroupLevel& operator=(const GroupLevel&) = delete;
  bool too_deep() const { return g_group_depth > kMaxItemDepth; }
};

std::string too_deep_message() {
  return fmt::format("groups nested deeper than {} levels", kMaxItemDepth);
}

// The variant's members, read from the collected copy.
Status read_variant(std::size_t index, j::Value& body, Content& out, const j::ReadContext& ctx) {
  switch (index) {
    case 0:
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

Status ContentForm::read(j::Value& v, Content& out, const j::ReadContext& ctx) const {
  if (auto* o = v.as_object()) {
    // The other members are moved, not copied, into the collected copy, so
    // nested groups cost no more than their size.
    j::Value* tag = o->find(kTypeKey);
    std::vector<j::Member> rest;
    rest.reserve(o->size());
    for (j::Member& m : o->members_for_move())
      if (m.key != kTypeKey) rest.push_back(std::move(m));
    if (!tag) return fail(j::missing_field(kTypeKey));
    auto i = j::read_variant_tag(*tag, kContentTypes, ctx);
    if (!i) return fail(std::move(i.error()));
    j::Value body(j::Object::from_members(std::move(rest)));
    return read_variant(*i, body, out, ctx.as_buffered());
  }
  if (auto* a = v.as_array()) {
    if (a->empty()) return fail(j::missing_field(kTypeKey));
    auto i = j::read_variant_tag((*a)[0], kContentTypes, ctx);
    if (!i) return fail(std::move(i.error()));
    j::Value body(j::Array(std::make_move_iterator(a->begin() + 1), std::make_move_iterator(a->end())));
    return read_variant(*i, body, out, ctx.as_buffered());
  }
  return fail(j::invalid_type(v, "internally tagged enum Content", ctx));
}

void ContentForm::write(j::Writer& w, const Content& c) const {
  w.begin_object();
  w.key(kTypeKey);
  w.string(kContentTypes[c.value.index()]);
  if (auto* t = c.text()) {
    describe_json(j::Of<TextFrame>{}).write_fields(w, *t);
  } else if (auto* g = c.graphic()) {
    describe_json(j::Of<Graphic>{}).write_fields(w, *g);
  } else if (auto* g = c.group()) {
    GroupLevel level;
    if (level.too_deep()) w.fail(too_deep_message());
    else group_record().write_fields(w, *g);
  }
  w.end_object();
}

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

const ContentForm& describe_json(j::Of<Content>) {
  static const ContentForm f;
  return f;
}

// ---- the item ----

const j::Record<Item>& describe_json(j::Of<Item>) {
  using R = Item;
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
          .field("corners", &R::corners, j::defaulted)
          .field("opacity", &R::opacity, j::defaulted)
          .field("blend", &R::blend, j::defaulted)
          .field("effects", &R::effects, j::defaulted)
          .field("wrap", &R::wrap, j::defaulted)
          .field("locked", &R::locked, j::defaulted)
          .field("hidden", &R::hidden, j::defaulted)
          .field("nonprinting", &R::nonprinting, j::defaulted)
          // A new item's style is "[None]"; a file without the key names none.
          .field("objectStyle", &R::object_style, j::default_to(std::string()))
          .field("content", &R::content, j::defaulted)
          .field("overrides", &R::overrides, j::defaulted)
          .field("label", &R::label, j::defaulted, j::omit_if_empty)
          .field("altText", &R::alt_text, j::defaulted, j::omit_if_empty)
          .field("liquid", &R::liquid, j::defaulted)
          .field("exportOptions", &R::export_options, j::defaulted, j::omit_if_default)
          .field("formField", &R::form_field, j::defaulted)
          .field("liveCaption", &R::live_caption, j::defaulted)
          .field("pdfHiddenLayers", &R::pdf_hidden_layers, j::defaulted, j::omit_if_empty)
          .field("media", &R::media, j::defaulted)
          .field("button", &R::button, j::defaulted)
          .field("states", &R::states, j::defaulted, j::omit_if_empty)
          .field("activeState", &R::active_state, j::as<j::Usize>, j::defaulted, j::omit_if_default)
          .field("xmlTag", &R::xml_tag, j::defaulted, j::omit_if_empty)
          .field("isolate", &R::isolate, j::defaulted, j::omit_if_false)
          .field("knockout", &R::knockout, j::defaulted, j::omit_if_false)
          .field("flex", &R::flex, j::defaulted);
  return r;
}

}  // namespace qw::doc
