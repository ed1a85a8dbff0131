/*
 * Builds what commands answer with or work from: JSON rows for links, index references, contents
 * entries, PDF layers and recovery entries, page items made from outlines, and the tagged XML text
 * of stories. The functions take plain inputs and return new vectors in input order;
 * outline_items, which hands out ids from the document, and add_answer_warnings are the two that
 * change an argument. Link and index rows keep their place when a page cannot be found and carry a
 * JSON null there, so callers can still match rows to their inputs.
 */
#include "qw/engine/result_rows.hpp"

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/engine/xml_tree.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/engine/queries_records.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

// The scale is applied before the graphic's transform: with sx 0.5 and sy 2 the point (10, 20)
// becomes (5, 40) and is then mapped by `graphic`. An empty contour still yields a closed subpath
// without anchors, so output and input indexes agree.
std::vector<doc::SubPath> contours_to_subpaths(const std::vector<std::vector<Point>>& contours, double sx, double sy,
                                               const Transform& graphic) {
  std::vector<doc::SubPath> out;
  for (const auto& contour : contours) {
    doc::SubPath sp;
    sp.closed = true;
    for (Point p : contour) sp.anchors.push_back(doc::AnchorRepr::corner(graphic.apply(Point{p.x * sx, p.y * sy})));
    out.push_back(std::move(sp));
  }
  return out;
}

std::vector<doc::ItemRef> place_into_frame(const std::vector<doc::ItemRef>& items, const Transform& frame,
                                           Point offset) {
  std::vector<doc::ItemRef> out;
  Transform shift = Transform::translate(offset.x, offset.y);
  for (const auto& item : items) {
    doc::Item copy = *item;
    // The product works from the right: the item's own transform first, then the offset, then the
    // frame. The offset is therefore measured in the frame's own space and turns or scales with
    // it.
    copy.xf = frame * shift * item->xf;
    out.push_back(doc::ItemRef(std::move(copy)));
  }
  return out;
}

std::vector<doc::ItemRef> outline_items(doc::Document& doc, LayerId layer, const std::vector<TextOutline>& outlines,
                                        const Transform& xf) {
  std::vector<doc::ItemRef> out;
  out.reserve(outlines.size());
  for (const TextOutline& o : outlines) {
    // The counter holds the last id handed out, so it is raised before use. With next_id at 7, two
    // outlines get ids 8 and 9 and leave it at 9.
    doc.next_id += 1;
    doc::PathData path;
    path.subpaths = geom::convert_bez_path_to_path_data(o.path);
    doc::Item item = doc::new_item(ItemId{doc.next_id}, layer, doc::Shape::kPath, std::move(path));
    item.xf = xf;
    item.fill->swatch = o.fill_swatch;
    item.fill->tint = o.fill_tint;
    // Without a stroke swatch the outline's weight, tint and alignment are not carried over; the
    // default stroke stands alone.
    if (o.stroke_swatch == "[None]") {
      item.stroke = doc::default_stroke();
    } else {
      item.stroke = doc::default_black_stroke();
      item.stroke->swatch = o.stroke_swatch;
      item.stroke->weight = o.stroke_weight;
      item.stroke->tint = o.stroke_tint;
      // The weight is the outline's own in both cases; only the side of the path it is drawn on
      // differs.
      item.stroke->align = o.stroke_behind_fill ? doc::StrokeAlign::kOutside : doc::StrokeAlign::kCenter;
    }
    out.push_back(doc::ItemRef(std::move(item)));
  }
  return out;
}

std::string missing_alt_text_warning(std::string_view name) {
  return fmt::format("{}: no alt text (Object Export Options); exported as decorative (alt=\"\")", name);
}

std::string document_fonts_warning(std::string_view warning) { return fmt::format("Document Fonts: {}", warning); }

void add_answer_warnings(json::Value& answer, std::vector<std::string> warnings) {
  // An answer that is an array, string, number or boolean has no place for a key, so it is left as
  // it is and the warnings are dropped. With no warnings a null answer stays null.
  if (warnings.empty() || !(answer.is_object() || answer.is_null())) return;
  if (answer.is_null()) answer = json::Value::empty_object();
  json::Value* listed = answer.find("warnings");
  // An existing array is added to, keeping its earlier warnings in front. A `warnings` value of
  // another type is replaced by a new array.
  if (!listed || !listed->is_array()) listed = &answer.set("warnings", json::Value::empty_array());
  for (std::string& w : warnings) listed->push(std::move(w));
}

