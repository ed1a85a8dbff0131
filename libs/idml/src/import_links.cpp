// The long-document links IDML keeps outside the stories: cross-reference
// formats, index topics and their see / see also entries, hyperlinks from
// cross-reference sources to text anchors, and the table of contents.
#include <algorithm>

#include <fmt/format.h>

#include "import_context.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::idml {

// The story (and the nested note or cell story inside it) that a place names.
doc::Story* story_at(IdmlImportContext& ctx, const StoryPlace& place) {
  // Gives null when the story is not in ctx.stories or when a step points past what the story
  // reached so far holds, so callers must test the result. An empty path gives the outer story
  // itself.
  auto found = ctx.stories.find(StoryId{place.story});
  if (found == ctx.stories.end()) return nullptr;
  doc::Story* story = &found->second.mut();
  // Each step goes one level down from the story the last one reached, so the steps must run from
  // the outermost note or cell inwards.
  for (const NestedStep& step : place.path) {
    if (step.kind == NestedStep::Kind::kNote) {
      if (step.index >= story->extras->notes.size()) return nullptr;
      story = &story->extras.mut().notes.mut()[step.index].mut().text;
    } else {
      auto table = story->extras->tables.find(step.table);
      // Both the table's key and the cell's index are checked here, because at() below throws on
      // an unknown key and the plain index below checks nothing.
      if (table == story->extras->tables.end() || step.index >= table->second->cells.size()) return nullptr;
      story = &story->extras.mut().tables.mut().at(step.table).mut().cells[step.index].text;
    }
  }
  return story;
}

