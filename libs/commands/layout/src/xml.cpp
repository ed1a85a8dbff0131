// The document's XML structure: named, coloured tags, tags on frames and
// on runs of text, the paragraph-style map and the DTD.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "layout_params.hpp"
#include "qw/base/saturate.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/layout/xml_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/dtd.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/queries_records.hpp"
#include "qw/engine/queries_text.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/engine/xml_tree.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

const std::string_view kTagsMenu[] = {"Window", "Utilities", "Tags"};
const std::string_view kFileMenu[] = {"File"};

// A new tag's colour: the entry of the number of tags before it, modulo 6.
constexpr doc::Rgb8 tag_color_palette[] = {{230, 120, 40}, {60, 140, 220}, {70, 170, 90},
                                           {200, 70, 160}, {150, 110, 220}, {200, 170, 40}};

CommandError invalid(std::string_view command, std::string message) {
  return engine::invalid_params_error_owned(command, std::move(message));
}

CommandError bad_name(std::string_view command, std::string_view name) {
  return invalid(command, fmt::format("`{}` isn't a valid XML name", name));
}

// Makes the tag unless one of exactly that name exists, so callers can run it before each use and
// an existing tag keeps its colour. With 6 tags the next gets entry 0 again. The count, not the
// last colour used, picks the entry: after one of three tags is deleted, the next takes entry 2,
// so colours don't identify tags.
void ensure_tag(doc::Document& d, const std::string& name) {
  auto& tags = d.xml.tags;
  if (std::ranges::any_of(tags, [&](const doc::XmlTag& t) { return t.name == name; })) return;
  tags.push_back(doc::XmlTag{name, tag_color_palette[tags.size() % std::size(tag_color_palette)]});
}

// The "tag" parameter: a valid name, or nothing (untag) for any other value.
Result<std::optional<std::string>, CommandError> tag_param(const engine::DeclaredView& view, std::string_view command) {
  // The result has two layers: the outer one fails for a bad name, the inner one is empty for
  // untagging. Callers therefore test `!tag` for the error first and pass `*tag` on as the
  // optional.
  auto tag = view.text("tag").transform([](std::string_view t) { return std::string(t); });
  if (tag && !is_valid_xml_name(*tag)) return fail(bad_name(command, *tag));
  return tag;
}

// The fallback is made up on each call and never stored, so `xml.root` stays empty and a DTD
// loaded later can still name the root.
std::string root_name(const doc::Document& d) { return d.xml.root.empty() ? std::string("Root") : d.xml.root; }

// Visits an item before its members and goes down through nested groups, so a group comes ahead of
// what it holds. That order decides ties in reading_order_ids.
void for_each_item(const doc::Item& item, const auto& visit) {
  visit(item);
  if (const auto* g = item.content.group())
    for (const doc::ItemRef& child : g->items) for_each_item(*child, visit);
}

// Whole tenths let edges that differ by a hair count as level: 100.02 and 100.07 both give 1000,
// so the left edge decides between them.
std::int64_t tenths(double x) { return truncated_int64(x * 10); }

// Where a tagged item stands in reading order: its page counted through
// the document, then its top and left edges in tenths of a point.
struct ReadingKey {
  std::size_t page;
  std::int64_t top, left;
  ItemId id;
};

// The keys of the tagged items of one top-level item of the spread (the
// item and, for a group, its members), the spread's first page being
// `base`.
void collect_tagged_items(const doc::Item& top, const doc::Spread& spread, std::size_t base,
                          std::vector<ReadingKey>& keys) {
  // The group and its members are looked at one by one, so a tagged group and a tagged member each
  // get a key of their own.
  for_each_item(top, [&](const doc::Item& item) {
    if (item.extras->xml_tag.empty()) return;
    Box b = doc::item_bounds(item);
    // The middle of the item's width decides its page. With `base` 3 and the middle on the
    // spread's second page the key says page 4; if no page is found there, the item counts for the
    // spread's first page.
    std::size_t page = base + doc::spread_page_at_x(spread, (b.x0 + b.x1) * 0.5).value_or(0);
    keys.push_back({page, tenths(b.y0), tenths(b.x0), item.id});
  });
}

// The tagged items of the document spreads by page, then top, then left
// (tenths of a point); ties keep the order of the walk.
std::vector<ItemId> reading_order_ids(const doc::Document& d) {
  std::vector<ReadingKey> keys;
  std::size_t base = 0;
  for (const doc::SpreadHandle& spread : d.spreads) {
    for (const doc::ItemRef& top : spread->items) collect_tagged_items(*top, *spread, base, keys);
    // Added after the spread's items are collected, so `base` is the index of the current spread's
    // first page: spreads of 1, 2 and 2 pages start at 0, 1 and 3.
    base += spread->pages.size();
  }
  // The sort has to be stable, as the id isn't compared: items with equal page, top and left would
  // otherwise come out in no fixed order, and export and import both depend on this order.
  std::ranges::stable_sort(keys, [](const ReadingKey& a, const ReadingKey& b) {
    return std::tie(a.page, a.top, a.left) < std::tie(b.page, b.top, b.left);
  });
  std::vector<ItemId> out;
  for (const ReadingKey& k : keys) out.push_back(k.id);
  return out;
}

