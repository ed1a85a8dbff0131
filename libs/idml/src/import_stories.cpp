// Story parts read into stories: the nested paragraph and character ranges
// walked into one text with its paragraph formats and character runs, and
// the objects between the characters (tables, footnotes, text anchors,
// cross-references, index markers, anchored page items) gathered as the
// story's records with their marker characters.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <unordered_map>

#include <fmt/format.h>

#include "import_context.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/anchored_mirror.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::idml {
namespace {

// The paragraph and run formats are records of the import's pools: a story
// of a thousand paragraphs in two formats holds two. What the builder keeps
// is charged to the import's budget; once that is spent nothing more is
// appended and the import ends with the budget's refusal.
struct StoryBuilder {
  explicit StoryBuilder(IdmlImportContext& c) : ctx(c) {}
  IdmlImportContext& ctx;
  std::string text;
  std::vector<Shared<doc::ParaFormat>> paras;
  std::vector<doc::CharRun> runs;
  std::optional<Shared<doc::ParaFormat>> pending_paragraph;
  bool at_paragraph_start = true;
  Shared<doc::CharFormat> last_range_format = doc::plain_char_format_record();
  std::vector<std::pair<std::size_t, doc::Table>> tables;
  std::vector<doc::Story> notes;
  struct TextDestination {
    std::string self;
    std::string name;      // the anchor's name ("Anchor" when the element has none)
    std::string by_name;   // kind and name, "" when the element has no Name
    std::string key;       // DestinationUniqueKey, "" when absent
  };
  std::vector<TextDestination> text_anchors;
  std::vector<std::pair<std::string, std::string>> xref_sources;
  std::vector<doc::IndexRef> index_refs;
  std::vector<doc::AnchoredObject> anchored_objects;
  std::string where;  // the story's Self, for warnings
};

struct RangeContext {
  Shared<doc::ParaFormat> para = doc::basic_para_format_record();
  doc::CharAttrs para_chars;
  Shared<doc::CharFormat> chars = doc::plain_char_format_record();
  std::optional<std::string> break_type;
};

// A shared record's own bytes and its reference counts.
constexpr std::uint64_t kRecordOverhead = 16;

Shared<doc::ParaFormat> pooled(IdmlImportContext& ctx, doc::ParaFormat f) {
  bool made = false;
  Shared<doc::ParaFormat> r = ctx.pools->of<doc::ParaFormat>().share(std::move(f), &made);
  // An overrun is kept by the budget, which the import reads between its stages and refuses by.
  if (made) (void)ctx.budget->charge(sizeof(doc::ParaFormat) + kRecordOverhead);
  return r;
}

Shared<doc::CharFormat> pooled(IdmlImportContext& ctx, doc::CharFormat f) {
  bool made = false;
  Shared<doc::CharFormat> r = ctx.pools->of<doc::CharFormat>().share(std::move(f), &made);
  // An overrun is kept by the budget, which the import reads between its stages and refuses by.
  if (made) (void)ctx.budget->charge(sizeof(doc::CharFormat) + kRecordOverhead);
  return r;
}

void push_paragraph(StoryBuilder& b, Shared<doc::ParaFormat> para) {
  if (b.ctx.budget->charge(sizeof(Shared<doc::ParaFormat>))) b.paras.push_back(std::move(para));
}

void append_story_text(StoryBuilder& b, std::string_view text, const Shared<doc::CharFormat>& format) {
  if (text.empty() || b.ctx.budget->exceeded()) return;
  if (b.pending_paragraph) {
    Shared<doc::ParaFormat> taken = std::move(*b.pending_paragraph);
    b.pending_paragraph.reset();
    if (!text.starts_with('\n')) {
      append_story_text(b, "\n", format);
      push_paragraph(b, std::move(taken));
    }
  }
  if (!b.ctx.budget->charge(text.size() + sizeof(doc::CharRun))) return;
  b.text.append(text);
  if (text != "\n") b.at_paragraph_start = false;
  if (!b.runs.empty() && b.runs.back().format == format) {
    b.runs.back().len += text.size();
  } else {
    b.runs.push_back(doc::CharRun{text.size(), format});
  }
}

void append_marker(StoryBuilder& b, char32_t marker, const Shared<doc::CharFormat>& format) {
  append_story_text(b, utf8::encode(marker), format);
}

// Private-use characters of the marker range that carry records or mean
// nothing here: text written in a Content element must not create notes,
// shift tables or anchor records of its own. Page numbers, breaks, the
// indent characters and text variables pass.
bool is_forbidden_marker(char32_t c) {
  if (c >= doc::kTableMarker && c <= doc::kEditorialNoteMarker) return true;
  return c > doc::kEvenPageBreak && c < doc::kFirstTextVariableMarker;
}

// Line ends inside content are forced line breaks; the byte-order mark
// goes; record markers become the replacement character.
std::string normalize_content_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = utf8::decode(text, i);
    if (c == '\n' || c == '\r' || c == 0x2029) utf8::append(out, 0x2028);
    else if (c == 0xFEFF) continue;
    else if (is_forbidden_marker(c)) utf8::append(out, 0xFFFD);
    else out.append(text.substr(at, i - at));
  }
  return out;
}