namespace {

// Pixels per inch of a placed raster image across its rendered width;
// nothing for vector assets, unknown pixel sizes or a frame that is not a
// graphic frame.
std::optional<double> effective_ppi(const doc::Document& doc, const doc::ItemLocation& loc, const doc::Item& item,
                                    const doc::Asset& asset) {
  const doc::Graphic* g = item.content.graphic();
  if (!g || asset.mime == "image/svg+xml" || asset.mime == "application/pdf" || !asset.pixels) return std::nullopt;
  Transform n = doc::item_parent_transform(doc, loc) * item.xf * g->xf;
  double lo = INFINITY, hi = -INFINITY;
  // Under rotation or skew the outermost x can come from a different corner, so the four are
  // mapped and the spread between least and greatest x is the width.
  for (Point c : {Point{0, 0}, Point{g->size.width, 0}, Point{0, g->size.height}, Point{g->size.width, g->size.height}}) {
    double x = n.apply(c).x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  double w = hi - lo;
  // Written as a negation so that NaN is turned away together with zero.
  if (!(w > 0)) return std::nullopt;
  // Widths are in points, 72 to the inch: 1200 pixels across 288 pt give 1200 * 72 / 288 = 300.
  double ppi = std::round(static_cast<double>(asset.pixels->first) * 72.0 / w);
  if (!std::isfinite(ppi)) return std::nullopt;
  return ppi;
}

json::Value page_text_or_null(const doc::Document& doc, std::optional<std::size_t> page) {
  return page ? json::Value(doc::format_page_number(doc, *page)) : json::Value(nullptr);
}

}  // namespace

json::Value cell_range_to_value(const doc::CellRange& range) {
  return json::Value::object({{"r0", range.r0}, {"c0", range.c0}, {"r1", range.r1}, {"c1", range.c1}});
}

std::vector<json::Value> link_use_rows(const doc::Document& doc, const doc::Asset& asset,
                                       const std::vector<std::uint64_t>& ids) {
  std::vector<json::Value> out;
  out.reserve(ids.size());
  for (std::uint64_t id : ids) {
    // Left unset unless the item is found and a resolution can be worked out; the id gets its row
    // either way.
    json::Value ppi;
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, ItemId{id});
    if (loc)
      if (const doc::Item* item = doc::item_at(doc, *loc))
        if (auto r = effective_ppi(doc, *loc, *item, asset)) ppi = *r;
    out.push_back(json::Value::object(
        {{"id", id}, {"page", page_text_or_null(doc, item_page_index(doc, ItemId{id}))}, {"ppi", std::move(ppi)}}));
  }
  return out;
}

std::vector<json::Value> index_reference_rows(const doc::Document& doc, const std::vector<IndexReferenceInfo>& refs) {
  std::vector<json::Value> out;
  out.reserve(refs.size());
  for (const IndexReferenceInfo& r : refs) {
    std::optional<std::size_t> first;
    // A reference may cover several pages, but the row shows the first one. Without pages the
    // row's page is null.
    if (r.pages) first = r.pages->first;
    out.push_back(json::Value::object({{"story", r.story.value},
                                       {"pos", r.pos},
                                       {"topics", json::to_value(r.ref.topics)},
                                       {"range", json::to_value(r.ref.range)},
                                       {"page", page_text_or_null(doc, first)}}));
  }
  return out;
}

std::vector<json::Value> toc_entry_rows(const std::vector<TocEntryRow>& entries) {
  std::vector<json::Value> out;
  for (const auto& e : entries)
    out.push_back(json::Value::object({{"level", e.level}, {"text", e.text}, {"page", e.page}}));
  return out;
}

// The name alone decides. An existing style of the same name keeps its own settings, and the
// generated one is left out even if it differs.
std::vector<doc::ParagraphStyle> missing_toc_level_styles(const std::vector<doc::ParagraphStyle>& generated,
                                                          const std::vector<doc::ParagraphStyle>& existing) {
  std::vector<doc::ParagraphStyle> out;
  for (const auto& s : generated)
    if (std::none_of(existing.begin(), existing.end(), [&](const doc::ParagraphStyle& e) { return e.name == s.name; }))
      out.push_back(s);
  return out;
}

std::vector<json::Value> pdf_layer_rows(const std::vector<PdfLayer>& layers, const std::vector<std::string>& hidden) {
  std::vector<json::Value> out;
  for (const auto& l : layers) {
    // A non-empty `hidden` list replaces the layers' defaults altogether. If it holds just
    // "Notes", a layer "Draft" that is off by default comes out with visible true and default
    // false.
    bool visible = hidden.empty() ? l.visible_by_default
                                  : std::find(hidden.begin(), hidden.end(), l.name) == hidden.end();
    out.push_back(json::Value::object({{"visible", visible}, {"name", l.name}, {"default", l.visible_by_default}}));
  }
  return out;
}