namespace {

using Levels = std::pair<std::vector<std::string>, std::vector<std::string>>;

constexpr std::size_t kMaxTocEntries = 64;
constexpr std::size_t kMaxTocTitleChars = 1024;

// The text without its line and paragraph breaks, cut after `limit`
// characters.
std::string single_line_text(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  // There is no step in the loop header: utf8::decode moves i past the character it reads. The
  // limit counts characters kept, not bytes, and dropped breaks do not use it up: "a\nbcd" with a
  // limit of 3 gives "abc".
  for (std::size_t i = 0; i < text.size() && kept < limit;) {
    const std::size_t at = i;
    const char32_t c = utf8::decode(text, i);
    if (c == '\n' || c == '\r' || c == 0x2029) continue;
    // The source bytes from at to i are copied as they stand, so nothing has to be encoded again.
    out.append(text.substr(at, i - at));
    ++kept;
  }
  return out;
}

std::string building_block_text(const IdmlElement& b) {
  // Gives the piece of a format's definition that one block stands for. A type not listed gives an
  // empty string and so adds nothing when import_xref_formats joins the pieces.
  const std::string_view type = raw_attr(b, "BlockType");
  if (type == "FullParagraphBuildingBlock") return "<fullPara />";
  if (type == "ParagraphTextBuildingBlock") return "<paraText />";
  if (type == "PageNumberBuildingBlock") return "<pageNum />";
  if (type == "ChapterNumberBuildingBlock") return "<chapNum />";
  if (type == "ParagraphNumberBuildingBlock") return "<paraNum />";
  if (type == "FileNameBuildingBlock") return "<fileName />";
  if (type == "BookmarkNameBuildingBlock") return "<txtAnchrName />";
  if (type == "CustomStringBuildingBlock") {
    auto text = element_attr(b, "CustomText");
    return text && *text != "$ID/" ? std::string(*text) : std::string();
  }
  if (type == "PartialParagraphBuildingBlock") {
    std::string_view delim = raw_attr(b, "AppliedDelimiter");
    if (delim == "$ID/") delim = {};
    return fmt::format("<partialPara delim=\"{}\" includeDelim=\"{}\" />", delim,
                       raw_attr(b, "IncludeDelimiter") == "true" ? "true" : "false");
  }
  return {};
}

// In Levels, first holds the topic names from the top level down and second their sort keys.
// second may be shorter than first but is never longer, which keeps the resize below from dropping
// a key.
Levels topic_levels(const Levels& parent, const IdmlElement& topic) {
  Levels out = parent;
  out.first.emplace_back(raw_attr(topic, "Name"));
  const std::string_view sort = raw_attr(topic, "SortOrder");
  if (!sort.empty()) {
    // Padding with empty keys puts this topic's key at its own depth: under "Animals" and "Birds"
    // without keys, a topic sorted as "owl" gets {"", "", "owl"}.
    out.second.resize(parent.first.size());
    out.second.emplace_back(sort);
  }
  return out;
}

void register_topics(IdmlImportContext& ctx, const IdmlElement& e, const Levels& parent) {
  for (const IdmlElement* t : e.elements()) {
    if (element_local_name(*t) != "Topic") continue;
    Levels levels = topic_levels(parent, *t);
    // A topic without Self cannot be referred to and is not registered, but its name still counts
    // in the levels of the topics below it.
    if (auto self = element_attr(*t, "Self")) register_topic(ctx, std::string(*self), levels);
    register_topics(ctx, *t, levels);
  }
}

void gather_index_cross_references(IdmlImportContext& ctx, const IdmlElement& index) {
  // Walks the topics with a stack of its own instead of recursion. The last topic pushed is opened
  // first, so the references of deeper levels are queued from the last sibling back, not in
  // document order.
  std::vector<std::pair<const IdmlElement*, Levels>> stack{{&index, {}}};
  while (!stack.empty()) {
    // The entry is moved out before pop_back destroys it, and the pushes below may move the
    // stack's storage.
    auto [e, parent] = std::move(stack.back());
    stack.pop_back();
    for (const IdmlElement* t : e->elements()) {
      if (element_local_name(*t) != "Topic") continue;
      Levels levels = topic_levels(parent, *t);
      for (const IdmlElement* x : t->elements()) {
        if (element_local_name(*x) != "CrossReference") continue;
        doc::IndexRef ref;
        ref.topics = levels.first;
        ref.sort = levels.second;
        const std::string_view type = raw_attr(*x, "CrossReferenceType");
        // Any other type, a missing one included, counts as a plain see.
        ref.range.kind = type == "SeeAlso" || type == "SeeAlsoHerein" ? doc::IndexRange::Kind::kSeeAlso
                                                                      : doc::IndexRange::Kind::kSee;
        // The target's full path becomes the text, such as "Animals: Owls". A reference whose
        // target is unknown is still queued, with range.topic left as it was built.
        if (auto target = element_attr(*x, "ReferencedTopic"))
          if (auto found = ctx.topics.find(std::string(*target)); found != ctx.topics.end())
            ref.range.topic = fmt::format("{}", fmt::join(found->second.first, ": "));
        ctx.pending_index_refs.push_back(std::move(ref));
      }
      stack.emplace_back(t, std::move(levels));
    }
  }
}

std::optional<doc::TocEntry> read_toc_entry(const IdmlImportContext& ctx, const IdmlElement& e) {
  auto name = element_attr(e, "Name");
  if (!name) return std::nullopt;
  doc::TocEntry entry;
  entry.style = style_name_from_idml(kParagraphStyleNames, *name);
  // An entry without a usable style name is dropped whole, while faults in the settings below only
  // fall back to a default.
  if (entry.style.empty() || utf8::count_chars(entry.style) > 256) return std::nullopt;
  std::string level = trim_ascii_space(raw_attr(e, "Level"));
  std::string_view lv = level;
  if (lv.starts_with('+')) lv.remove_prefix(1);
  // Leading zeros are digits like any other; only the value must fit a byte.
  unsigned n = 0;
  // Digits are added only while n is at most 255, so n never passes 2559 and a long number cannot
  // overflow. "0012" reads as 12 and ends as level 9; "300", "0", "2x" and an empty value all end
  // as level 1.
  bool ok = !lv.empty();
  for (char c : lv) {
    if (c < '0' || c > '9') ok = false;
    else if (n <= 255) n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (!ok || n > 255 || n == 0) n = 1;
  entry.level = static_cast<std::uint8_t>(std::min(n, 9u));
  const std::string_view position = raw_attr(e, "PageNumberPosition");
  entry.page_number = position == "NoPageNumber"  ? doc::TocPageNumber::kNone
                      : position == "BeforeEntry" ? doc::TocPageNumber::kBefore
                                                  : doc::TocPageNumber::kAfter;
  if (auto sep = element_attr(e, "Separator")) {
    std::string decoded = decode_caret_escapes(*sep);
    // A lone tab, or more than 64 characters, leaves the separator at the entry's default.
    if (decoded != "\t" && utf8::count_chars(decoded) <= 64) entry.separator = std::move(decoded);
  }
  if (auto format = element_attr(e, "FormatStyle")) {
    // The style is kept only if the document has it and it differs from the name built from the
    // level. That needs entry.level already limited: a written level of 12 is compared with "TOC
    // Level 9".
    std::string style = resolve_paragraph_style_ref(ctx, *format);
    if (doc::find_paragraph_style(ctx.styles.paragraph, style) && style != fmt::format("TOC Level {}", entry.level))
      entry.entry_style = std::move(style);
  }
  return entry;
}

}  // namespace

void import_xref_formats(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "CrossReferenceFormat") continue;
    // Formats without a name all share "Format", and so one definition.
    const std::string name(element_attr(e, "Name").value_or("Format"));
    std::string definition;
    for (const IdmlElement* b : e.elements())
      if (element_local_name(*b) == "BuildingBlock" && element_attr(*b, "BlockType"))
        definition += building_block_text(*b);
    if (auto self = element_attr(e, "Self")) insert_name_mapping(ctx.xref_format_names, std::string(*self), name);
    auto existing = std::find_if(ctx.xref_formats.begin(), ctx.xref_formats.end(),
                                 [&](const doc::XrefFormat& f) { return f.name == name; });
    // Names stay unique in ctx.xref_formats: a later format of the same name replaces the
    // definition but keeps the earlier one's place in the list.
    if (existing != ctx.xref_formats.end()) existing->definition = std::move(definition);
    else ctx.xref_formats.push_back({name, std::move(definition)});
  }
}

