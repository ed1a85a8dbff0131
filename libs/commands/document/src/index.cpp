// The index: markers with their topic paths put into story text at the
// insertion point, the pages they fall on, and the index story generated
// from them (replacing the previous one, or in a new frame).
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/document/index_commands.hpp"
#include "qw/compose/caret.hpp"
#include "qw/doc/index_gen.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/generated_frames.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/queries_items.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

const std::string_view kIndexMenu[] = {"Rodove", "Index"};

// A text or a count of the call; one its declaration leaves to the handler
// (the range's kind, the paragraphs) of another type is noted by name, so
// the command is refused.
std::optional<std::string> string_param(const engine::DeclaredView& params, std::string_view key) {
  const json::Value* v = params.value(key);
  if (v && !v->is_string()) engine::note_wrong_param_type(key, "a string");
  // A missing value and one of the wrong type both come back as nullopt; only the second leaves a
  // note. Callers therefore carry on as if the parameter were absent.
  return v && v->is_string() ? std::optional<std::string>(*v->as_string()) : std::nullopt;
}

// The topic a see or see-also reference points to: `target`, the empty
// text when it is not given.
std::string read_target_param(const engine::DeclaredView& params) { return string_param(params, "target").value_or(""); }

// The paragraphs a range spans: as many as a story could hold, where one
// more was kept as its remainder (4294967297 as 1).
std::optional<std::uint32_t> paragraph_count(const engine::DeclaredView& params) {
  return params.integer<std::uint32_t>("paragraphs");
}

// Marker characters dropped, tabs and line separators as spaces, white
// space trimmed.
std::string clean_story_text(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // decode moves `at` past the character it read, which is the loop's only step forward.
    char32_t c = utf8::decode(text, at);
    if (doc::is_story_marker(c)) continue;
    // 0x2028 is the Unicode line separator. With its tab, "Red\tfox" becomes "Red fox", so a topic
    // taken from a selection stays on one line there.
    if (c == '\t' || c == 0x2028) c = ' ';
    utf8::append(out, c);
  }
  return std::string(engine::trim_white_space(out));
}

// Returns the reason index.addReference can't run, or nullopt when it can. The caret in a table
// cell is told apart only here; the handler itself looks just for a document and a caret.
std::optional<std::string> check_index_insertion_point(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::string("no document open");
  if (!slot->selection.text) return std::string("no text insertion point");
  if (slot->selection.text->cell) return std::string("index markers go in story text");
  return std::nullopt;
}

std::optional<std::string> check_index_exists(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // The settings can outlive their story, so both must be there. Without an open document the
  // answer is the same message.
  if (slot && slot->document->index && slot->document->stories.contains(StoryId{slot->document->index->story}))
    return std::nullopt;
  return std::string("the document has no index");
}

// The absolute page of a story position, when it is laid out in a frame
// on a document page and not overset.
std::optional<std::size_t> page_of_story_position(const doc::Document& d, const compose::ComposedStory& composed,
                                                  std::uint64_t offset) {
  auto loc = compose::locate_caret_in_layout(composed, offset);
  // The frame number is used as an index next, so one outside the composed frames counts as not
  // laid out.
  if (!loc || loc->frame >= composed.frames.size()) return std::nullopt;
  const compose::ComposedFrame& frame = composed.frames[loc->frame];
  // A position is lost only if it is at or past both the frame's text end and the start of the
  // overset text. With both at 100, offset 99 is on the page and 100 is not; with nothing overset,
  // the very end of the story still counts.
  const bool laid_out = offset < frame.text_end || !composed.overset || offset < *composed.overset;
  if (!laid_out) return std::nullopt;
  // Page indexes count from 0 throughout; they become printed page numbers only in the callback
  // given to generate_index.
  return engine::item_page_index(d, ItemId(frame.frame_id));
}