void append_ace(StoryBuilder& b, const ProcessingInstruction& pi, const Shared<doc::CharFormat>& format) {
  if (pi.target != "ACE") return;
  const std::string data = trim_ascii_space(pi.data);
  if (data == "7") append_marker(b, 0xE005, format);
  else if (data == "8") append_marker(b, 0xE006, format);
  else if (data == "18") append_marker(b, doc::kPageNumberMarker, format);
  else if (data == "19") append_marker(b, 0xE001, format);
}

Shared<doc::CharFormat> read_char_range_format(IdmlImportContext& ctx, const IdmlElement& e,
                                               const doc::CharAttrs& para_chars) {
  doc::CharFormat f;
  f.style = element_attr(e, "AppliedCharacterStyle")
                .transform([&](std::string_view v) { return resolve_character_style_ref(ctx, v); })
                .value_or(std::string(doc::kNoCharacterStyle));
  f.over = para_chars;
  doc::merge_char_attrs(f.over, read_char_attrs(ctx, e));
  return pooled(ctx, std::move(f));
}

void walk_story_ranges(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc);

// ---- inline objects ----

void insert_table_paragraph(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc) {
  doc::Table table = import_table(ctx, e);
  const std::size_t line_start = b.text.rfind('\n');
  const bool paragraph_empty = line_start == std::string::npos ? b.text.empty() : line_start + 1 == b.text.size();
  if (!paragraph_empty) {
    b.pending_paragraph.reset();
    append_story_text(b, "\n", rc.chars);
    push_paragraph(b, rc.para);
  }
  b.pending_paragraph.reset();
  append_marker(b, doc::kTableMarker, rc.chars);
  b.tables.emplace_back(b.paras.size() - 1, std::move(table));
  b.pending_paragraph = rc.para;
  b.at_paragraph_start = false;
}

void insert_footnote(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc) {
  ctx.current_place.path.push_back({NestedStep::Kind::kNote, 0, b.notes.size()});
  doc::Story note = import_nested_story(ctx, e);
  ctx.current_place.path.pop_back();
  const std::string& separator = ctx.footnote_options.separator;
  if (!separator.empty() && note.text.starts_with(separator)) doc::delete_story_range(note, 0, separator.size());
  b.notes.push_back(std::move(note));
  doc::CharFormat format = *rc.chars;
  format.over.position.reset();
  append_marker(b, doc::kFootnoteMarker, pooled(ctx, std::move(format)));
}

void insert_xref_source(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc) {
  b.xref_sources.emplace_back(std::string(raw_attr(e, "Self")), std::string(raw_attr(e, "AppliedFormat")));
  const IdmlElement* range = find_child(e, "CharacterStyleRange");
  append_marker(b, doc::kCrossRefMarker, range ? read_char_range_format(ctx, *range, rc.para_chars) : rc.chars);
}

