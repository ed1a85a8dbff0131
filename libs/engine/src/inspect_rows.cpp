/*
 * Turns an engine's open documents, and one document's spreads, pages, parents, stories and font
 * usage, into JSON rows for inspection. Each builder reads its input and returns a fresh vector,
 * one row per element, in the container's order. Spread rows nest the others: items are described
 * recursively through their groups, and pages are numbered from a running count handed down by the
 * spread loop. Measurements pass through `finite_or_null`, since JSON has no number for NaN or
 * infinity.
 */
#include "qw/engine/inspect_rows.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/text_utils.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::engine {
namespace {

// Null for a spread that carries no parent data; prefix "A" and name "Cover" give "A-Cover". Both
// page rows and parent rows use it, so a page's label matches the label of its parent's row.
json::Value parent_label(const doc::Spread& parent) {
  if (!parent.parent) return json::Value();
  return json::Value(fmt::format("{}-{}", parent.parent->prefix, parent.parent->name));
}

// Indexed by the numeric value of `item.shape`, so the order here must follow that enum's;
// reordering either one alone would mislabel shapes.
constexpr std::string_view kShapeKinds[] = {"<rectangle>", "<ellipse>", "<polygon>", "<line>", "<path>", "<path>"};

// Groups deeper than a document may hold are described without their
// children rather than walked without end.
json::Value describe_item(const doc::Item& item, int depth) {
  Box b = doc::item_bounds(item);
  json::Value v = json::Value::object({
      {"id", item.id.value},
      {"name", *item.name},
      {"layer", item.layer.value},
      {"bounds", json::Value::array({json::finite_or_null(b.x0), json::finite_or_null(b.y0), json::finite_or_null(b.x1),
                                     json::finite_or_null(b.y1)})},
      {"fill", item.fill->swatch},
      {"stroke", json::Value::object({{"swatch", item.stroke->swatch}, {"weight", json::finite_or_null(item.stroke->weight)}})},
      {"locked", item.locked},
      {"hidden", item.hidden},
  });
  // Content decides the kind first; the item's shape is looked at only when it holds no text,
  // graphic or group, so an elliptical text frame is still "<text frame>".
  if (const doc::TextFrame* tf = item.content.text()) {
    const doc::TextFrameOptions& o = tf->options;
    v.set("kind", "<text frame>");
    v.set("story", tf->story.value);
    v.set("columns", o.columns);
    v.set("columnRule", o.column_rule);
    // The rule's details are present only while the rule is on, so readers of the row must not
    // count on these keys.
    if (o.column_rule) {
      v.set("columnRuleWeight", json::finite_or_null(o.column_rule_weight));
      v.set("columnRuleColor", o.column_rule_color);
      v.set("columnRuleTint", o.column_rule_tint);
      v.set("columnRuleOffset", json::finite_or_null(o.column_rule_offset));
      v.set("columnRuleTopInset", json::finite_or_null(o.column_rule_top_inset));
      v.set("columnRuleBottomInset", json::finite_or_null(o.column_rule_bottom_inset));
    }
  } else if (const doc::Graphic* g = item.content.graphic()) {
    v.set("kind", "<image>");
    v.set("asset", g->asset);
  } else if (const auto* group = item.content.group()) {
    v.set("kind", "<group>");
    json::Array children;
    // The outermost item has depth 0, so children are described down to depth `kMaxItemDepth`; a
    // group at that depth still gets a "children" key, holding an empty array.
    if (depth < doc::kMaxItemDepth)
      for (const doc::ItemRef& child : group->items) children.push_back(describe_item(*child, depth + 1));
    v.set("children", json::Value(std::move(children)));
  } else {
    auto shape = static_cast<std::size_t>(item.shape);
    // The bound check keeps a value past the table from reading outside it; a negative one becomes
    // a huge `size_t` in the cast and also ends up as "<path>".
    v.set("kind", shape < std::size(kShapeKinds) ? kShapeKinds[shape] : "<path>");
  }
  return v;
}

}  // namespace

json::Value table_cell_ref_to_value(const CellRef& cell) {
  return json::Value::object({{"table", cell.table}, {"row", cell.row}, {"col", cell.column}});
}