// "A > B > C": the levels between the ">" marks, white space trimmed,
// empty ones left out.
std::vector<std::string> split_topic_levels(std::string_view topic) {
  // " A >> B " gives A and B. Text of nothing but marks and spaces gives an empty list, which the
  // caller refuses.
  std::vector<std::string> levels;
  std::string_view rest = topic;
  while (true) {
    std::size_t cut = rest.find('>');
    // With no mark left, `cut` is npos and substr takes the whole remainder, so the last level is
    // stored before the loop ends.
    std::string piece(engine::trim_white_space(rest.substr(0, cut)));
    if (!piece.empty()) levels.push_back(std::move(piece));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return levels;
}

// Puts the marker of `ref` at the lower end of the selection; the
// selection keeps its text.
CommandResult apply_index_add_reference(Engine& engine, const engine::TextCaret& caret, doc::IndexRef ref) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // The work is done on a copy that replaces the document only at the commit, so an early return
  // leaves the open document as it was.
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  auto story_it = edited.stories.find(caret.story);
  if (story_it == edited.stories.end())
    return fail(engine::command_error_from_doc_error(doc::DocError::no_such_story(caret.story)));
  doc::Story& story = story_it->second.mut();
  // A selection may run backwards, so the lower end is the smaller of the two offsets, not the
  // anchor.
  const std::size_t at = doc::normalize_offset(story.text, std::min(caret.anchor, caret.focus));
  doc::insert_index_marker(story, at, std::move(ref));
  const std::size_t marker_size = doc::marker_text(doc::kIndexRefMarker).size();
  // The selection keeps its text: both ends move past the marker.
  engine::SelectionState selection = slot->selection;
  // A backward selection stays backward: with a marker of 3 bytes, anchor 9 and focus 4 become 12
  // and 7, while the marker goes in at 4.
  selection.text->anchor = caret.anchor + marker_size;
  selection.text->focus = caret.focus + marker_size;
  engine::commit_document(engine, *slot, std::move(edited), std::move(selection));
  // `pos` is the marker's own byte offset, the same measure by which collect_index_references
  // reports it.
  return json::Value::object({{"pos", at}});
}

// The topic levels come from the first source given: `topics`, then `topic`, then the selected
// text. The rest of the call is read into an IndexRef, and apply_index_add_reference makes the
// edit.
CommandResult cmd_index_add_reference(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "index.addReference";
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->selection.text) return fail(engine::invalid_params_error(kId, "no insertion point"));
  // Copied, because the commit later replaces the slot's selection.
  const engine::TextCaret caret = *slot->selection.text;
  const doc::Document& current = *slot->document;

  std::string selected;
  if (auto it = current.stories.find(caret.story); it != current.stories.end()) {
    const doc::PieceText& text = it->second->text;
    const std::size_t lo = doc::normalize_offset(text, std::min(caret.anchor, caret.focus));
    const std::size_t hi = doc::normalize_offset(text, std::max(caret.anchor, caret.focus));
    // With a bare insertion point both offsets are equal, so this stays empty and the selection
    // offers no topic.
    selected = clean_story_text(text.substr(lo, hi - lo));
  }

  std::vector<std::string> levels;
  // A list that is given but empty does not fall back to the selection; it ends at the level count
  // check below. The array is dereferenced without a test, which rests on the kArray type declared
  // for `topics`.
  if (const json::Value* topics = view.value("topics")) {
    levels = engine::collect_json_string_items(*topics->as_array());
  } else if (auto topic = string_param(view, "topic")) {
    levels = split_topic_levels(*topic);
  } else if (!selected.empty()) {
    // Selected text becomes one level as it stands: "A > B" is not split here, as it would be in
    // `topic`.
    levels.push_back(selected);
  } else {
    return fail(engine::invalid_params_error(kId, "give `topic` or select the text to index"));
  }
  // Four is also the number of "Index Level" styles that ensure_index_styles makes; raising one
  // calls for the other.
  if (levels.empty() || levels.size() > 4) return fail(engine::invalid_params_error(kId, "1 to 4 topic levels"));

  doc::IndexRange range;
  // Without `range`, the reference keeps the default IndexRange.
  if (auto kind = string_param(view, "range")) {
    using K = doc::IndexRange::Kind;
    if (*kind == "currentPage") {
      range.kind = K::kCurrentPage;
    } else if (*kind == "toEndOfStory") {
      range.kind = K::kToEndOfStory;
    } else if (*kind == "suppressPageRange") {
      range.kind = K::kSuppressPageRange;
    } else if (*kind == "nextParagraphs") {
      range.kind = K::kNextParagraphs;
      // The fallback of 1 covers only a missing count. A given 0 stays 0 and makes the range end
      // in the marker's own paragraph.
      range.paragraphs = paragraph_count(view).value_or(1);
    } else {
      // This branch relies on kRanges admitting no other words: a word added there without a
      // branch here would be stored as a see-also reference.
      range.kind = *kind == "see" ? K::kSee : K::kSeeAlso;
      range.topic = read_target_param(view);
    }
  }
  doc::IndexRef ref;
  ref.topics = std::move(levels);
  if (const json::Value* sort = view.value("sort")) ref.sort = engine::collect_json_string_items(*sort->as_array());
  ref.range = std::move(range);
  return apply_index_add_reference(engine, caret, std::move(ref));
}