void insert_index_ref(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc) {
  doc::IndexRef ref;
  if (auto topic = ctx.topics.find(std::string(raw_attr(e, "ReferencedTopic"))); topic != ctx.topics.end())
    std::tie(ref.topics, ref.sort) = topic->second;
  const std::string_view type = raw_attr(e, "PageReferenceType");
  using K = doc::IndexRange::Kind;
  if (type == "ToEndOfStory" || type == "ToEndOfSection" || type == "ToEndOfDocument") {
    ref.range.kind = K::kToEndOfStory;
  } else if (type == "ForNextNParagraphs") {
    ref.range.kind = K::kNextParagraphs;
    ref.range.paragraphs = clamp_u32(attr_or_property_f64(e, "PageReferenceLimit").value_or(1), 1, 4294967295.0);
  } else if (type == "SuppressPageNumbers") {
    ref.range.kind = K::kSuppressPageRange;
  }
  b.index_refs.push_back(std::move(ref));
  append_marker(b, doc::kIndexRefMarker, rc.chars);
}

// The anchored-object settings of an item: each value from the item's own
// AnchoredObjectSetting, else from those of its object style chain (files
// usually write only what differs from the style).
doc::AnchorPosition read_anchor_position(const IdmlImportContext& ctx, const IdmlElement& item) {
  std::vector<const IdmlElement*> settings;
  if (const IdmlElement* own = find_child(item, "AnchoredObjectSetting")) settings.push_back(own);
  for (const IdmlElement* style : object_style_chain(ctx, item))
    if (const IdmlElement* s = find_child(*style, "AnchoredObjectSetting")) settings.push_back(s);
  if (settings.empty()) return doc::InlinePosition{};
  auto text = [&](std::string_view name) -> std::string_view {
    for (const IdmlElement* s : settings)
      if (auto v = element_attr(*s, name)) return *v;
    return {};
  };
  auto number = [&](std::string_view name) {
    for (const IdmlElement* s : settings)
      if (auto v = attr_or_property_finite(*s, name)) return *v;
    return 0.0;
  };
  const std::string_view kind = text("AnchoredPosition");
  const std::string_view h = text("HorizontalAlignment");
  if (kind == "AboveLine") {
    doc::AboveLinePosition p;
    p.align = h == "RightAlign" ? doc::AnchorAlign::kRight : h == "CenterAlign" ? doc::AnchorAlign::kCenter
                                                                                : doc::AnchorAlign::kLeft;
    p.space_before = number("AnchorSpaceAbove");
    p.space_after = number("AnchorYoffset");
    return p;
  }
  if (kind != "Anchored") return doc::InlinePosition{number("AnchorYoffset")};
  doc::CustomPosition p;
  const std::string_view v = text("VerticalAlignment");
  p.ref_point = static_cast<std::uint8_t>((v == "CenterAlign" ? 3 : v == "BottomAlign" ? 6 : 0) +
                                          (h == "CenterAlign" ? 1 : h == "RightAlign" ? 2 : 0));
  auto anchor_reference_from_idml = [](std::string_view r) {
    using R = doc::AnchorRelative;
    return r == "TextFrame" ? R::kTextFrame : r == "ColumnEdge" ? R::kColumnEdge : r == "PageMargins" ? R::kPageMargin
           : r == "PageEdge" ? R::kPageEdge : R::kAnchor;
  };
  p.x_relative = anchor_reference_from_idml(text("HorizontalReferencePoint"));
  p.y_relative = anchor_reference_from_idml(text("VerticalReferencePoint"));
  p.x_offset = number("AnchorXoffset");
  p.y_offset = number("AnchorYoffset");
  p.object_point = parse_reference_point(text("AnchorPoint"));
  p.keep_within_column = text("PinPosition") == "true";
  // Placed relative to the spine, the settings are marked so; the page side
  // they are written for is settled once the pages are read
  // (settle_spine_relative_anchors), and the composition mirrors them on
  // whichever left-hand page the anchor lands on, which need not be the
  // page the authoring program laid the item out on.
  p.spine_relative = text("SpineRelative") == "true";
  return p;
}

