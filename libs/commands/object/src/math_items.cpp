// Math expressions in the document: a graphic frame whose picture is the
// formula's SVG and whose alternative text is the formula, placed in the
// text at the insertion point or on a spread, or typeset again in place.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "object_internal.hpp"
#include "qw/commands/object/math_commands.hpp"
#include "qw/commands/object/special_commands.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/math/math_svg.hpp"

namespace qw::commands {

using namespace object_detail;

namespace {

// Typesets a formula as SVG and either hands the drawing back (math.svg) or stores it in the
// document (math.insert). The insert handler picks one of three paths: an `id` typesets an
// existing frame again, a text caret outside a table cell takes the formula inline, and otherwise
// a new frame goes on a spread. The three paths share make_math_item, which draws ids and adds an
// asset, so it has to run on the document of an open edit. Each path commits as its last change,
// and an error returns before that.
constexpr std::string_view kInsert = "math.insert";
const std::string_view kTypeMenu[] = {"Type"};

// Both handlers read the formula here; the command's name is passed in so that the refusal names
// the command that was called.
Result<std::string, CommandError> latex_param(const DeclaredView& params, std::string_view command) {
  if (auto latex = own_string(params, "latex")) return *latex;
  return fail(engine::invalid_params_error(command, "`latex` required"));
}

CommandResult cmd_math_svg(Engine&, const engine::DeclaredView& view) {
  // Nothing is placed, so the size isn't brought into the 2..400 range of math.insert: 1 or 1000
  // is typeset as given.
  auto latex = latex_param(view, "math.svg");
  if (!latex) return fail(latex.error());
  const double size = engine::number_member(view, "size").value_or(12);
  // A size of 0 or less would declare an empty or negative drawing.
  if (!(size > 0)) return fail(engine::invalid_params_error("math.svg", "`size` must be more than 0"));
  math::MathSvg svg = math::render_math_svg(*latex, size);
  // So large a size that the drawing's extent overflows would declare an
  // infinite viewBox.
  if (!std::isfinite(svg.width) || !std::isfinite(svg.height))
    return fail(engine::invalid_params_error("math.svg", "`size` is too large"));
  return json::Value::object({{"height", svg.height}, {"svg", std::move(svg.svg)}, {"width", svg.width}});
}

// What the insert handler has settled before an edit is opened; `size` is already clamped there.
// The layer matters only to a new item, since an edit in place takes no layer from the item it
// makes.
struct MathRequest {
  std::string latex;
  double size = 12;
  LayerId layer;
};

// Makes a whole new math item, then moves only its path, picture and alternative text into the
// object that has the id. The object so keeps its id, name, layer and transform, and whatever
// refers to it by id still finds it. The selection is left as it was.
CommandResult apply_math_insert_2(Engine& engine, ItemId id, const MathRequest& r) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  auto found = doc::item_by_id(d, id);
  if (!found) return fail(engine::invalid_params_error(kInsert, "no such object"));
  // Only a graphic frame can take the formula's picture: a text frame would
  // leave its story naming a frame without text, a group would lose its
  // members.
  if (!(*found)->content.graphic() || (*found)->shape == doc::Shape::kGroup)
    return fail(engine::invalid_params_error(kInsert, "not a math expression"));
  // The box of the path itself, before the item's transform. The new frame starts at its top left
  // corner, so with the transform kept the formula grows or shrinks to the right and down: an old
  // path from (50, 80) gives a new one from (50, 80), whatever its width.
  const Box old = doc::path_box((*found)->path);
  auto made = make_math_item(kInsert, d, r.latex, r.size, r.layer, old.x0, old.y0);
  if (!made) return fail(made.error());
  doc::Item fresh = std::move(*made);
  // Looked up again for writing only after the new item is made, as make_math_item changes the
  // document in between.
  doc::Item* item = doc::item_by_id_mut(d, id);
  item->path = std::move(fresh.path);
  item->content = std::move(fresh.content);
  item->extras.mut().alt_text = std::move(fresh.extras->alt_text);
  commit(engine, *edit);
  return json::Value::object({{"id", id.value}});
}

// With a caret the formula replaces the selected text and `spread`, `x` and `y` go unused; without
// one they place a frame. The result tells the two apart: `inline` and `pos` for the first, `id`
// for the second.
CommandResult apply_math_insert(Engine& engine, const MathRequest& r, std::optional<engine::TextCaret> caret,
                                doc::SpreadRef spread, std::optional<double> x, std::optional<double> y) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  doc::Document& d = edit->doc;
  if (caret) {
    // Made before any text is deleted, so a formula that is refused returns with the selected text
    // still in the story.
    auto made = make_math_item(kInsert, d, r.latex, r.size, r.layer, 0, 0);
    if (!made) return fail(made.error());
    doc::Item item = std::move(*made);
    // The anchor may lie after the focus, and both may lie past the end of the text. With anchor
    // 12, focus 7 and a text of length 10, the range 7..10 is deleted and the formula goes in at
    // 7. A caret without a selection gives an empty range.
    std::size_t lo = std::min(caret->anchor, caret->focus);
    if (doc::Story* story = doc::story_by_id_mut(d, caret->story)) {
      const std::size_t length = story->text.size();
      lo = std::min(lo, length);
      doc::delete_story_range(*story, lo, std::min(std::max(caret->anchor, caret->focus), length));
    }
    auto end = insert_items_as_anchored(d, caret->story, lo, {std::move(item)}, doc::InlinePosition{});
    if (!end) return fail(engine::command_error_from_doc_error(end.error()));
    // Both ends move to the position the insertion returned, so no range stays selected and typing
    // goes on from there.
    caret->anchor = caret->focus = *end;
    edit->selection.text = caret;
    commit(engine, *edit);
    return json::Value::object({{"inline", true}, {"pos", static_cast<std::uint64_t>(*end)}});
  }
  // The place used when the spread isn't found or has no pages; otherwise it is the top left of
  // the first page's margins. `x` and `y` fall back separately, so giving only `x` keeps the
  // default `y`.
  Point at{36, 36};
  if (const doc::Spread* s = doc::spread_by_ref(d, spread); s && !s->pages.empty()) {
    const Box margins = engine::page_margin_box(s->pages.front());
    at = {margins.x0, margins.y0};
  }
  auto made = make_math_item(kInsert, d, r.latex, r.size, r.layer, x.value_or(at.x), y.value_or(at.y));
  if (!made) return fail(made.error());
  doc::Item item = std::move(*made);
  // Read before the item is moved into the spread, since the selection and the result still need
  // it.
  const ItemId id = item.id;
  if (auto added = doc::add_item_to_spread(d, spread, std::move(item)); !added)
    return fail(engine::command_error_from_doc_error(added.error()));
  edit->selection.items = {id.value};
  commit(engine, *edit);
  return json::Value::object({{"id", id.value}});
}