CommandResult cmd_index_list(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // Stands in when the engine has no composition cache; it lasts for this call alone, so the
  // stories are then composed afresh.
  compose::CompositionCache fresh;
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  // No story is left out here, so markers inside the index story are listed too, while generating
  // the index skips them.
  const auto refs = collect_index_references(cache ? *cache : fresh, *slot->document, std::nullopt);
  return json::Value(json::Array(engine::index_reference_rows(*slot->document, refs)));
}

// Where a new index frame goes. It has no effect while the index story exists, since that story
// keeps its frames.
struct Placement {
  std::optional<std::size_t> page;  // none: the first page free of items, else a new last one
  // None: the page's margin box. With a rect but no page, page 0 is asked for instead of a free
  // page.
  std::optional<Box> rect;
};

// Puts the built index into the `existing` index story, or into a new text
// frame on the placement's page, and keeps the settings with its story.
CommandResult apply_index_generate(Engine& engine, std::optional<StoryId> existing, const Placement& placement,
                                   const std::vector<doc::IndexParagraph>& paragraphs, doc::IndexSpec spec) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  doc::Document edited = engine::clone_document_snapshot(*slot->document);
  // Must come before the paragraphs are formatted, since they refer to these styles by name.
  ensure_index_styles(edited);
  std::string text;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    // The break goes between paragraphs and not after the last, so paragraph i of the story is
    // paragraphs[i]. The style loop below depends on that match.
    if (i) text += '\n';
    text += paragraphs[i].text;
  }
  StoryId story_id;
  std::vector<std::uint64_t> frames;
  std::uint64_t rev = 0;
  // Rewriting the index keeps the selection; a new index frame is selected
  // alone, as a new table of contents is.
  engine::SelectionState selection = slot->selection;
  if (existing) {
    story_id = *existing;
    // A reference into the copy, good only until the story is replaced below; that is why the
    // frames and the revision are taken out now.
    const doc::Story& old = *edited.stories.at(story_id);
    frames = old.frames;
    // The new text keeps the old id, so the higher revision is what sets it apart from the text it
    // replaces.
    rev = old.rev + 1;
  } else {
    // The margin box of the page: the document spreads' pages come first.
    std::optional<engine::PageMarginBox> box;
    // This may add a page to the copy, so the margin boxes have to be read after it.
    const std::size_t page =
        engine::page_for_generated_frame(edited, placement.rect ? placement.page.value_or(0) : placement.page);
    const auto boxes = engine::page_margin_boxes(edited);
    // Pages of parent spreads are in the same list after the document's own, so an index just past
    // the last document page could land on one. The parent test turns that into the "no page"
    // error, which counts from 1.
    if (page < boxes.size() && !boxes[page].parent) box = boxes[page];
    if (!box)
      return fail(engine::invalid_params_error_owned("index.generate", fmt::format("no page {}", page + 1)));
    const Box r = placement.rect.value_or(Box{box->left, box->top, box->right, box->bottom});
    // next_id holds the last id handed out, so it is raised before use: from 41 the frame gets 42
    // and the story 43.
    const ItemId frame(++edited.next_id);
    story_id = StoryId(++edited.next_id);
    const LayerId layer = edited.layers.empty() ? LayerId(0) : edited.layers.front().id;
    doc::Item item = doc::new_item(frame, layer, doc::Shape::kRectangle, geom::make_rect_path({r.x0, r.y0}, {r.x1, r.y1}));
    // The frame names its story before that story exists in the copy; it is put in further down,
    // before the commit.
    item.content.value = doc::TextFrame{story_id, doc::default_text_frame_options()};
    if (auto added = doc::add_item_to_spread(edited, doc::SpreadRef::doc(box->spread), std::move(item)); !added)
      return fail(engine::command_error_from_doc_error(added.error()));
    // The link runs both ways: the frame holds the story id and the story must list the frame.
    frames = {frame.value};
    selection = {};
    selection.items = {frame.value};
  }
  // An existing index is rebuilt from nothing as well. Only its id, frames and next revision carry
  // over, so text or formatting changed by hand in the index story is replaced.
  doc::Story story = doc::new_story_with_text(story_id.value, text, doc::default_para_format());
  // Paragraphs of one style after another share the record.
  for (std::size_t i = 0; i < paragraphs.size() && i < story.paras.size(); ++i) {
    // Writing only where the style differs avoids breaking up records that neighbouring paragraphs
    // share.
    if (story.paras[i].style == paragraphs[i].style) continue;
    doc::ParaFormat format = story.paras[i];
    format.style = paragraphs[i].style;
    story.paras.set(i, std::move(format));
  }
  story.frames = std::move(frames);
  story.rev = rev;
  edited.stories.insert_or_assign(story_id, doc::StoryRef(std::move(story)));
  // index.update and the next index.generate find the story through this id.
  spec.story = story_id.value;
  edited.index = spec;
  // The title and the section heads are left out of the count, as their style names do not start
  // with "Index Level".
  const std::size_t entries = static_cast<std::size_t>(std::ranges::count_if(
      paragraphs, [](const doc::IndexParagraph& p) { return p.style.starts_with("Index Level"); }));
  engine::commit_document(engine, *slot, std::move(edited), std::move(selection));
  return json::Value::object({{"story", story_id.value}, {"entries", entries}});
}

