// The cross-reference group: text anchors, cross-references to them, the
// document's cross-reference formats, and the lists that show where each
// anchor lands (from the composition cache's anchor page map).
#include <algorithm>

#include <fmt/format.h>

#include "document_edit.hpp"
#include "service_params.hpp"
#include "qw/commands/textservices/xref_commands.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using namespace services;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Command id that insert_error puts on its failures; the descriptor table at the end spells the
// same id out again, so the two have to change together.
constexpr std::string_view kInsertId = "xref.insert";
const std::string_view kXrefMenu[] = {"Type", "Hyperlinks & Cross-References"};

// Returns the reason insertion is refused, or nullopt when it may go ahead. The order matters: the
// slot must exist before its selection is read, and a text selection must exist before its cell is
// looked at.
std::optional<std::string> check_xref_insertion_point(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  if (!slot->selection.text) return std::string("no text insertion point");
  if (slot->selection.text->cell)
    return std::string("cross-references go in story text (not table cells or footnotes yet)");
  return std::nullopt;
}

// Exact, case-sensitive match on the name. Cross-references store a format by name, so both paths
// that write one ask here first.
bool has_format(const doc::Document& d, std::string_view name) {
  return std::any_of(d.xref_formats.begin(), d.xref_formats.end(), [&](const auto& f) { return f.name == name; });
}

// Takes ownership of the message because several callers build it with fmt::format.
// resolve_xref_target reports through it too, so its failures carry the xref.insert id whoever
// calls it.
CommandError insert_error(std::string message) { return engine::invalid_params_error_owned(kInsertId, std::move(message)); }

// The anchor at the start of the paragraph holding `offset` of the story.
Result<std::uint64_t, CommandError> anchor_paragraph(doc::Document& d, StoryId story, std::size_t offset) {
  // May add a marker to the story's text, which is why the document comes in mutable. Offsets a
  // caller took earlier can be out of date afterwards; apply_xref_insert corrects its selection
  // for this.
  std::optional<std::uint64_t> id = doc::ensure_paragraph_anchor(d, story, offset);
  if (!id) return fail(insert_error("could not anchor the paragraph"));
  return *id;
}

// The composition cache's map of the pages anchors land on; none for an
// engine without a cache.
Rc<compose::AnchorPageMap> anchor_pages(const Engine& engine, const doc::Document& d) {
  // A null result is normal here, so both list commands have to cope with having no page map.
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  if (!cache) return nullptr;
  return compose::get_anchor_page_map(*cache, d);
}

CommandResult cmd_xref_insert(Engine& engine, const engine::DeclaredView& params) {
  return apply_xref_insert(engine, params);
}

CommandResult cmd_anchor_create(Engine& engine, const engine::DeclaredView& params) {
  auto name = string_param(params, "name");
  if (!name) return fail(engine::invalid_params_error("anchor.create", "missing name"));
  if (!engine::check_found_name("name", *name)) return fail(engine::invalid_params_error("anchor.create", "bad name"));
  return apply_anchor_create(engine, *name);
}

// Walks every story and pairs its markers with its cross-reference records. The result is one flat
// array without indexes, while xref.setFormat counts within a story: if the first story lists two
// entries and the second three, the fourth entry is index 1 of the second story.
CommandResult cmd_xref_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  // Fetched once for all stories. The Rc has to stay alive through the loops because only its raw
  // pointer, possibly null, is handed to xref_display_text.
  const auto pages = anchor_pages(engine, d);
  json::Value out = json::Value::empty_array();
  for (const auto& [id, ref] : d.stories) {
    const doc::Story& story = *ref;
    const auto markers = doc::marker_offsets_in(story.text, doc::kCrossRefMarker, 0, story.text.size());
    // The i-th marker in the text belongs to the i-th record, so the two sequences must keep the
    // same order. Stopping at the shorter one keeps both subscripts in range: three markers with
    // two records list two entries.
    for (std::size_t i = 0; i < std::min(markers.size(), story.extras->xrefs.size()); ++i) {
      const doc::CrossRef& x = *story.extras->xrefs[i];
      out.push(json::Value::object({{"story", id.value},
                                    {"pos", markers[i]},
                                    {"target", x.target},
                                    {"format", x.format},
                                    {"text", compose::xref_display_text(d, x, pages.get())}}));
    }
  }
  return out;
}