CommandResult cmd_math_insert(Engine& engine, const engine::DeclaredView& view) {
  auto latex = latex_param(view, kInsert);
  if (!latex) return fail(latex.error());
  MathRequest r;
  r.latex = std::move(*latex);
  r.size = std::clamp(engine::number_member(view, "size").value_or(12), 2.0, 400.0);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  r.layer = LayerId(slot->active_layer);
  // Tested before the caret and the spread are read: an edit by `id` ignores both, along with `x`
  // and `y`.
  if (auto id = engine::uint_member(view, "id")) return apply_math_insert_2(engine, ItemId(*id), r);
  std::optional<engine::TextCaret> caret = slot->selection.text;
  // A caret in a table cell isn't used for inline insertion; the formula then becomes a frame on
  // the spread.
  if (caret && caret->cell) caret.reset();
  auto spread = engine::read_spread_param(view, kInsert);
  if (!spread) return fail(spread.error());
  return apply_math_insert(engine, r, caret, *spread, view.number("x"), view.number("y"));
}

}  // namespace

// Measures the drawing before it draws an id or adds an asset, so a refusal leaves `doc`
// unchanged. The size test is written as a negated `<=` so that a NaN extent is refused as well as
// one that is too large.
Result<doc::Item, CommandError> make_math_item(std::string_view command, doc::Document& doc, std::string_view latex,
                                               double size, LayerId layer, double x, double y) {
  math::MathSvg svg = math::render_math_svg(latex, size);
  // A frame past the largest page would reach far past any spread (a
  // formula of 5,000 letters was 1,200,000 pt wide).
  if (!(svg.width <= engine::kMaxPageSide && svg.height <= engine::kMaxPageSide))
    return fail(engine::invalid_params_error_owned(
        command, fmt::format("the expression would be {} × {} pt, larger than the largest page ({} pt a side)",
                             std::round(svg.width), std::round(svg.height), engine::kMaxPageSide)));
  doc::Asset asset;
  asset.id = ++doc.next_id;
  asset.name = "math.svg";
  asset.mime = "image/svg+xml";
  asset.data = doc::AssetBytes(std::vector<std::uint8_t>(svg.svg.begin(), svg.svg.end()));
  // The id that interning returns is the one to use, not the one drawn above: an asset already in
  // the list may stand in for this one.
  const doc::AssetId asset_id = doc::intern_asset(doc.assets, std::move(asset));
  const ItemId id(++doc.next_id);
  doc::Item item = doc::new_item(id, layer, doc::Shape::kRectangle,
                                 geom::make_rect_path({x, y}, {x + svg.width, y + svg.height}));
  doc::Graphic graphic;
  graphic.asset = asset_id;
  graphic.size = {svg.width, svg.height};
  // Path and picture share one coordinate system, so the picture is shifted by the same (x, y) as
  // the frame. A drawing of 30 x 14 at (36, 36) has a path from (36, 36) to (66, 50) and a picture
  // shifted by 36 both ways, which fills it exactly.
  graphic.xf = Transform{1, 0, 0, 1, x, y};
  graphic.auto_fit = doc::Fitting::kNone;
  graphic.fit_align = 4;
  item.content.value = std::move(graphic);
  item.name = "Math";
  item.extras.mut().alt_text = std::string(latex);
  return item;
}