// Builds the index from the markers and puts it into the index story of
// the settings, or into a new text frame on the placement's page.
CommandResult run_index_generation(Engine& engine, doc::IndexSpec spec, const Placement& placement) {
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& current = *slot->document;
  std::optional<StoryId> existing;
  // 0 stands for no story yet. An id whose story has since been deleted is treated alike, and the
  // index then gets a new frame.
  if (spec.story != 0 && current.stories.contains(StoryId{spec.story})) existing = StoryId{spec.story};

  compose::CompositionCache fresh;
  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  std::vector<doc::IndexMarker> markers;
  // The index story is skipped, so the index never takes in markers from its own text.
  for (engine::IndexReferenceInfo& info : collect_index_references(cache ? *cache : fresh, current, existing))
    markers.push_back(doc::IndexMarker{std::move(info.ref), info.pages});
  // References carry page indexes; the callback turns each into the number shown for that page.
  const std::vector<doc::IndexParagraph> paragraphs =
      doc::generate_index(spec, markers, [&](std::size_t page) { return doc::format_page_number(current, page); });
  // `spec` is moved only now, after generate_index has read it. The new story id is filled in on
  // the other side.
  return apply_index_generate(engine, existing, placement, paragraphs, std::move(spec));
}

CommandResult cmd_index_generate(Engine& engine, const engine::DeclaredView& view) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // Starting from the stored settings lets a second call change one of them: with only `runIn`
  // given, the earlier title and section headings stay.
  doc::IndexSpec spec = slot->document->index.value_or(doc::default_index_spec());
  if (auto title = view.text("title")) spec.title = *title;
  if (auto b = view.flag("sectionHeadings")) spec.section_headings = *b;
  if (auto b = view.flag("runIn")) spec.run_in = *b;
  Placement placement;
  // The caller counts pages from 1 and Placement from 0, so 3 becomes 2. A 0 is taken as the first
  // page, which also keeps the unsigned subtraction from wrapping.
  if (auto page = view.integer<std::uint64_t>("page"))
    placement.page = *page == 0 ? 0 : static_cast<std::size_t>(*page - 1);
  if (auto rect = engine::read_rect_param(view, "rect")) placement.rect = *rect;
  return run_index_generation(engine, std::move(spec), placement);
}

CommandResult cmd_index_update(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (!slot->document->index) return fail(engine::invalid_params_error("index.update", "no index"));
  // The empty placement matters only when the index story is gone: the index then goes into a new
  // frame on a page chosen for it.
  return run_index_generation(engine, *slot->document->index, Placement{});
}

}  // namespace