// Whether an anchored item's box is a place its authoring program laid it
// out at. Files written without laying anchored objects out put a corner
// of each at the spread's origin: ours the top left one, others the bottom
// left one, where an inline object would stand on its anchor's baseline.
bool laid_out_on_spread(const Box& box) {
  if (!std::isfinite(box.x0) || !std::isfinite(box.x1) || !std::isfinite(box.y0) || !std::isfinite(box.y1) ||
      !(box.x1 > box.x0))
    return false;
  auto at_origin = [](double v) { return std::abs(v) <= 0.01; };
  return !((at_origin(box.x0) || at_origin(box.x1)) && (at_origin(box.y0) || at_origin(box.y1)));
}

// A text frame may stand in the text on its own or inside a group (a
// caption beside its picture): it comes along as the anchored item or an
// item of the group, and its story flows into it.
bool shows_story(const IdmlElement& e, std::string_view story, int depth) {
  if (element_local_name(e) == "TextFrame" && raw_attr(e, "ParentStory") == story) return true;
  if (depth >= 32) return false;
  for (const IdmlElement* c : e.elements())
    if (shows_story(*c, story, depth + 1)) return true;
  return false;
}

void insert_anchored_object(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc) {
  // A frame that would show the very story it stands in would hold itself.
  if (shows_story(e, b.where, 0)) {
    ctx.warnings.push_back(fmt::format("story {}: the anchored {} {} shows the story it is anchored in; not imported",
                                       b.where, element_local_name(e), raw_attr(e, "Self")));
    return;
  }
  auto item = import_page_item(ctx, e, Transform::identity());
  if (!item) {
    ctx.warnings.push_back(fmt::format("story {}: the anchored {} {} could not be imported", b.where,
                                       element_local_name(e), raw_attr(e, "Self")));
    return;
  }
  const Box box = doc::item_bounds(*item);
  doc::AnchorPosition position = read_anchor_position(ctx, e);
  if (const auto* custom = std::get_if<doc::CustomPosition>(&position);
      custom && custom->spine_relative && ctx.settings.facing_pages)
    ctx.authored_anchors.push_back({ctx.current_place, item->id.value, box, laid_out_on_spread(box)});
  if (std::isfinite(box.x0) && std::isfinite(box.y0)) item->xf = item->xf.then(Transform::translate(-box.x0, -box.y0));
  b.anchored_objects.push_back(doc::AnchoredObject{std::move(*item), std::move(position)});
  append_marker(b, doc::kAnchoredObjectMarker, rc.chars);
}

// ---- the walk ----

void paragraph_range(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& outer) {
  RangeContext rc;
  doc::ParaFormat para;
  para.style = element_attr(e, "AppliedParagraphStyle")
                   .transform([&](std::string_view v) { return resolve_paragraph_style_ref(ctx, v); })
                   .value_or(outer.para->style);
  para.para = read_para_attrs(ctx, e);
  apply_numbering_level(ctx, e, para.para, para.style);
  rc.para = pooled(ctx, std::move(para));
  rc.para_chars = read_char_attrs(ctx, e);
  if (b.at_paragraph_start && !b.paras.empty()) b.paras.back() = rc.para;
  doc::CharFormat chars;
  chars.over = rc.para_chars;
  rc.chars = pooled(ctx, std::move(chars));
  walk_story_ranges(ctx, e, b, rc);
}

void character_range(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& outer) {
  RangeContext rc;
  rc.para = outer.para;
  rc.para_chars = outer.para_chars;
  rc.chars = read_char_range_format(ctx, e, outer.para_chars);
  b.last_range_format = rc.chars;
  if (auto type = element_attr(e, "ParagraphBreakType"); type && *type != "Anywhere") rc.break_type = std::string(*type);
  walk_story_ranges(ctx, e, b, rc);
}

void content(StoryBuilder& b, const IdmlElement& e, const RangeContext& rc) {
  for (const IdmlNode& n : e.children) {
    if (const std::string* t = n.text()) append_story_text(b, normalize_content_text(*t), rc.chars);
    else if (const auto* pi = std::get_if<ProcessingInstruction>(&n.value)) append_ace(b, *pi, rc.chars);
  }
}