namespace {

// The expression is refused in the handler's words when missing; a size
// is brought into 2..400 pt, a place lies within the largest page.
constexpr engine::ParamDecl kLatexMember{.name = "latex", .type = T::kString, .required = true,
                                         .missing_words = "`latex` required"};
// The range and the fallback of `size` repeat the clamp and the default in cmd_math_insert; change
// them together.
constexpr engine::ParamDecl kMathInsertMembers[] = {
    kLatexMember,
    {.name = "size", .type = T::kNumber, .minimum = 2, .maximum = 400, .unit = "pt", .fallback = "12",
     .clamp = engine::Clamp::kBoth, .type_size = true},
    {.name = "x", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    {.name = "y", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt"},
    engine::kSpreadParam,
    // The math item to edit.
    {.name = "id", .type = T::kInteger, .minimum = 0, .fault_words = "`id` must be a non-negative integer"},
};
const engine::ParamList kMathInsert{kMathInsertMembers};
// A size of 0 or less, or one whose drawing overflows, is refused in the
// handler's words.
constexpr engine::ParamDecl kMathSvgMembers[] = {
    kLatexMember,
    {.name = "size", .type = T::kNumber, .minimum = 0, .unit = "pt", .fallback = "12",
     .own_words = "`size` must be more than 0", .type_size = true},
};
const engine::ParamList kMathSvg{kMathSvgMembers};

}  // namespace

// The rows point at the parameter lists above, so those have to be objects that live as long as
// the program.
std::vector<engine::CommandDescriptor> math_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "math.insert", "Insert Math Expression\u2026", kTypeMenu,
       "{latex, size?: points (12), x?, y?, spread?} \u2014 at the text insertion point (inline), else as a frame; "
       "or {id, latex} to edit one",
       require_document, cmd_math_insert, true, true, {}, &kMathInsert},
      {std::nullopt, "math.svg", "Math Expression SVG", {},
       "{latex, size?} \u2192 {svg, width, height} \u2014 typeset without placing", require_document, cmd_math_svg,
       false, false, {}, &kMathSvg},
  };
}

}  // namespace qw::commands