CommandResult cmd_anchor_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  const auto pages = anchor_pages(engine, d);
  json::Value out = json::Value::empty_array();
  for (const auto& [id, ref] : d.stories) {
    for (const auto& anchor : ref->extras->anchors) {
      // Looked up by anchor id and may find nothing; the anchor is then still listed, with a
      // default value for its position.
      std::optional<std::size_t> pos = doc::anchor_position_in_story(*ref, anchor->id);
      // Keeps its default value when there is no page map or the map has no entry for this anchor,
      // so the `page` key is present in each row either way.
      json::Value page;
      if (pages)
        if (auto it = pages->anchors.find(anchor->id); it != pages->anchors.end()) page = it->second.label;
      out.push(json::Value::object({{"id", anchor->id},
                                    {"name", anchor->name},
                                    {"story", id.value},
                                    {"pos", pos ? json::Value(*pos) : json::Value()},
                                    {"page", std::move(page)}}));
    }
  }
  return out;
}

CommandResult cmd_xref_formats(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  json::Value out = json::Value::empty_array();
  for (const doc::XrefFormat& f : (*slot)->document->xref_formats)
    out.push(doc::xref_format_to_value(f));
  return out;
}

CommandResult cmd_xref_define_format(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "xref.defineFormat";
  auto name = string_param(view, "name");
  if (!name) return fail(engine::invalid_params_error(kId, "missing name"));
  if (!engine::check_found_name("name", *name)) return fail(engine::invalid_params_error(kId, "bad name"));
  auto definition = string_param(view, "definition");
  if (!definition) return fail(engine::invalid_params_error(kId, "missing definition"));
  return apply_xref_define_format(engine, *name, *definition);
}

// Only checks that the three parameters are there. Whether the story, the index and the format
// exist depends on the document, so apply_xref_set_format decides that.
CommandResult cmd_xref_set_format(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "xref.setFormat";
  auto story = uint_param(view, "story");
  if (!story) return fail(engine::invalid_params_error(kId, "missing story"));
  auto index = uint_param(view, "index");
  if (!index) return fail(engine::invalid_params_error(kId, "missing index"));
  auto format = string_param(view, "format");
  if (!format) return fail(engine::invalid_params_error(kId, "missing format"));
  return apply_xref_set_format(engine, StoryId{*story}, *index, *format);
}

}  // namespace

// Tries the ways of naming a destination in a fixed order: `anchor`, then `paragraph`, then
// `story` with `para`. The first one given decides the outcome, so an unknown anchor fails even if
// a valid paragraph text came with it. The last two can change the document by anchoring the
// paragraph.
Result<std::uint64_t, CommandError> resolve_xref_target(doc::Document& d, const engine::DeclaredView& params) {
  if (auto anchor = uint_param(params, "anchor")) {
    if (!doc::find_text_anchor(d, *anchor)) return fail(insert_error(fmt::format("no anchor {}", *anchor)));
    return *anchor;
  }
  if (auto text = string_param(params, "paragraph")) {
    for (const auto& [id, ref] : d.stories) {
      // Searches the whole story text, so `at` is an offset into the story and the paragraph
      // holding the start of the match gets the anchor. Stories are tried in the order of
      // d.stories.
      const std::size_t at = ref->text.find(*text);
      if (at == std::string::npos) continue;
      // Leaves the loop at once, which matters because anchoring may modify the stories being
      // iterated.
      return anchor_paragraph(d, id, at);
    }
    return fail(insert_error(fmt::format("no paragraph contains `{}`", *text)));
  }
  auto story = uint_param(params, "story");
  auto para = uint_param(params, "para");
  // Both are needed; one without the other falls through to the general error below.
  if (story && para) {
    const doc::Story* s = doc::story_by_id(d, StoryId{*story});
    if (!s) return fail(insert_error("no such story"));
    const auto ranges = doc::story_paragraph_ranges(*s);
    // `para` counts from 0: in a story of three paragraphs 0 to 2 are accepted and 3 is refused.
    if (*para >= ranges.size()) return fail(insert_error("no such paragraph"));
    return anchor_paragraph(d, StoryId{*story}, ranges[*para].first);
  }
  return fail(insert_error("give `anchor`, `paragraph` or `story` + `para`"));
}