// The root is given with its fallback name, and the DTD only as whether there is one, not its
// text.
CommandResult cmd_xml_tags(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::XmlSettings& x = slot->document->xml;
  json::Array tags, map;
  for (const doc::XmlTag& t : x.tags) tags.push_back(doc::xml_tag_to_value(t));
  for (const auto& [style, tag] : x.style_map) map.push_back(json::Value::array({style, tag}));
  return json::Value::object({{"root", root_name(*slot->document)},
                              {"tags", json::Value(std::move(tags))},
                              {"styleMap", json::Value(std::move(map))},
                              {"dtd", !x.dtd.empty()}});
}

// A name that is already a tag succeeds too and leaves the list as it is.
json::Value apply_xml_new_tag(doc::Document& d, const std::string& name) {
  ensure_tag(d, name);
  return json::Value::object({{"name", name}});
}

CommandResult cmd_xml_new_tag(Engine& engine, const engine::DeclaredView& params) {
  // Trimmed before the check, because white space isn't a valid name character and would get the
  // whole name refused.
  std::string name(engine::trim_white_space(params.text("name").value_or("")));
  if (!is_valid_xml_name(name)) return fail(bad_name("xml.newTag", name));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult { return apply_xml_new_tag(d, name); });
}

// The tag and the style pairs mapped to it go, and the frames of the
// document spreads lose it.
CommandResult apply_xml_delete_tag(doc::Document& d, const std::string& name) {
  // `gone` counts removed tags and removed style pairs together. With the frames found below it
  // tells whether the name was in use anywhere, so a name left only in the style map or only on a
  // frame can still be deleted.
  std::size_t gone = std::erase_if(d.xml.tags, [&](const doc::XmlTag& t) { return t.name == name; });
  gone += std::erase_if(d.xml.style_map, [&](const auto& pair) { return pair.second == name; });
  // Frames of the document spreads lose the tag; parent-spread items and
  // tagged text keep theirs.
  std::vector<ItemId> tagged;
  // The walk hands out const items, so the ids are noted first and the items changed afterwards
  // through item_by_id_mut, not while their spreads are being walked.
  for (const doc::SpreadHandle& spread : d.spreads)
    for (const doc::ItemRef& top : spread->items)
      for_each_item(*top, [&](const doc::Item& item) {
        if (item.extras->xml_tag == name) tagged.push_back(item.id);
      });
  // A name that names no tag is refused, not read as nothing to delete.
  if (gone == 0 && tagged.empty())
    return fail(invalid("xml.deleteTag", fmt::format("no tag `{}`", name)));
  for (ItemId id : tagged)
    if (doc::Item* item = doc::item_by_id_mut(d, id)) item->extras.mut().xml_tag.clear();
  return json::Value();
}

// The name isn't held to the XML name rule here: it only has to match what the document holds.
CommandResult cmd_xml_delete_tag(Engine& engine, const engine::DeclaredView& params) {
  const std::string name(params.text("name").value_or(""));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult { return apply_xml_delete_tag(d, name); });
}

// The frame tag of each item found (no tag: untagged); ids that name no
// item are passed over.
json::Value apply_xml_tag(doc::Document& d, const std::optional<std::string>& tag,
                          const std::vector<std::uint64_t>& ids) {
  // The tag is made before the ids are looked up, so it stays in the list even if none of them
  // names an item.
  if (tag) ensure_tag(d, *tag);
  for (std::uint64_t id : ids)
    if (doc::Item* item = doc::item_by_id_mut(d, ItemId(id))) item->extras.mut().xml_tag = tag.value_or("");
  return json::Value();
}

CommandResult cmd_xml_tag(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "xml.tag";
  auto tag = tag_param(view, kId);
  if (!tag) return fail(tag.error());
  std::vector<std::uint64_t> ids;
  // The selection is consulted only when `ids` gives no array. With no ids from either source,
  // which includes having no active document to take a selection from, the command is refused.
  if (const json::Array* v = array_param(view, "ids"))
    ids = engine::collect_json_uints(*v);
  else if (const engine::DocumentSlot* slot = engine::active_slot(engine))
    ids = slot->selection.items;
  if (ids.empty()) return fail(engine::invalid_params_error(kId, "select objects to tag"));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult { return apply_xml_tag(d, *tag, ids); });
}