std::vector<engine::IndexReferenceInfo> collect_index_references(compose::CompositionCache& cache,
                                                                 const doc::Document& d, std::optional<StoryId> skip) {
  std::vector<engine::IndexReferenceInfo> out;
  for (const auto& [id, story_ref] : d.stories) {
    const doc::Story& story = *story_ref;
    // Stories without references are passed over before composing, the costly step here.
    if (story.extras->index_refs.empty() || skip == id) continue;
    const compose::ComposedStoryRef composed = compose::compose_story_cached(cache, d, id);
    const std::string marker = doc::marker_text(doc::kIndexRefMarker);
    const auto paragraphs = doc::story_paragraph_ranges(story);
    // Markers carry no id of their own: the k-th marker in the text belongs to index_refs[k]. An
    // edit that adds, moves or removes one must do the same to the other, or the references after
    // it shift to wrong places.
    std::size_t k = 0;
    // Stops when either the markers or the references run out, so neither is read past its end.
    for (std::size_t at = story.text.find(marker); at != std::string::npos && k < story.extras->index_refs.size();
         at = story.text.find(marker, at + marker.size()), ++k) {
      const doc::IndexRef& ref = *story.extras->index_refs[k];
      std::optional<std::size_t> first = page_of_story_position(d, *composed, at);
      std::optional<std::size_t> last;
      if (ref.range.kind == doc::IndexRange::Kind::kNextParagraphs && !paragraphs.empty()) {
        // The line breaks before the marker give the number of its paragraph, counted from 0.
        const std::size_t here = static_cast<std::size_t>(std::count(story.text.begin(), story.text.begin() + at, '\n'));
        // With five paragraphs and the marker in paragraph 1, a count of 2 ends in paragraph 3,
        // and a count of 9 is held to the last, 4.
        const auto& target = paragraphs[std::min(here + ref.range.paragraphs, paragraphs.size() - 1)];
        // Aims at the last position inside the paragraph. An empty one at 40 has first and second
        // both 40, so max brings 39 back to 40; the test for 0 keeps the unsigned subtraction from
        // wrapping.
        last = page_of_story_position(d, *composed, std::max(target.first, target.second == 0 ? 0 : target.second - 1));
      } else if (ref.range.kind == doc::IndexRange::Kind::kToEndOfStory) {
        // The story's last position; if that is overset, `last` stays empty and the range falls
        // back to the marker's page.
        last = page_of_story_position(d, *composed, story.text.empty() ? 0 : story.text.size() - 1);
      } else {
        last = first;
      }
      std::optional<doc::PageRange> pages;
      // A marker that isn't laid out gets no pages, even if its range ends on one. The max keeps
      // the range from running backwards when the text flows on to an earlier page.
      if (first) pages = doc::PageRange{*first, last ? std::max(*first, *last) : *first};
      // Added with or without pages, so a marker in overset text still shows up in the list.
      out.push_back(engine::IndexReferenceInfo{id, at, ref, pages});
    }
  }
  return out;
}

void ensure_index_styles(doc::Document& d) {
  struct Made {
    std::string_view name;
    // An empty value is left unset in the new style, so the Basic Paragraph style it is based on
    // decides.
    std::optional<double> space_before, space_after, left_indent, first_line_indent, size;
  };
  // The levels hang: the left indent grows by 12 and the first line is pulled back by 12. Level 2
  // starts at 24 - 12 = 12 and its further lines at 24.
  const Made made[] = {
      {"Index Title", std::nullopt, 12, std::nullopt, std::nullopt, 16},
      {"Index Section Head", 8, 2, std::nullopt, std::nullopt, 11},
      {"Index Level 1", std::nullopt, std::nullopt, 12, -12, std::nullopt},
      {"Index Level 2", std::nullopt, std::nullopt, 24, -12, std::nullopt},
      {"Index Level 3", std::nullopt, std::nullopt, 36, -12, std::nullopt},
      {"Index Level 4", std::nullopt, std::nullopt, 48, -12, std::nullopt},
  };
  auto missing = [&](std::string_view name) {
    return std::ranges::none_of(d.styles->paragraph, [&](const doc::ParagraphStyle& s) { return s.name == name; });
  };
  // Leaves before asking for writable styles, so a document that has the six styles is not
  // touched.
  if (std::ranges::none_of(made, [&](const Made& m) { return missing(m.name); })) return;
  doc::Styles& styles = doc::styles_make_mut(d);
  for (const Made& m : made) {
    // A style already there under the name is kept as it is, with whatever changes were made to
    // it; only the missing ones are added.
    if (std::ranges::any_of(styles.paragraph, [&](const doc::ParagraphStyle& s) { return s.name == m.name; })) continue;
    doc::ParagraphStyle style;
    style.name = std::string(m.name);
    style.based_on = std::string(doc::kBasicParagraph);
    style.para.space_before = m.space_before;
    style.para.space_after = m.space_after;
    style.para.left_indent = m.left_indent;
    style.para.first_line_indent = m.first_line_indent;
    style.chars.size = m.size;
    styles.paragraph.push_back(std::move(style));
  }
}