json::Value describe_item_for_inspection(const doc::Item& item) { return describe_item(item, 0); }

std::vector<json::Value> spread_rows(const doc::Document& doc) {
  std::vector<json::Value> out;
  out.reserve(doc.spreads.size());
  // Document-wide index of the current spread's first page. Spreads of 1, 2 and 2 pages start at
  // 0, 1 and 3, so the addition must come after the spread's own rows are built.
  std::size_t first_page = 0;
  for (std::size_t i = 0; i < doc.spreads.size(); ++i) {
    const doc::Spread& spread = *doc.spreads[i];
    json::Array items;
    for (const doc::ItemRef& item : spread.items) items.push_back(describe_item_for_inspection(*item));
    out.push_back(json::Value::object({{"index", i},
                                       {"items", json::Value(std::move(items))},
                                       {"pages", json::Value(page_rows(doc, spread, first_page))}}));
    first_page += spread.pages.size();
  }
  return out;
}

// `first_index` must be the number of pages in all the spreads before this one: it feeds both
// "index" and the page number text, and a wrong start would misname each page of the spread.
std::vector<json::Value> page_rows(const doc::Document& doc, const doc::Spread& spread, std::size_t first_index) {
  std::vector<json::Value> out;
  out.reserve(spread.pages.size());
  for (std::size_t i = 0; i < spread.pages.size(); ++i) {
    const doc::Page& page = spread.pages[i];
    std::size_t index = first_index + i;
    // Stays null both when the page has no parent and when its parent id matches no spread in
    // `doc.parents`.
    json::Value parent;
    if (page.parent) {
      auto it = std::find_if(doc.parents.begin(), doc.parents.end(),
                             [&](const doc::SpreadHandle& p) { return p->id == *page.parent; });
      if (it != doc.parents.end()) parent = parent_label(**it);
    }
    const doc::Margins& m = page.margins;
    // Bounds run left, top, right, bottom, with the top fixed at 0: a page at x 600, 600 wide and
    // 800 high, gives [600, 0, 1200, 800].
    out.push_back(json::Value::object({
        {"bounds", json::Value::array({json::finite_or_null(page.x), 0.0, json::finite_or_null(page.x + page.width),
                                       json::finite_or_null(page.height)})},
        {"columns", page.columns.count},
        {"index", index},
        {"margins", json::Value::object({{"bottom", json::finite_or_null(m.bottom)},
                                         {"inside", json::finite_or_null(m.inside)},
                                         {"outside", json::finite_or_null(m.outside)},
                                         {"top", json::finite_or_null(m.top)}})},
        {"name", doc::format_page_number(doc, index)},
        {"parent", std::move(parent)},
        {"side", json::to_value(page.side)},
    }));
  }
  return out;
}

// Here "items" is a count, unlike in `spread_rows`, where the same key holds the described items.
std::vector<json::Value> parent_spread_rows(const doc::Document& doc) {
  std::vector<json::Value> out;
  out.reserve(doc.parents.size());
  for (const doc::SpreadHandle& p : doc.parents)
    out.push_back(json::Value::object({{"id", p->id}, {"items", p->items.size()}, {"label", parent_label(*p)}}));
  return out;
}

// `cache` may be null: each story is then composed afresh on every call, which gets costly for
// long documents.
std::vector<json::Value> story_rows(const doc::Document& doc, compose::CompositionCache* cache) {
  std::vector<json::Value> out;
  out.reserve(doc.stories.size());
  for (const auto& [id, ref] : doc.stories) {
    const doc::Story& story = *ref;
    // Both branches yield a shared reference, which keeps the composed story alive while its lines
    // are counted and its overset state is read below.
    compose::ComposedStoryRef composed = cache ? compose::compose_story_cached(*cache, doc, id)
                                               : std::make_shared<const compose::ComposedStory>(compose::compose_story(doc, id, {}));
    // Summed over all the composed frames, so a story with 40 lines in one frame and 12 in the
    // next reports 52.
    std::size_t lines = 0;
    for (const compose::ComposedFrame& f : composed->frames) lines += f.lines.size();
    json::Array frames;
    for (std::uint64_t f : story.frames) frames.emplace_back(f);
    out.push_back(json::Value::object({
        {"frames", json::Value(std::move(frames))},
        {"id", id.value},
        {"length", story.text.size()},
        {"lines", lines},
        {"overset", composed->overset.has_value()},
        {"paragraphs", story.paras.size()},
        {"preview", first_chars(story.text, 80)},
    }));
  }
  return out;
}