// Sets the text tag on the byte range [start, end) of the story: the runs
// are split at both ends, each run inside gets the tag, and equal
// neighbours join again.
void tag_story_range(doc::Story& story, std::size_t start, std::size_t end, const std::string& tag) {
  // Both splits come before the walk, so that no run straddles an end. Runs of 5 and 7 bytes with
  // the range [3, 8) become 3, 2, 3 and 4, and the two in the middle, starting at 3 and 5, get the
  // tag.
  doc::split_char_run_at(story, start);
  doc::split_char_run_at(story, end);
  std::size_t at = 0;
  for (doc::CharRun& run : story.chars) {
    // Empty runs are left alone, as they hold no text to tag. Untagging stores an empty string,
    // which the export's check of inline tags reads as no tag.
    if (at >= start && at + run.len <= end && run.len > 0) run.format.mut().over.xml_tag = tag;
    at += run.len;
  }
  // Runs that became equal are joined again only after the walk, since the walk relies on the
  // split boundaries.
  doc::normalize_char_runs(story);
  if (story.rev < UINT64_MAX) ++story.rev;  // the composition follows the change
}

// The text tag on the selected text of a story (not of a table cell).
CommandResult apply_xml_tag_text(doc::Document& d, const std::optional<std::string>& tag,
                                 const engine::TextCaret& selected) {
  constexpr std::string_view kId = "xml.tagText";
  // A caret in a table cell is turned away before anything is written; the offsets below are used
  // on the story's own text.
  if (selected.cell) return fail(engine::invalid_params_error(kId, "select some text"));
  auto it = d.stories.find(selected.story);
  if (it == d.stories.end())
    return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(selected.story)));
  // Made only once the story is found, so a missing story adds no tag.
  if (tag) ensure_tag(d, *tag);
  doc::Story& story = it->second.mut();
  const std::size_t size = story.text.size();
  // The selection may run backwards and may reach past the text, so the ends are ordered and
  // capped first: anchor 9 and focus 4 in a text of 7 bytes give 4 and 7. Both then go through
  // normalize_offset before any run is split there.
  const std::size_t start = doc::normalize_offset(story.text, std::min({selected.anchor, selected.focus, size}));
  const std::size_t end = doc::normalize_offset(story.text, std::min(std::max(selected.anchor, selected.focus), size));
  tag_story_range(story, start, end, tag.value_or(""));
  return json::Value();
}