void import_index_topics(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Index") continue;
    // The whole index is registered first, so that a reference can name a topic that comes later
    // in it.
    register_topics(ctx, e, {});
    gather_index_cross_references(ctx, e);
  }
}

void place_index_cross_references(IdmlImportContext& ctx) {
  if (ctx.pending_index_refs.empty()) return;
  // The markers need a story with text to sit in, and the first such story takes them all. With
  // none, the references stay pending.
  auto story = std::find_if(ctx.stories.begin(), ctx.stories.end(), [](const auto& s) { return !s.second->text.empty(); });
  if (story == ctx.stories.end()) return;
  // Taking the list empties the queue, so a second call does not insert the same markers again.
  // The loop below runs backwards because each marker goes in at position 0 and pushes the earlier
  // ones along: B, then A, leaves A before B.
  std::vector<doc::IndexRef> pending = std::exchange(ctx.pending_index_refs, {});
  doc::Story& s = story->second.mut();
  // The marker's record is kept in the story; the shared handle it gives back is not needed.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) (void)doc::insert_index_marker(s, 0, std::move(*it));
}

namespace {

// The text anchor a hyperlink leads to: the destination it names by Self,
// else the one of that kind and name (files name a destination so while its
// Self is an id), else the one with the hyperlink's DestinationUniqueKey.
std::optional<std::uint64_t> hyperlink_destination(const IdmlImportContext& ctx, const IdmlElement& link) {
  // A Destination that matches neither map is not final: the search goes on with the key.
  if (auto destination = attr_or_property(link, "Destination").transform(trim_ascii_space)) {
    if (auto to = ctx.destinations.find(*destination); to != ctx.destinations.end()) return to->second;
    if (auto to = ctx.destination_names.find(*destination); to != ctx.destination_names.end()) return to->second;
  }
  const std::string key = trim_ascii_space(raw_attr(link, "DestinationUniqueKey"));
  // Without this, a link with no key could match a destination stored under an empty one.
  if (key.empty()) return std::nullopt;
  if (auto to = ctx.destination_keys.find(key); to != ctx.destination_keys.end()) return to->second;
  return std::nullopt;
}

}  // namespace