std::vector<json::Value> document_rows(const Engine& engine) {
  std::vector<json::Value> out;
  out.reserve(engine.slots.size());
  for (std::size_t i = 0; i < engine.slots.size(); ++i) {
    const DocumentSlot& slot = engine.slots[i];
    // At most one row is active, since a single `engine.active` is compared with each index.
    out.push_back(json::Value::object({{"active", engine.active == i},
                                       {"dirty", slot.modified()},
                                       {"index", i},
                                       {"title", get_document_display_name(slot)}}));
  }
  return out;
}

// Letters and decimal digits (Unicode alphanumerics), each lower-cased by
// its one-character mapping.
std::string normalized_style_name(std::string_view style) {
  // "Semi-Bold Italic" and "semibold italic" both become "semibolditalic"; a name without letters
  // or digits becomes empty. Decoding to code points first lets letters of several bytes be tested
  // and lowered whole.
  std::string out;
  for (char32_t c : utf8::to_u32(style))
    if (u_isalnum(static_cast<UChar32>(c))) utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  return out;
}

namespace {

// The switch has no default, so a compiler can warn about a kind left out; the final return covers
// values outside the enumerators.
std::string_view face_source_name(fonts::FontOriginKind kind) {
  switch (kind) {
    case fonts::FontOriginKind::compiled_in: return "bundled";
    case fonts::FontOriginKind::installed: return "installed";
    case fonts::FontOriginKind::document: return "document";
    case fonts::FontOriginKind::other: return "added";
  }
  return "added";
}

}  // namespace

// Rows come out sorted by family, then style, because the usage map is keyed on that pair.
std::vector<FontUsageRow> build_font_usage_records(
    const std::map<std::pair<std::string, std::string>, std::uint64_t>& usage, const fonts::FontResolver& resolver) {
  std::vector<FontUsageRow> out;
  out.reserve(usage.size());
  for (const auto& [key, characters] : usage) {
    const auto& [family, style] = key;
    // A family known only without its format note ("Name (OTF)") is looked
    // up by the name it is known by.
    std::string known_as = family;
    bool known = fonts::has_font_family(resolver, family);
    if (!known)
      if (auto stripped = fonts::strip_font_format_suffix(family); stripped && fonts::has_font_family(resolver, *stripped)) {
        known = true;
        known_as = *stripped;
      }
    // Stays false when the family itself is unknown, so such a row says "missing" and not
    // "styleMissing".
    bool style_missing = false;
    json::Value source;
    if (known) {
      // Both sides are normalized, so a document's "Semi Bold" matches a font's "SemiBold"; a
      // family that lists no styles counts as lacking the wanted one.
      std::string wanted = normalized_style_name(style);
      auto styles = fonts::list_font_family_styles(resolver, known_as);
      style_missing = std::none_of(styles.begin(), styles.end(), [&](const fonts::StyleTraits& t) {
        return normalized_style_name(t.style) == wanted;
      });
      // Resolved with the style as written, not the normalized form. Source stays null if no face
      // comes back, even for a known family.
      fonts::FontFaceRef face = fonts::resolve_font_face(resolver, known_as, style);
      if (face) source = json::Value(face_source_name(face->origin.kind));
    }
    // The second member flags a row with either problem, so callers can pick these out without
    // reading the JSON.
    out.push_back({json::Value::object({{"characters", characters},
                                        {"family", family},
                                        {"missing", !known},
                                        {"source", std::move(source)},
                                        {"style", style},
                                        {"styleMissing", style_missing}}),
                   !known || style_missing});
  }
  return out;
}

}  // namespace qw::engine