CommandResult cmd_xml_tag_text(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "xml.tagText";
  auto tag = tag_param(params, kId);
  if (!tag) return fail(tag.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const auto& caret = slot->selection.text;
  // A caret without extent selects nothing and is refused here, before an edit is begun.
  if (!caret || caret->anchor == caret->focus) return fail(engine::invalid_params_error(kId, "select some text"));
  // The tag is made and the text tagged in one edit, so a failure leaves
  // no tag behind and one undo takes both back.
  const engine::TextCaret selected = *caret;
  return edit_active_document(engine,
                              [&](doc::Document& d) -> CommandResult { return apply_xml_tag_text(d, *tag, selected); });
}

// The style maps to the tag alone (no tag: to nothing).
json::Value apply_xml_map_style(doc::Document& d, const std::string& style, const std::optional<std::string>& tag) {
  // The old pair is dropped before the new one is appended, so a style has at most one tag, while
  // a tag may serve several styles. The new pair goes to the end, which matters on import, where
  // the first pair naming a tag gives the style: if A and B both map to one tag, mapping A to it
  // again makes B the one used.
  std::erase_if(d.xml.style_map, [&](const auto& pair) { return pair.first == style; });
  if (tag) {
    ensure_tag(d, *tag);
    d.xml.style_map.emplace_back(style, *tag);
  }
  return json::Value();
}

CommandResult cmd_xml_map_style(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "xml.mapStyle";
  const std::string style(view.text("style").value_or(""));
  auto tag = tag_param(view, kId);
  if (!tag) return fail(tag.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // The style must exist when it is mapped, and it is matched by its exact name. This is checked
  // before the edit, so a mistyped style creates no tag.
  const auto& styles = slot->document->styles->paragraph;
  if (std::ranges::none_of(styles, [&](const doc::ParagraphStyle& s) { return s.name == style; }))
    return fail(invalid(kId, fmt::format("no paragraph style `{}`", style)));
  return edit_active_document(engine,
                              [&](doc::Document& d) -> CommandResult { return apply_xml_map_style(d, style, *tag); });
}

CommandResult cmd_xml_structure(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  // Uses the same reading order as the export, so the rows stand in the order in which the
  // elements are written.
  json::Array elements = engine::structure_element_rows(d, reading_order_ids(d), engine::append_plain_text);
  return json::Value::object({{"root", root_name(d)}, {"elements", json::Value(std::move(elements))}});
}

// "text", else the file named by "path" read under the file-access
// confinement.
Result<std::string, CommandError> read_source_text(const engine::DeclaredView& view, std::string_view command) {
  // `text` wins when both are given, and the file isn't read at all.
  if (auto text = view.text("text")) return std::string(*text);
  if (auto path = view.text("path")) {
    auto read = engine::read_text_file_checked(*path);
    if (!read) return fail(CommandError::message(std::move(read.error())));
    return std::move(*read);
  }
  return fail(engine::invalid_params_error(command, "`path` or `text` required"));
}

// The DTD's element names become tags (those that are valid names; the
// first is the root when there is none) and its text the document's DTD.
json::Value apply_xml_load_dtd(doc::Document& d, const std::vector<std::string>& names, const std::string& text) {
  // Existing tags keep their colours, so loading the same DTD twice adds nothing. The count
  // returned is that of the declared elements, not of the tags added.
  for (const std::string& name : names)
    if (is_valid_xml_name(name)) ensure_tag(d, name);
  if (!names.empty() && d.xml.root.empty()) d.xml.root = names.front();
  d.xml.dtd = text;
  return json::Value::object({{"elements", names.size()}});
}

// Tags and root stay.
json::Value apply_xml_delete_dtd(doc::Document& d) {
  // With the text empty, dtd_required_check turns validation away until another DTD is loaded.
  d.xml.dtd.clear();
  return json::Value();
}

CommandResult cmd_xml_load_dtd(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "xml.loadDtd";
  auto text = read_source_text(params, kId);
  if (!text) return fail(text.error());
  // Parsed before the edit, so a DTD that can't be read leaves the document unchanged. The
  // document keeps the source text, not the parsed form, and cmd_xml_validate parses it again.
  auto dtd = engine::parse_dtd(*text);
  if (!dtd) return fail(invalid(kId, std::move(dtd.error())));
  std::vector<std::string> names;
  for (const engine::ElementDecl& e : dtd->elements) names.push_back(e.name);
  return edit_active_document(engine,
                              [&](doc::Document& d) -> CommandResult { return apply_xml_load_dtd(d, names, *text); });
}

CommandResult cmd_xml_delete_dtd(Engine& engine, const engine::DeclaredView&) {
  return edit_active_document(engine, [](doc::Document& d) -> CommandResult { return apply_xml_delete_dtd(d); });
}

// Returns the reason the command can't run, or nothing when it can. Having no active document
// gives the same answer as having no DTD.
std::optional<std::string> dtd_loaded_check(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || slot->document->xml.dtd.empty()) return std::string("no DTD loaded");
  return std::nullopt;
}

// The same test as dtd_loaded_check, worded for a command that needs a DTD instead of one that
// removes it.
std::optional<std::string> dtd_required_check(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || slot->document->xml.dtd.empty()) return std::string("load a DTD first");
  return std::nullopt;
}

// ---- XML export ----

// Per paragraph of the story (`ranges`), its mapped tag or none and its
// content.
std::vector<engine::XmlParagraphElement> collect_paragraph_contents(
    const doc::Document& d, const doc::Story& story, const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
  return engine::xml_paragraph_elements(story, ranges, d.xml.style_map);
}

// Every tag name goes out unescaped, so each must be a valid XML name.
struct XmlWriter {
  // Held by reference, so the document must outlive the writer and stay unchanged while it runs.
  const doc::Document& d;
  std::string out;
  std::optional<std::string> bad_name;

  // Returns the name unchanged so that it can be wrapped round a value inside a format call. Only
  // the first bad name is kept; writing goes on to the end, and write_xml_text then drops the
  // output and reports that name.
  const std::string& name(const std::string& n) {
    if (!bad_name && !is_valid_xml_name(n)) bad_name = n;
    return n;
  }

  // The inline tags that the paragraphs' contents write.
  void check_inline_tags(const doc::Story& story, const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    // Inline tags are written inside the paragraph contents, which are built elsewhere and don't
    // pass through name(), so they are checked here in a walk of their own.
    std::size_t pos = 0;
    for (const doc::CharRun& run : story.chars) {
      // The run's end is capped at the text's size, so a run length that reaches past the text
      // can't overlap a paragraph there.
      const std::size_t from = pos, to = std::min<std::size_t>(pos + run.len, story.text.size());
      pos += run.len;
      if (!run.format->over.xml_tag || run.format->over.xml_tag->empty()) continue;
      // Half-open ranges overlap when the later start lies before the earlier end. A run [4, 9)
      // meets paragraph [0, 5) because 4 < 5; with paragraphs [0, 5) and [6, 10), a run [5, 6)
      // meets neither and its tag isn't checked.
      for (const auto& [start, end] : ranges)
        if (std::max(from, start) < std::min(to, end)) {
          name(*run.format->over.xml_tag);
          break;
        }
    }
  }