std::vector<json::Value> recovery_entry_rows(std::vector<std::pair<std::uint64_t, json::Value>> entries) {
  std::vector<json::Value> out;
  for (auto& [uid, entry] : entries) {
    // A null entry becomes an object so that it can carry its uid. Entries of other types pass
    // through without one.
    if (entry.is_null()) entry = json::Value::empty_object();
    if (entry.is_object()) entry.set("uid", uid);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<std::pair<std::optional<std::string>, std::string>> styled_xml_paragraphs(
    const std::vector<std::pair<std::string, std::string>>& elements,
    const std::vector<std::pair<std::string, std::string>>& tag_to_style) {
  std::vector<std::pair<std::optional<std::string>, std::string>> out;
  for (const auto& [name, text] : elements) {
    // The first pair for a name wins. An element without a mapping keeps its paragraph, with no
    // style.
    auto it = std::find_if(tag_to_style.begin(), tag_to_style.end(), [&](const auto& e) { return e.first == name; });
    std::optional<std::string> style;
    if (it != tag_to_style.end()) style = it->second;
    out.emplace_back(std::move(style), std::string(trim_white_space(text)));
  }
  return out;
}

std::string escape_xml_text(std::string_view text) { return xml_escaped(text); }

// Runs lie end to end from offset 0, so `pos` is kept up to date for skipped runs too; `start` and
// `end` are offsets into the same text.
std::string paragraph_xml_content(const doc::Story& story, std::size_t start, std::size_t end) {
  std::string out;
  std::optional<std::string> open;
  std::size_t pos = 0;
  for (const doc::CharRun& run : story.chars) {
    std::size_t run_end = pos + static_cast<std::size_t>(run.len);
    // The run is cut to the asked range and to the text: a run over 5 to 12, asked for 8 to 20 in
    // a text of 15, gives 8 to 12.
    std::size_t lo = std::max(pos, start), hi = std::min({run_end, end, story.text.size()});
    pos = run_end;
    // Skipped before the tags are compared, so a run outside the range or of no length neither
    // opens nor closes an element.
    if (lo >= hi) continue;
    std::optional<std::string> tag;
    if (run.format->over.xml_tag && !run.format->over.xml_tag->empty()) tag = *run.format->over.xml_tag;
    // Neighbouring runs with the same tag share one element even if their other formatting
    // differs. The open element is closed before the next one starts, so elements do not nest.
    if (tag != open) {
      if (open) out += fmt::format("</{}>", *open);
      if (tag) out += fmt::format("<{}>", *tag);
      open = std::move(tag);
    }
    // Escaping comes last, so that it covers whatever append_plain_text has written and leaves the
    // tags added above alone.
    std::string plain;
    append_plain_text(std::string_view(story.text).substr(lo, hi - lo), plain);
    out += escape_xml_text(plain);
  }
  if (open) out += fmt::format("</{}>", *open);
  return out;
}

std::vector<XmlParagraphElement> xml_paragraph_elements(
    const doc::Story& story, const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
    const std::vector<std::pair<std::string, std::string>>& style_map) {
  std::vector<XmlParagraphElement> out;
  out.reserve(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    XmlParagraphElement e;
    // Ranges and paragraphs are paired by index. A range beyond the last paragraph, or a style
    // missing from the map, keeps the element's initial tag but still gets its content.
    if (i < story.paras.size()) {
      const std::string& style = story.paras[i].style;
      auto it = std::find_if(style_map.begin(), style_map.end(), [&](const auto& p) { return p.first == style; });
      if (it != style_map.end()) e.tag = it->second;
    }
    e.content = paragraph_xml_content(story, ranges[i].first, ranges[i].second);
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::optional<doc::PageTransition>> page_transition_records(const doc::Document& doc,
                                                                        const std::vector<std::uint64_t>& spreads) {
  std::vector<std::optional<doc::PageTransition>> out;
  out.reserve(spreads.size());
  for (std::uint64_t si : spreads) {
    std::optional<doc::PageTransition> t;
    // The first page speaks for its spread. An index out of range or a spread without pages adds
    // an empty record, which keeps the result in step with `spreads`.
    if (si < doc.spreads.size() && !doc.spreads[si]->pages.empty()) t = doc.spreads[si]->pages.front().transition;
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::string> content_model_names(const std::vector<std::string>& tokens) {
  // A token is dropped when it occurs as a substring here, as "|" does. "#PCDATA" is the DTD
  // keyword for character data, not an element name. Repeated names are kept.
  constexpr std::string_view kPunctuation = "()|*";
  std::vector<std::string> out;
  for (const auto& t : tokens)
    if (!t.empty() && t != "#PCDATA" && kPunctuation.find(t) == std::string_view::npos) out.push_back(t);
  return out;
}

// Matches one port number per call, in either letter case: "COM3" with digit 3 is true, "com10"
// fails on its length. `digit` must be 0 to 9 for the character sum to be a digit.
bool reserved_device_name(std::string_view name, int digit) {
  if (name.size() != 4 || name[3] != static_cast<char>('0' + digit)) return false;
  std::string head;
  for (char c : name.substr(0, 3)) head.push_back(lower_ascii(c));
  return head == "com" || head == "lpt";
}

}  // namespace qw::engine