CommandResult apply_anchor_create(Engine& engine, std::string_view name) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  if (!edit->selection.text) return fail(engine::invalid_params_error("anchor.create", "no insertion point"));
  engine::TextCaret& caret = *edit->selection.text;
  auto story = story_for_change(edit->doc, caret.story);
  if (!story) return fail(story.error());
  // Uses the earlier end of the selection, capped at the text's length in case the caret lies
  // beyond it. Anchor 9 and focus 4 in a text of 20 give 4.
  const std::size_t at = std::min({caret.anchor, caret.focus, (*story)->text.size()});
  const std::uint64_t id = doc::insert_text_anchor(**story, at, name);
  // Collapses the selection to its focus, moved on past the insertion. With anchor 4 and focus 9
  // the marker goes in at 4 and both ends become 12; the selected text itself is kept.
  caret.anchor = caret.focus = caret.focus + 3;
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"id", id}});
}

// Replaces the selection with a cross-reference marker. Resolving the destination may itself
// lengthen the caret's story, so the steps run in order: note the length, resolve, shift the
// selection, delete, insert. Each failure returns before the commit.
CommandResult apply_xref_insert(Engine& engine, const engine::DeclaredView& params) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  // An owned copy, since it is stored in the new record further down. The default is also written
  // out in the parameter declaration and the help text, which must agree with this constant.
  const std::string format(string_param(params, "format").value_or(kDefaultXrefFormat));
  if (!has_format(edit->doc, format)) return fail(insert_error(fmt::format("no cross-reference format `{}`", format)));
  if (!edit->selection.text) return fail(insert_error("no insertion point"));
  engine::TextCaret& caret = *edit->selection.text;
  const doc::Story* before = doc::story_by_id(edit->doc, caret.story);
  // Only the length is kept, not the story pointer, because the next step may change the story.
  const std::size_t length_before = before ? before->text.size() : 0;
  auto target = resolve_xref_target(edit->doc, params);
  if (!target) return fail(target.error());
  // Fetched after the destination is resolved, so that `s` refers to the story with any new anchor
  // already in it.
  auto story = story_for_change(edit->doc, caret.story);
  if (!story) return fail(story.error());
  doc::Story& s = **story;
  // An anchor made at or before the selection in its own story moves the
  // selection on by its marker.
  if (auto place = doc::find_text_anchor(edit->doc, *target);
      place && place->first == caret.story && place->second <= std::min(caret.anchor, caret.focus)) {
    // Zero when the paragraph already had an anchor, so the selection then stays put. If the text
    // grew from 40 to 43, a selection of 12 to 15 becomes 15 to 18; without this the wrong
    // characters would be deleted below.
    const std::size_t grown = s.text.size() - length_before;
    caret.anchor += grown;
    caret.focus += grown;
  }
  // Read after any anchor was added. Both ends are capped to it, so start never exceeds end:
  // anchor 30 and focus 25 in a text of 28 give the range 25 to 28.
  const std::size_t len = s.text.size();
  const std::size_t start = std::min({caret.anchor, caret.focus, len});
  const std::size_t end = std::min(len, std::max(caret.anchor, caret.focus));
  doc::delete_story_range(s, start, end);
  // Has to follow the deletion, as the offset is normalized against the text the marker will go
  // into. The result may differ from `start`, so the caret and the returned `pos` use `at`.
  const std::size_t at = doc::normalize_offset(s.text, start);
  doc::insert_xref_marker(s, at, doc::CrossRef{*target, format});
  caret.anchor = caret.focus = at + 3;
  // Moves the edit away, so `caret` and `s`, which refer into it, must not be used after this; the
  // reply is built from locals.
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"target", *target}, {"pos", at}});
}

// Creates a format or replaces the definition of the one with that name. Replacing in place keeps
// its position in the list and avoids a second entry with the same name.
CommandResult apply_xref_define_format(Engine& engine, std::string_view name, std::string_view definition) {
  return commit_change(engine, [&](doc::Document& d) {
    auto& formats = d.xref_formats;
    auto it = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.name == name; });
    if (it != formats.end())
      it->definition = std::string(definition);
    else
      formats.push_back(doc::XrefFormat{std::string(name), std::string(definition)});
  });
}