  // Writes the frame in one of two shapes. If no paragraph has a mapped tag, the contents are
  // joined by line feeds inside one element, without added indentation. If at least one has, each
  // paragraph gets an indented line, wrapped in its tag when mapped and bare when not. `tag` has
  // already been through name() in write().
  void text_frame(const std::string& tag, const doc::Story& story) {
    const auto ranges = doc::story_paragraph_ranges(story);
    check_inline_tags(story, ranges);
    const std::vector<engine::XmlParagraphElement> paras = collect_paragraph_contents(d, story, ranges);
    if (std::ranges::none_of(paras, [](const engine::XmlParagraphElement& p) { return p.tag.has_value(); })) {
      out += fmt::format("  <{}>", tag);
      for (std::size_t i = 0; i < paras.size(); ++i) out += (i ? "\n" : "") + paras[i].content;
      out += fmt::format("</{}>\n", tag);
      return;
    }
    out += fmt::format("  <{}>\n", tag);
    for (const engine::XmlParagraphElement& p : paras) {
      if (p.tag) out += fmt::format("    <{0}>{1}</{0}>\n", name(*p.tag), p.content);
      else out += fmt::format("    {}\n", p.content);
    }
    out += fmt::format("  </{}>\n", tag);
  }

  void write() {
    const std::string root = root_name(d);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    out += fmt::format("<{}>\n", name(root));
    // The output is flat: a tagged member of a tagged group is written as an element of its own
    // beside the group's, at the place its position gives it, not nested inside.
    for (ItemId id : reading_order_ids(d)) {
      auto item = doc::item_by_id(d, id);
      if (!item) continue;
      const std::string& tag = name((*item)->extras->xml_tag);
      if (const doc::TextFrame* tf = (*item)->content.text()) {
        // A text frame whose story isn't in the document writes no element at all, whereas a
        // graphic without its asset still writes one, with nothing after the file prefix.
        if (auto story = d.stories.find(tf->story); story != d.stories.end()) text_frame(tag, *story->second);
      } else if (const doc::Graphic* g = (*item)->content.graphic()) {
        std::string href;
        // The asset's link is preferred, and its name stands in when there is none. The value is
        // escaped because it goes into an attribute.
        if (auto asset = d.assets.find(g->asset); asset != d.assets.end())
          href = engine::escape_xml_text(asset->second->link.value_or(asset->second->name));
        out += fmt::format("  <{} href=\"file://{}\"/>\n", tag, href);
      } else {
        out += fmt::format("  <{}/>\n", tag);
      }
    }
    out += fmt::format("</{}>\n", root);
  }
};

// Export and validation both get their text here, so what is validated is what would be exported.
// A bad name fails the whole call, and no partial text is returned.
Result<std::string, CommandError> write_xml_text(const doc::Document& d, std::string_view command) {
  XmlWriter writer{d, {}, {}};
  writer.write();
  if (writer.bad_name) return fail(bad_name(command, *writer.bad_name));
  return std::move(writer.out);
}

CommandResult cmd_file_export_xml(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "file.exportXml";
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto text = write_xml_text(*slot->document, kId);
  if (!text) return fail(text.error());
  if (auto path = string_param(params, "path")) {
    auto written = engine::write_file_checked(*path, *text);
    if (!written) return fail(CommandError::message(std::move(written.error())));
    return json::Value::object({{"path", *path}, {"bytes", text->size()}});
  }
  // Taken before the text is moved into the result, because a moved-from string no longer has a
  // dependable size.
  const std::size_t bytes = text->size();
  return json::Value::object({{"text", std::move(*text)}, {"bytes", bytes}});
}

// {"path", "message"}.
json::Value validation_problem_to_value(engine::ValidationProblem problem) {
  return json::Value::object({{"path", std::move(problem.path)}, {"message", std::move(problem.message)}});
}

// Problems found are the command's answer, not its failure: it fails only without a document, with
// a DTD that doesn't parse or with a name that can't be written.
CommandResult cmd_xml_validate(Engine& engine, const engine::DeclaredView&) {
  constexpr std::string_view kId = "xml.validate";
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto dtd = engine::parse_dtd(slot->document->xml.dtd);
  if (!dtd) return fail(invalid(kId, std::move(dtd.error())));
  auto text = write_xml_text(*slot->document, kId);
  if (!text) return fail(text.error());
  json::Array problems;
  for (engine::ValidationProblem& p : engine::validate_xml_against_dtd(*dtd, *text))
    problems.push_back(validation_problem_to_value(std::move(p)));
  // Read before `problems` is moved into the result below.
  const bool valid = problems.empty();
  return json::Value::object({{"valid", valid}, {"problems", json::Value(std::move(problems))}});
}