void paragraph_break(StoryBuilder& b, const RangeContext& rc) {
  if (rc.break_type) {
    const std::string& t = *rc.break_type;
    append_marker(b,
                  t == "NextColumn"     ? doc::kColumnBreak
                  : t == "NextFrame"    ? doc::kFrameBreak
                  : t == "NextOddPage"  ? doc::kOddPageBreak
                  : t == "NextEvenPage" ? doc::kEvenPageBreak
                                        : doc::kPageBreak,
                  rc.chars);
  }
  append_story_text(b, "\n", rc.chars);
  push_paragraph(b, rc.para);
  b.at_paragraph_start = true;
}

bool is_skipped(std::string_view name) {
  return name == "Note" || name == "Properties" || name == "StoryPreference" ||
         name == "InCopyExportOption" || name == "TextVariableInstance";
}

void walk_story_ranges(IdmlImportContext& ctx, const IdmlElement& e, StoryBuilder& b, const RangeContext& rc) {
  for (const IdmlNode& n : e.children) {
    if (const auto* pi = std::get_if<ProcessingInstruction>(&n.value)) {
      append_ace(b, *pi, rc.chars);
      continue;
    }
    const IdmlElement* c = n.element();
    if (!c) continue;
    const std::string_view name = element_local_name(*c);
    if (name == "ParagraphStyleRange") paragraph_range(ctx, *c, b, rc);
    else if (name == "CharacterStyleRange") character_range(ctx, *c, b, rc);
    else if (name == "Content") content(b, *c, rc);
    else if (name == "Br") paragraph_break(b, rc);
    else if (name == "Table") insert_table_paragraph(ctx, *c, b, rc);
    else if (name == "Footnote") insert_footnote(ctx, *c, b, rc);
    else if (name == "HyperlinkTextDestination" || name == "ParagraphDestination") {
      const std::optional<std::string_view> own_name = element_attr(*c, "Name");
      b.text_anchors.push_back({std::string(raw_attr(*c, "Self")), std::string(own_name.value_or("Anchor")),
                                own_name ? std::string(name) + "/" + std::string(*own_name) : std::string(),
                                trim_ascii_space(raw_attr(*c, "DestinationUniqueKey"))});
      append_marker(b, doc::kTextAnchorMarker, rc.chars);
    } else if (name == "CrossReferenceSource") insert_xref_source(ctx, *c, b, rc);
    else if (name == "PageReference") insert_index_ref(ctx, *c, b, rc);
    else if (name == "Rectangle" || name == "Oval" || name == "Polygon" || name == "GraphicLine" || name == "Group" ||
             name == "TextFrame")
      insert_anchored_object(ctx, *c, b, rc);
    else if (is_skipped(name)) continue;
    // Deleted text of tracked changes stays deleted; inserted and moved
    // text is ordinary text.
    else if (name == "Change" && raw_attr(*c, "ChangeType") == "DeletedText") continue;
    else walk_story_ranges(ctx, *c, b, rc);
  }
}

// ---- assembly ----

void assemble_records(IdmlImportContext& ctx, std::uint64_t id, StoryBuilder& b, doc::Story& story) {
  for (auto& [para, table] : b.tables) {
    if (para < story.paras.size()) {
      doc::ParaFormat anchoring = story.paras[para];
      anchoring.table = table.id;
      story.paras.set(para, std::move(anchoring));
    }
    const std::uint64_t table_id = table.id;
    story.extras.mut().tables.mut().insert_or_assign(table_id, Shared<doc::Table>(std::move(table)));
  }
  std::uint64_t note_id = 0;
  for (auto& text : b.notes) story.extras.mut().notes.mut().emplace_back(doc::Footnote{++note_id, std::move(text)});
  // A top-level story numbers its anchors after its id; a nested one (a note
  // or a cell, id 0) takes ids of the document's counter so that anchors
  // stay unique across the document.
  std::uint64_t ordinal = 0;
  for (const StoryBuilder::TextDestination& t : b.text_anchors) {
    const std::uint64_t anchor_id = id != 0 ? (id << 24) | ++ordinal : ctx.take_id();
    ctx.destinations[t.self] = anchor_id;
    if (!t.by_name.empty()) ctx.destination_names.try_emplace(t.by_name, anchor_id);
    if (!t.key.empty()) ctx.destination_keys.try_emplace(t.key, anchor_id);
    story.extras.mut().anchors.mut().emplace_back(doc::TextAnchor{anchor_id, t.name});
  }
  for (std::size_t i = 0; i < b.xref_sources.size(); ++i) {
    const auto& [self, format] = b.xref_sources[i];
    ctx.xref_sources[self] = XrefSourcePlace{ctx.current_place, i};
    std::string format_name =
        lookup_ref_name(ctx.xref_format_names, format).value_or("Full Paragraph & Page Number");
    story.extras.mut().xrefs.mut().emplace_back(doc::CrossRef{0, std::move(format_name)});
  }
  for (auto& ref : b.index_refs) story.extras.mut().index_refs.mut().emplace_back(std::move(ref));
  for (auto& object : b.anchored_objects) story.extras.mut().objects.mut().emplace_back(std::move(object));
}