CommandResult apply_xref_set_format(Engine& engine, StoryId story, std::uint64_t index, std::string_view format) {
  constexpr std::string_view kId = "xref.setFormat";
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  if (!has_format(edit->doc, format))
    return fail(engine::invalid_params_error_owned(kId, fmt::format("no cross-reference format `{}`", format)));
  auto s = story_for_change(edit->doc, story);
  if (!s) return fail(s.error());
  // The index counts within this one story and is unsigned, so the upper bound is the only check
  // needed before the subscript below.
  if (index >= (*s)->extras->xrefs.size()) return fail(engine::invalid_params_error(kId, "no such cross-reference"));
  (*s)->extras.mut().xrefs.mut()[index].mut().format = std::string(format);
  // The format was written straight into the record rather than through a doc helper, so the
  // story's revision is bumped by hand, while `s` is still valid before the commit.
  doc::bump_rev(**s);
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

namespace {

using T = engine::DeclaredType;
// The descriptors keep pointers to the lists built from these arrays, so the lists live at
// namespace scope and outlast the vector that xref_commands returns.
const engine::ParamDecl kAnchorCreateMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .length = engine::kFoundNameLength}};
const engine::ParamList kAnchorCreate{kAnchorCreateMembers};
const engine::ParamDecl kDefineFormatMembers[] = {
    {.name = "name", .type = T::kString, .required = true, .length = engine::kFoundNameLength},
    {.name = "definition", .type = T::kString, .required = true, .length = engine::kHeadingLength},
};
const engine::ParamList kDefineFormat{kDefineFormatMembers};
// The destination is an anchor, a paragraph found by its text or a story's
// paragraph by number; the handler names what it lacks.
const engine::ParamDecl kXrefInsertMembers[] = {
    {.name = "anchor", .type = T::kInteger, .minimum = 0},
    {.name = "paragraph", .type = T::kString, .length = engine::kHeadingLength,
     .hint = "text to find; first paragraph containing it"},
    kStoryParam,
    {.name = "para", .type = T::kInteger, .minimum = 0},
    {.name = "format", .type = T::kString, .fallback = "\"Full Paragraph & Page Number\"",
     .length = engine::kNameLength},
};
const engine::ParamList kXrefInsert{kXrefInsertMembers};
// Declares only the lower bound of `index`; the upper one depends on the story and is checked when
// the command runs.
const engine::ParamDecl kSetFormatMembers[] = {
    kStoryRequired,
    {.name = "index", .type = T::kInteger, .required = true, .minimum = 0},
    {.name = "format", .type = T::kString, .required = true, .length = engine::kNameLength},
};
const engine::ParamList kSetFormat{kSetFormatMembers};

}  // namespace

// The fields are positional, so their order must match CommandDescriptor. The two flags are both
// true for the four commands that change the document and both false for the three that only list.
// The two commands that insert at the caret use the stricter insertion-point check; the others
// just need an open document.
std::vector<engine::CommandDescriptor> xref_commands() {
  return {
      {std::nullopt, "xref.insert", "Insert Cross-Reference\u2026", kXrefMenu,
       "{anchor? | paragraph?: text to find (first paragraph containing it) | story? + para? (0-based), format?: name "
       "(default Full Paragraph & Page Number)} \u2014 at the insertion point; the text updates itself as the "
       "destination moves",
       check_xref_insertion_point, cmd_xref_insert, true, true, {}, &kXrefInsert},
      {std::nullopt, "anchor.create", "New Hyperlink Destination\u2026", kXrefMenu,
       "{name} \u2014 a text anchor at the insertion point", check_xref_insertion_point, cmd_anchor_create, true, true, {}, &kAnchorCreate},
      {std::nullopt, "xref.list", "Cross-References", {}, "{} \u2192 [{story, pos, target, format, text}]",
       engine::require_document, cmd_xref_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "anchor.list", "Text Anchors", {}, "{} \u2192 [{id, name, story, pos, page}]",
       engine::require_document, cmd_anchor_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "xref.formats", "Cross-Reference Formats", {}, "{} \u2192 [{name, definition}]",
       engine::require_document, cmd_xref_formats, false, false, {}, &engine::kNoParams},
      {std::nullopt, "xref.defineFormat", "Define Cross-Reference Format\u2026", kXrefMenu,
       "{name, definition} \u2014 building blocks: <fullPara />, <paraText />, <paraNum />, <pageNum />, "
       "<txtAnchrName />, <chapNum />, <fileName />, <partialPara delim=\":\" includeDelim=\"false\" />; creates or "
       "replaces",
       engine::require_document, cmd_xref_define_format, true, true, {}, &kDefineFormat},
      {std::nullopt, "xref.setFormat", "Set Cross-Reference Format", {}, "{story, index, format}",
       engine::require_document, cmd_xref_set_format, true, true, {}, &kSetFormat},
  };
}

}  // namespace qw::commands