// ---- XML import ----

// One element directly inside a top-level element.
struct XmlRecord {
  std::string name;
  // Used only when `children` is empty; a record with children is filled from them, and the text
  // standing between them is passed over.
  std::string text;
  std::vector<std::pair<std::string, std::string>> children;
};

// Drops everything up to the last colon, so `a:b` gives `b` and a name without a colon stays
// whole. Imported elements therefore match tags whatever their prefix.
std::string local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// The character data directly inside an element.
std::string own_text(const engine::XmlTreeElement& e) {
  std::string text;
  // The text of nested elements isn't included: "one ", a nested element and " three" give "one
  // three", with both spaces kept.
  for (const engine::XmlTreeNode& n : e.children)
    if (n.kind != engine::XmlTreeNode::Kind::kElement) text += n.text;
  return text;
}

// Reads two levels below each top-level element: its child elements become records, and their
// child elements become paragraphs. Anything nested deeper adds no text, since own_text doesn't
// descend. If a record's children are all empty-element tags, its list stays empty and its own
// text is used.
std::vector<XmlRecord> collect_xml_records(const std::vector<engine::XmlTreeElement>& tops) {
  std::vector<XmlRecord> records;
  for (const engine::XmlTreeElement& top : tops)
    for (const engine::XmlTreeNode& n : top.children) {
      if (n.kind != engine::XmlTreeNode::Kind::kElement) continue;
      const engine::XmlTreeElement& e = n.element.front();
      XmlRecord record{local_name(e.name), own_text(e), {}};
      for (const engine::XmlTreeNode& c : e.children) {
        // A child written as an empty-element tag is no paragraph.
        if (c.kind != engine::XmlTreeNode::Kind::kElement || c.element.front().empty_tag) continue;
        record.children.emplace_back(local_name(c.element.front().name), own_text(c.element.front()));
      }
      records.push_back(std::move(record));
    }
  return records;
}

struct XmlPlacement {
  StoryId story;
  // A style and a text for each paragraph. Without a style, the paragraph keeps that of the
  // story's first paragraph.
  std::vector<std::pair<std::optional<std::string>, std::string>> paragraphs;
};

std::vector<XmlPlacement> match_xml_records(const doc::Document& d, const std::vector<XmlRecord>& records,
                                            std::size_t& unmatched) {
  // The frames come from the reading order that the export uses, so exported elements find their
  // way back to frames in the same sequence.
  std::vector<engine::TaggedFrame> entries = engine::tagged_text_frames(d, reading_order_ids(d));
  // The first pair naming a tag gives its style.
  std::vector<std::pair<std::string, std::string>> tag_to_style;
  // Turned round from style and tag to tag and style, keeping the map's order, on which the rule
  // of the first pair rests.
  for (const auto& [style, tag] : d.xml.style_map) tag_to_style.emplace_back(tag, style);
  std::vector<XmlPlacement> placements;
  for (const XmlRecord& record : records) {
    // Takes the first frame of that tag not yet used, so equal names fill frames in turn: with two
    // frames tagged `story`, the first two such records are placed and a third counts as
    // unmatched.
    auto entry =
        std::ranges::find_if(entries, [&](const engine::TaggedFrame& e) { return !e.used && e.tag == record.name; });
    if (entry == entries.end()) {
      // Added to the caller's counter, which must start at zero. The record is skipped and the
      // rest are still matched.
      ++unmatched;
      continue;
    }
    entry->used = true;
    XmlPlacement placement{entry->story, {}};
    if (!record.children.empty()) {
      placement.paragraphs = engine::styled_xml_paragraphs(record.children, tag_to_style);
    } else {
      for (engine::ElementParagraph& line : engine::paragraph_lines_of_element_text(record.text))
        placement.paragraphs.emplace_back(std::move(line.style), std::move(line.text));
    }
    placements.push_back(std::move(placement));
  }
  return placements;
}