doc::Story build_story(IdmlImportContext& ctx, std::uint64_t id, const IdmlElement& e, const doc::ParaFormat& initial) {
  StoryBuilder b(ctx);
  b.where = raw_attr(e, "Self").empty() ? std::string("(nested)") : std::string(raw_attr(e, "Self"));
  RangeContext rc;
  rc.para = pooled(ctx, initial);
  b.paras.push_back(rc.para);
  walk_story_ranges(ctx, e, b, rc);
  // A story cut short by the budget keeps its invariants until the import
  // refuses it.
  if (ctx.budget->exceeded()) return doc::new_story(id);

  std::erase_if(b.runs, [](const doc::CharRun& r) { return r.len == 0; });
  if (b.runs.empty()) b.runs.push_back(doc::CharRun{0, b.last_range_format});

  doc::Story story;
  story.id = id;
  story.text = std::move(b.text);
  story.paras = SharedList<doc::ParaFormat>(std::move(b.paras));
  story.chars = std::move(b.runs);
  story.rev = 0;
  if (const IdmlElement* pref = find_child(e, "StoryPreference")) {
    story.direction = raw_attr(*pref, "StoryDirection") == "RightToLeftDirection" ? doc::TextDirection::kRightToLeft
                                                                                  : doc::TextDirection::kLeftToRight;
    story.vertical = raw_attr(*pref, "StoryOrientation") == "Vertical";
  }
  assemble_records(ctx, id, b, story);

  // A break character written inside content still ends its paragraph.
  doc::end_paragraphs_after_breaks(story);
  doc::sync_footnotes_to_markers(story);
  doc::sync_marker_records(story);
  if (auto valid = doc::validate_story(story); !valid) {
    if (!story.extras->tables.empty())
      ctx.warnings.push_back(fmt::format("story {}: {}; its tables were not imported", b.where, valid.error().message));
    story.extras.mut().tables.clear();
    story.paras.edit_each([](doc::ParaFormat& p) { p.table.reset(); });
  }
  return story;
}

}  // namespace

doc::Story import_story(IdmlImportContext& ctx, std::uint64_t id, const IdmlElement& e, const doc::ParaFormat& initial) {
  StoryPlace saved = std::exchange(ctx.current_place, StoryPlace{id, {}});
  doc::Story story = build_story(ctx, id, e, initial);
  ctx.current_place = std::move(saved);
  return story;
}