namespace {

using T = engine::DeclaredType;
// The words are compared one by one in cmd_index_add_reference, so the two must change together.
constexpr std::string_view kRanges[] = {"currentPage", "toEndOfStory", "suppressPageRange", "nextParagraphs", "see",
                                        "seeAlso"};

// `topic` and `topics` are both optional here; that one of them or a selection is needed is
// checked in the handler.
const engine::ParamDecl kAddReferenceMembers[] = {
    // Topic levels and sort keys: the texts of the list, what is not one
    // passed over.
    {.name = "topics", .type = T::kArray, .hint = "level 1..4, parted by commas"},
    {.name = "topic", .type = T::kString, .length = engine::kHeadingLength,
     .hint = "Level 1 > Level 2; default: the selected text"},
    {.name = "sort", .type = T::kArray, .hint = "keys, parted by commas"},
    {.name = "range", .type = T::kString, .values = kRanges, .own_words = "unknown range `{}`"},
    // As many paragraphs as a story could hold.
    {.name = "paragraphs", .type = T::kInteger, .minimum = 0, .maximum = 4294967295.0, .fallback = "1"},
    {.name = "target", .type = T::kString, .length = engine::kHeadingLength, .hint = "topic for see/seeAlso"},
};
const engine::ParamList kAddReference{kAddReferenceMembers};
// No member has a fallback, so the handler can tell a setting left out from one given and keep the
// stored value for it.
const engine::ParamDecl kGenerateMembers[] = {
    {.name = "title", .type = T::kString, .length = engine::kHeadingLength, .hint = "Index"},
    {.name = "sectionHeadings", .type = T::kBool},
    {.name = "runIn", .type = T::kBool},
    {.name = "page", .type = T::kInteger, .minimum = 0, .hint = "page number for a new frame"},
    engine::rect_param("rect", "x0, y0, x1, y1"),
};
const engine::ParamList kGenerate{kGenerateMembers};

}  // namespace

// Each row pairs a check with its handler: adding needs an insertion point, listing and generating
// need only an open document, and updating needs an index whose story still exists.
std::vector<engine::CommandDescriptor> index_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "index.addReference", "New Page Reference\u2026", kIndexMenu,
       "{topics?: [level 1..4] | topic?: \"Level 1 > Level 2\" (default: the selected text), sort?: [keys], range?: "
       "currentPage|toEndOfStory|suppressPageRange|nextParagraphs|see|seeAlso, paragraphs?: n, target?: topic for "
       "see/seeAlso} \u2014 a marker at the insertion point",
       check_index_insertion_point, cmd_index_add_reference, true, true, {}, &kAddReference},
      {std::nullopt, "index.list", "Index Page References", {}, "{} \u2192 [{story, pos, topics, range, page}]",
       require_document, cmd_index_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "index.generate", "Generate Index\u2026", kIndexMenu,
       "{title?: \"Index\", sectionHeadings?: true, runIn?: false, page?: 1-based page for a new frame, rect?: "
       "[x0,y0,x1,y1]} \u2014 replaces the existing index \u2192 {story, entries}",
       require_document, cmd_index_generate, true, true, {}, &kGenerate},
      {std::nullopt, "index.update", "Update Index", kIndexMenu, "{} \u2014 regenerate the existing index",
       check_index_exists, cmd_index_update, true, true, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