// Replaces each placed story by the paragraphs' text, each paragraph in a
// copy of the story's first paragraph format restyled where it names a
// style; the story keeps its id and frames.
void apply_xml_placements(doc::Document& d, const std::vector<XmlPlacement>& placements) {
  for (const XmlPlacement& p : placements) {
    auto it = d.stories.find(p.story);
    if (it == d.stories.end()) continue;
    // Refers to the story held by the map until the assignment at the end of the loop body, so
    // everything needed from it has to be copied before then.
    const doc::Story& old = *it->second;
    doc::ParaFormat base = old.paras.empty() ? doc::default_para_format() : old.paras.front();
    if (old.paras.empty()) base.style = std::string(doc::kBasicParagraph);
    doc::Story story;
    story.id = old.id;
    story.frames = old.frames;
    // Goes one past the old revision, so the new text counts as a change. At the largest value it
    // stays there instead of wrapping to 0.
    story.rev = old.rev < UINT64_MAX ? old.rev + 1 : old.rev;
    // Emptied so that the loop builds the list from nothing: it takes an empty list to mean that
    // no separator is needed yet.
    story.paras.clear();
    for (const auto& [style, text] : p.paragraphs) {
      doc::ParaFormat format = base;
      if (style) format.style = *style;
      // A line feed within an element's text starts another paragraph of
      // its style: every paragraph has its format.
      std::size_t from = 0;
      for (;;) {
        const std::size_t lf = text.find('\n', from);
        // A line feed goes in front of each paragraph but the first, so the text always has one
        // fewer than there are formats. A text of lines a and b followed by a text c gives three
        // lines and three formats, and an empty text still gives one empty paragraph.
        if (!story.paras.empty()) story.text += '\n';
        story.text.append(std::string_view(text).substr(from, lf == std::string::npos ? std::string::npos : lf - from));
        story.paras.push_back(format);
        if (lf == std::string::npos) break;
        from = lf + 1;
      }
    }
    // A placement without paragraphs empties the story but leaves it one paragraph format.
    if (story.paras.empty()) story.paras.push_back(base);
    // One run with default formatting covers the whole new text, so the old character formatting
    // and inline tags don't survive an import. Its length must equal the text's size in bytes.
    story.chars = {doc::CharRun{}};
    story.chars.front().len = story.text.size();
    it->second = doc::StoryRef(std::move(story));
  }
}

// Fills the tagged text frames from the records: {placed, unmatched}.
json::Value apply_file_import_xml(doc::Document& d, const std::vector<XmlRecord>& records) {
  std::size_t unmatched = 0;
  // Matching is finished before any story is replaced, so frames are chosen from the document as
  // it was before the import.
  const std::vector<XmlPlacement> placements = match_xml_records(d, records, unmatched);
  apply_xml_placements(d, placements);
  return json::Value::object({{"placed", placements.size()}, {"unmatched", unmatched}});
}

CommandResult cmd_file_import_xml(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "file.importXml";
  auto text = read_source_text(params, kId);
  if (!text) return fail(text.error());
  auto tree = engine::parse_xml_tree(*text);
  std::vector<XmlRecord> records;
  // Input without a root element counts as having no records, and the result is 0 placed and 0
  // unmatched; other parse errors are refused. The case is told apart by the parser's exact
  // message, so the two wordings must change together.
  if (tree) records = collect_xml_records(*tree);
  else if (tree.error() != "no root element") return fail(invalid(kId, "not well-formed XML: " + tree.error()));
  return edit_active_document(engine,
                              [&](doc::Document& d) -> CommandResult { return apply_file_import_xml(d, records); });
}