namespace {

// The page of the document spreads whose width holds `x`, an IDML spread
// coordinate, and the IDML x of its left edge.
std::optional<std::pair<const doc::Page*, double>> facing_page_at(const IdmlImportContext& ctx, double x) {
  for (const doc::Spread& spread : ctx.spreads) {
    const auto origin = ctx.spread_origin_x.find(spread.id);
    if (origin == ctx.spread_origin_x.end()) continue;
    for (const doc::Page& page : spread.pages) {
      const double x0 = page.x + origin->second;
      if (page.side != doc::PageSide::kSingle && x >= x0 && x <= x0 + page.width) return std::pair{&page, x0};
    }
  }
  return std::nullopt;
}

// Placed relative to the spine, an object keeps its side of the text on
// both kinds of page; the composition holds such settings as those of a
// right-hand page and mirrors them on a left-hand one. Files do not say
// which page their settings describe, and no one reading fits them all: a
// note whose inside corner is 12 pt out from the text frame's right edge
// is written for a right-hand page, one whose left edge is 24.7 pt in from
// the page margins' left edge for a left-hand page, and both stand in
// the outside margin where their authoring program laid them out. That
// place decides: set as written on the page it lies on, the object's
// centre falls on the same side of its reference's centre as its laid-out
// place does, or the settings describe the facing page. The text frame and
// its columns are taken as the page's margin area, where a page's text
// stands. A place relative to the anchor alone, one on no page, or one
// that either reading fits alike tells nothing, and the settings are read
// for a right-hand page.
bool written_for_left_hand_page(const IdmlImportContext& ctx, const doc::CustomPosition& p, const Box& laid_out) {
  if (p.x_relative == doc::AnchorRelative::kAnchor) return false;
  const double centre = (laid_out.x0 + laid_out.x1) / 2;
  const auto at = facing_page_at(ctx, centre);
  if (!at) return false;
  const doc::Page& page = *at->first;
  const bool left_page = page.side == doc::PageSide::kLeft;
  double x0 = at->second, x1 = at->second + page.width;
  if (p.x_relative != doc::AnchorRelative::kPageEdge) {
    x0 += left_page ? page.margins.outside : page.margins.inside;
    x1 = std::max(x0, x1 - (left_page ? page.margins.inside : page.margins.outside));
  }
  static constexpr double kFactors[3] = {-0.5, 0, 0.5};
  const double from_reference = centre - (x0 + x1) / 2;
  const double as_written = kFactors[std::min<std::uint8_t>(p.ref_point, 8) % 3] * (x1 - x0) + p.x_offset -
                            kFactors[std::min<std::uint8_t>(p.object_point, 8) % 3] * (laid_out.x1 - laid_out.x0);
  constexpr double kTolerance = 0.5;
  if (std::abs(from_reference) < kTolerance || std::abs(as_written) < kTolerance) return false;
  const bool fits_as_written = (from_reference > 0) == (as_written > 0);
  return fits_as_written == left_page;
}

// A text frame on a facing page: its content's horizontal extent and its
// page, in the model's spread space.
struct FacingFrame {
  double x0 = 0, x1 = 0;
  const doc::Page* page = nullptr;
};

// The top-level text frames of the document spreads on facing pages, by
// id: each on the page that holds its centre.
std::unordered_map<std::uint64_t, FacingFrame> facing_text_frames(const IdmlImportContext& ctx) {
  std::unordered_map<std::uint64_t, FacingFrame> out;
  for (const doc::Spread& spread : ctx.spreads)
    for (const doc::ItemRef& ref : spread.items) {
      const doc::Item& item = *ref;
      if (!item.content.text()) continue;
      const Box area = doc::frame_content_area(item);
      const Point a = item.xf.apply({area.x0, area.y0}), b = item.xf.apply({area.x1, area.y1});
      const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), centre = (x0 + x1) / 2;
      for (const doc::Page& page : spread.pages)
        if (page.side != doc::PageSide::kSingle && centre >= page.x && centre <= page.x + page.width)
          out[item.id.value] = {x0, x1, &page};
    }
  return out;
}