// Works from what ctx already holds, so the stories, cross-reference sources and destinations must
// be read before it runs. A link that fails any lookup is skipped and its source keeps the target
// it had.
void link_hyperlinks(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& e : elements) {
    if (element_local_name(e) != "Hyperlink") continue;
    auto source = element_attr(e, "Source");
    if (!source) continue;
    auto from = ctx.xref_sources.find(std::string(*source));
    if (from == ctx.xref_sources.end()) continue;
    // Resolved before story_at, which takes the story for writing, so a link that leads nowhere
    // does not touch it.
    const std::optional<std::uint64_t> to = hyperlink_destination(ctx, e);
    if (!to) continue;
    doc::Story* story = story_at(ctx, from->second.place);
    if (!story || from->second.index >= story->extras->xrefs.size()) continue;
    // When several hyperlinks name the same source, the last one that resolves wins.
    story->extras.mut().xrefs.mut()[from->second.index].mut().target = *to;
  }
}

namespace {

// The entries of a TOCStyle's TOCStyleEntry children in order, those that
// give none skipped, at most kMaxTocEntries.
std::vector<doc::TocEntry> read_toc_style_entries(const IdmlImportContext& ctx, const IdmlElement& toc) {
  std::vector<doc::TocEntry> out;
  for (const IdmlElement* c : toc.elements()) {
    // Tested against the entries kept, so skipped ones do not count towards the limit.
    if (out.size() == kMaxTocEntries) break;
    if (element_local_name(*c) != "TOCStyleEntry") continue;
    if (auto entry = read_toc_entry(ctx, *c)) out.push_back(std::move(*entry));
  }
  return out;
}

}  // namespace

// Gives the first TOCStyle that a registered story applies, and ignores later ones. It needs
// ctx.story_ids filled, and ctx.styles too, as styles not found there are left out.
std::optional<doc::Toc> import_toc(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements) {
  for (const IdmlElement& toc : elements) {
    if (element_local_name(toc) != "TOCStyle") continue;
    auto self = element_attr(toc, "Self");
    if (!self) continue;
    const IdmlElement* story = nullptr;
    // Only the first story applying the style is tried; if that one has no known id, the search
    // moves on to the next TOCStyle. A story without the attribute never matches, as an empty
    // optional equals no value.
    for (const IdmlElement& s : elements)
      if (element_local_name(s) == "Story" && element_attr(s, "AppliedTOCStyle") == *self) {
        story = &s;
        break;
      }
    if (!story) continue;
    auto story_self = element_attr(*story, "Self");
    if (!story_self) continue;
    auto id = ctx.story_ids.find(std::string(*story_self));
    if (id == ctx.story_ids.end()) continue;
    doc::Toc out;
    out.story = id->second;
    out.entries = read_toc_style_entries(ctx, toc);
    out.title = single_line_text(raw_attr(toc, "Title"), kMaxTocTitleChars);
    if (auto style = element_attr(toc, "TitleStyle")) {
      std::string name = resolve_paragraph_style_ref(ctx, *style);
      if (doc::find_paragraph_style(ctx.styles.paragraph, name) && name != "TOC Title") out.title_style = std::move(name);
    }
    out.page_numbers = true;
    return out;
  }
  return std::nullopt;
}

}  // namespace qw::idml