// The letters of any script may begin a name, and so may an underscore. Digits, hyphens, full
// stops and colons may not.
bool is_name_start(char32_t c) { return c == '_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool is_name_char(char32_t c) {
  // The test for ASCII comes before std::isdigit, whose behaviour is undefined for values outside
  // the range of unsigned char. Numbers beyond ASCII are recognised by their Unicode category
  // below.
  if (is_name_start(c) || c == '-' || c == '.' || (c < 0x80 && std::isdigit(static_cast<int>(c)))) return true;
  const auto category = u_charType(static_cast<UChar32>(c));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

// Names are written into the XML unescaped, so this rule is what keeps markup characters and
// spaces out of them: `h1` passes, while `1h`, `a:b` and the empty string fail. Invalid UTF-8 is
// refused first, before any character is decoded.
bool is_valid_xml_name(std::string_view name) {
  if (name.empty() || !utf8::is_valid(name)) return false;
  std::size_t at = 0;
  // Decoding moves `at` past the character it reads, so the loop below goes on from the second
  // one.
  if (!is_name_start(utf8::decode(name, at))) return false;
  while (at < name.size())
    if (!is_name_char(utf8::decode(name, at))) return false;
  return true;
}

namespace {

using T = engine::DeclaredType;
// A tag's name, held to the names rule (white space at its ends is no part
// of it); null (or any value but a name) untags, and so does a call
// without one.
constexpr engine::ParamDecl kTag{.name = "tag", .type = T::kAny, .fallback = "null", .nullable = true,
                                 .length = engine::kFoundNameLength};
// One declaration for both making and deleting a tag, so the two commands take the name under the
// same rules.
constexpr engine::ParamDecl kTagName{.name = "name", .type = T::kString, .required = true,
    .length = engine::kFoundNameLength};
const engine::ParamDecl kNewTagMembers[] = {
    kTagName,
    // Taken and passed over: a new tag's colour comes from the palette.
    {.name = "color", .type = T::kArray, .minimum = 0, .maximum = 255, .element = T::kInteger},
};
const engine::ParamList kNewTag{kNewTagMembers};
const engine::ParamDecl kTagNameMembers[] = {kTagName};
const engine::ParamList kDeleteTag{kTagNameMembers};
const engine::ParamDecl kTagTextMembers[] = {kTag};
const engine::ParamList kTagText{kTagTextMembers};
const engine::ParamDecl kTagFrameMembers[] = {
    kTag,
    {.name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true,
     .hint = "default: the selection", .ids_of = engine::IdsOf::kObjects},
};
const engine::ParamList kTagFrame{kTagFrameMembers};
const engine::ParamDecl kMapStyleMembers[] = {
    {.name = "style", .type = T::kString, .required = true, .length = engine::kNameLength, .hint = "paragraph style"},
    kTag};
const engine::ParamList kMapStyle{kMapStyleMembers};
const engine::ParamDecl kPathMembers[] = {{.name = "path", .type = T::kString}};
const engine::ParamList kPathOnly{kPathMembers};
// Neither member is marked as required, because either will do; read_source_text refuses a call
// that has neither.
const engine::ParamDecl kPathOrTextMembers[] = {{.name = "path", .type = T::kString}, {.name = "text", .type = T::kString}};
const engine::ParamList kPathOrText{kPathOrTextMembers};

}  // namespace

std::vector<engine::CommandDescriptor> xml_commands() {
  using engine::require_document;
  // Most entries need just an open document. Deleting the DTD and validating have checks of their
  // own, which also ask for a loaded DTD.
  return {
      {std::nullopt, "xml.tags", "Tags", {}, "{} \u2192 {root, tags: [{name, color}], styleMap: [[style, tag]], dtd: bool}",
       require_document, cmd_xml_tags, false, false, {}, &engine::kNoParams},
      {std::nullopt, "xml.newTag", "New Tag", kTagsMenu, "{name, color?: [r, g, b]}", require_document,
       cmd_xml_new_tag, true, true, {}, &kNewTag},
      {std::nullopt, "xml.deleteTag", "Delete Tag", {}, "{name} \u2014 tagged objects are untagged", require_document,
       cmd_xml_delete_tag, true, true, {}, &kDeleteTag},
      {std::nullopt, "xml.tagText", "Tag Text", {},
       "{tag | null (untag)} \u2014 the selected text becomes an inline element", require_document, cmd_xml_tag_text,
       true, true, "tag", &kTagText},
      {std::nullopt, "xml.tag", "Tag Frame", {},
       "{tag (made if new), ids? (default: the selection)} \u2014 `tag: null` untags", require_document, cmd_xml_tag,
       true, true, "tag", &kTagFrame},
      {std::nullopt, "xml.mapStyle", "Map Styles to Tags", {},
       "{style: paragraph style, tag | null} \u2014 that style's paragraphs export as `<tag>` elements and import "
       "back with it",
       require_document, cmd_xml_map_style, true, true, "tag", &kMapStyle},
      {std::nullopt, "xml.structure", "Structure", {},
       "{} \u2192 {root, elements: [{tag, id, kind, text?}]} in reading order", require_document, cmd_xml_structure,
       false, false, {}, &engine::kNoParams},
      {std::nullopt, "file.exportXml", "Export XML\u2026", kFileMenu,
       "{path?} \u2014 the tagged content in reading order \u2192 {path, bytes} (no path: {text})", require_document,
       cmd_file_export_xml, true, false, {}, &kPathOnly, {.writes_out = true}},
      {std::nullopt, "xml.loadDtd", "Load DTD\u2026", kTagsMenu,
       "{path | text} \u2014 keep the DTD for validation and add a tag for each declared element; the root takes the "
       "first element's name unless already named \u2192 {elements}",
       require_document, cmd_xml_load_dtd, true, true, {}, &kPathOrText},
      {std::nullopt, "xml.deleteDtd", "Delete DTD", {}, "{}", dtd_loaded_check, cmd_xml_delete_dtd, true, true, {}, &engine::kNoParams},
      {std::nullopt, "xml.validate", "Validate from Root Element", {},
       "{} \u2014 check the structure (as exported) against the loaded DTD \u2192 {valid, problems: [{path, message}]}",
       dtd_required_check, cmd_xml_validate, false, false, {}, &engine::kNoParams},
      {std::nullopt, "file.importXml", "Import XML\u2026", kFileMenu,
       "{path | text} \u2014 each element's content goes into the next text frame with that tag (child elements of "
       "mapped tags become paragraphs in their style) \u2192 {placed, unmatched}",
       require_document, cmd_file_import_xml, true, true, {}, &kPathOrText},
  };
}

}  // namespace qw::commands