// What speaks against a reading that places an object `width` wide by `p`,
// set beside each frame of its story on the frame's page as the
// composition sets it (the settings mirrored on a left-hand page): 2 for
// each page it runs off, 1 for each frame whose text it stands over.
int reading_cost(const doc::CustomPosition& p, double width, std::span<const std::uint64_t> frames,
                 const std::unordered_map<std::uint64_t, FacingFrame>& facing) {
  constexpr double kTolerance = 1;
  int cost = 0;
  for (std::uint64_t id : frames) {
    const auto found = facing.find(id);
    if (found == facing.end()) continue;
    const FacingFrame& f = found->second;
    const doc::Page& page = *f.page;
    const bool left_page = page.side == doc::PageSide::kLeft;
    double x0 = f.x0, x1 = f.x1;
    if (p.x_relative == doc::AnchorRelative::kPageEdge || p.x_relative == doc::AnchorRelative::kPageMargin) {
      x0 = page.x;
      x1 = page.x + page.width;
    }
    if (p.x_relative == doc::AnchorRelative::kPageMargin) {
      x0 += left_page ? page.margins.outside : page.margins.inside;
      x1 = std::max(x0, x1 - (left_page ? page.margins.inside : page.margins.outside));
    }
    const double left = doc::custom_position_left(left_page ? doc::mirrored_left_for_right(p) : p, x0, x1, width);
    if (left < page.x - kTolerance || left + width > page.x + page.width + kTolerance) cost += 2;
    if (std::min(left + width, f.x1) - std::max(left, f.x0) > kTolerance) ++cost;
  }
  return cost;
}

// Placed relative to the spine with no place laid out in the file, an
// object is read as the file's settings keep it on its page and beside the
// text. Files differ here too: ours write the settings for a right-hand
// page; files from elsewhere (testdokument.idml's marginal notes and
// page-wide bands) for a left-hand page with the horizontal offset
// leading away from the spine on both: a note's outside corner 24.7 pt out
// from the page margins, a band's 36 pt out, at the page's edge. Of the readings as
// written, with the points turned for the facing page, and with the points
// and the offset turned, the first that costs least is kept.
std::optional<doc::CustomPosition> reading_beside_the_text(const IdmlImportContext& ctx, const doc::CustomPosition& p,
                                                           double width, std::uint64_t story,
                                                           const std::unordered_map<std::uint64_t, FacingFrame>& facing) {
  if (p.x_relative == doc::AnchorRelative::kAnchor || !(width > 0)) return std::nullopt;
  const auto host = ctx.stories.find(StoryId{story});
  if (host == ctx.stories.end()) return std::nullopt;
  const std::span<const std::uint64_t> frames = host->second->frames;
  doc::CustomPosition turned_points = doc::mirrored_left_for_right(p);
  turned_points.x_offset = p.x_offset;
  const doc::CustomPosition readings[] = {p, turned_points, doc::mirrored_left_for_right(p)};
  std::size_t best = 0;
  int least = reading_cost(p, width, frames, facing);
  for (std::size_t i = 1; i < std::size(readings) && least > 0; ++i)
    if (const int cost = reading_cost(readings[i], width, frames, facing); cost < least) {
      best = i;
      least = cost;
    }
  if (best == 0) return std::nullopt;
  return readings[best];
}

}  // namespace

void settle_spine_relative_anchors(IdmlImportContext& ctx) {
  std::optional<std::unordered_map<std::uint64_t, FacingFrame>> facing;
  for (const AuthoredAnchor& authored : ctx.authored_anchors) {
    doc::Story* story = story_at(ctx, authored.place);
    if (!story || story->extras->objects.empty()) continue;
    for (Shared<doc::AnchoredObject>& object : story->extras.mut().objects.mut()) {
      if (object->item.id.value != authored.item) continue;
      const auto* p = std::get_if<doc::CustomPosition>(&object->position);
      if (!p) break;
      if (authored.laid_out) {
        if (written_for_left_hand_page(ctx, *p, authored.box))
          object.mut().position = doc::mirrored_left_for_right(*p);
        break;
      }
      if (!facing) facing = facing_text_frames(ctx);
      if (auto beside = reading_beside_the_text(ctx, *p, authored.box.x1 - authored.box.x0, authored.place.story,
                                                *facing))
        object.mut().position = *beside;
      break;
    }
  }
  ctx.authored_anchors.clear();
}

doc::Story import_nested_story(IdmlImportContext& ctx, const IdmlElement& e) {
  return build_story(ctx, 0, e, doc::default_para_format());
}

doc::Story import_cell_story(IdmlImportContext& ctx, const IdmlElement& e, const doc::ParaFormat& initial) {
  return build_story(ctx, 0, e, initial);
}

}  // namespace qw::idml
