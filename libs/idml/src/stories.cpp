// Story parts: paragraphs and character ranges with their text, breaks and
// special characters, and the objects that sit in the text at their marker
// characters (tables, footnotes, text anchors, cross-references, index
// markers, anchored objects).
#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/notes.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/doc/text_variables.hpp"
#include "qw/doc/xref.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

// The character at `i` and its length in bytes.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  // decode moves `next` past the character, so the difference is its length; `i` must be the start
  // of a character.
  std::size_t next = i;
  char32_t cp = utf8::decode(s, next);
  return {cp, next - i};
}

// For a marker that stands at `offset`, the result is its zero-based place among markers of the
// same kind, which is the index into the matching list in story extras. With such markers at bytes
// 0 and 7, the one at 7 gets 1. The scan starts at the beginning of the text on every call.
std::size_t count_before(std::string_view text, std::size_t offset, char32_t marker) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < offset && i < text.size();) {
    auto [cp, len] = decode_at(text, i);
    if (cp == marker) ++n;
    i += len;
  }
  return n;
}

// Must name the same characters as the break case in write_range: write() uses it to tell that a
// paragraph has already ended with a break's own Br.
bool is_break(char32_t c) { return c == doc::kColumnBreak || c == doc::kFrameBreak || c == doc::kPageBreak || c == doc::kOddPageBreak || c == doc::kEvenPageBreak; }

// Expects a character that is_break accepts; the default then stands for the even page break
// alone.
std::string_view break_type(char32_t c) {
  switch (c) {
    case doc::kColumnBreak: return "NextColumn";
    case doc::kFrameBreak: return "NextFrame";
    case doc::kPageBreak: return "NextPage";
    case doc::kOddPageBreak: return "NextOddPage";
    default: return "NextEvenPage";
  }
}

// Receives the characters of the first case in write_range. One added there without a case here
// gets "18".
std::string_view ace_data(char32_t c) {
  switch (c) {
    case 0xE001: return "19";
    case 0xE005: return "7";
    case 0xE006: return "8";
    default: return "18";  // page numbers: current, next, previous
  }
}

// The style name is copied, but `over` points into the story's run and owns nothing; null means no
// overrides.
struct Format {
  std::string style;
  const doc::CharAttrs* over = nullptr;
};

// An empty style name and "[None]" both lead to the built-in style without character formatting.
// The properties are finished before the range is handed back, so callers append their content
// after them, and insert_reference_mark counts on Properties being first.
XmlElement make_character_style_range(ExportContext& ctx, XmlElement parent, const Format& f) {
  XmlElement range = append_element(parent, "CharacterStyleRange");
  set_attr(range, "AppliedCharacterStyle",
           f.style.empty() || f.style == "[None]" ? std::string("CharacterStyle/$ID/[No character style]")
                                                   : format_idml_ref("CharacterStyle", kCharacterStyleNames, f.style));
  PropertyList props(range);
  static const doc::CharAttrs kNone;
  write_char_attrs(ctx, range, props, f.over ? *f.over : kNone);
  props.finish();
  return range;
}

// The walk over one story, writing into one paragraph element at a time.
class StoryWriter {
 public:
  // Keeps references only: context and story must outlive the writer.
  StoryWriter(ExportContext& ctx, const doc::Story& story) : ctx_(ctx), story_(story) {}

  void write(XmlElement parent) {
    auto ranges = doc::story_paragraph_ranges(story_);
    // An empty story still gets one paragraph, from 0 to 0, so its parent has a
    // ParagraphStyleRange and a footnote has a place for its mark.
    if (ranges.empty()) ranges.emplace_back(0, 0);
    static const doc::ParaFormat kDefault{};
    // Numbers of a list without a name start again after a paragraph that
    // is not numbered; in IDML such a list numbers on, so the paragraph
    // that starts again says so.
    bool numbered_before = false, interrupted = false;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      auto [p0, p1] = ranges[i];
      // There can be more ranges than stored paragraph formats; the surplus ones take the default
      // format and have no table.
      const bool own_format = i < story_.paras.size();
      const doc::ParaFormat& format = own_format ? story_.paras[i] : kDefault;
      XmlElement para = append_element(parent, "ParagraphStyleRange");
      set_attr(para, "AppliedParagraphStyle", format_idml_ref("ParagraphStyle", kParagraphStyleNames, format.style));
      {
        // The inner block ends the life of `props` before any character range is appended to the
        // paragraph.
        PropertyList props(para);
        write_para_attrs(ctx_, para, props, format.para, std::string_view(format.style));
        write_char_attrs(ctx_, para, props, format.chars);
      }
      // The list type may come from the paragraph's style, so the test needs the resolved
      // attributes, not the paragraph's own.
      const doc::ParaProps resolved = doc::resolve_paragraph_attrs(*ctx_.document.styles, format).para;
      if (resolved.list_type == doc::ListType::kNone) {
        interrupted = true;
      } else if (resolved.list_type == doc::ListType::kNumbers && resolved.list_name.empty() && p1 > p0) {
        // In the sequence numbered, plain, numbered, the third paragraph gets a restart at 1. A
        // paragraph with its own start_at is left alone but still clears the interruption. An
        // empty numbered paragraph changes neither flag, and a paragraph of another list type does
        // not interrupt.
        if (numbered_before && interrupted && !resolved.start_at) {
          set_attr(para, "NumberingContinue", "false");
          set_attr(para, "NumberingStartAt", "1");
        }
        numbered_before = true;
        interrupted = false;
      }
      // True means that no closing Br is needed: the paragraph is the last one, or it ends with a
      // break character, whose Br already ends it. A second Br would add an empty paragraph.
      bool end_flag = i + 1 == ranges.size();
      if (p1 > p0) {
        // p1 - 1 may fall inside a character, so it is moved back to that character's start: a
        // three-byte character ending at 9 is decoded from 6, not 8.
        const std::size_t last = std::max(p0, utf8::clamp_back(story_.text, p1 - 1));
        end_flag = end_flag || is_break(decode_at(story_.text, last).first);
      }
      // Must be set before write_range, because inline_marker finds a table through the paragraph
      // and not by counting markers.
      para_table_ = own_format ? format.table : std::nullopt;
      // cut never returns an empty list, so each paragraph gets at least one range; only the last
      // one may carry the closing Br.
      auto cuts = cut(p0, p1);
      for (std::size_t k = 0; k < cuts.size(); ++k)
        write_range(para, cuts[k].start, cuts[k].end, cuts[k].format, k + 1 == cuts.size() && !end_flag);
    }
  }

 private:
  // Byte offsets into the story text, with `end` excluded.
  struct CharRange {
    std::size_t start, end;
    Format format;
  };

  static Format format_of(const doc::CharRun& run) { return Format{run.format->style, &run.format->over}; }

  // Splits a paragraph where the character runs change. Runs hold lengths only, so their offsets
  // are summed up on the way: runs of 4 and 6 bytes and a paragraph from 2 to 8 give 2 to 4 and 4
  // to 8.
  std::vector<CharRange> cut(std::size_t p0, std::size_t p1) const {
    std::vector<CharRange> out;
    std::size_t r0 = 0;
    for (const auto& run : story_.chars) {
      std::size_t r1 = r0 + run.len;
      std::size_t lo = std::max(p0, r0), hi = std::min(p1, r1);
      if (lo < hi) out.push_back({lo, hi, format_of(run)});
      r0 = r1;
    }
    if (!out.empty()) return out;
    // An empty paragraph is its line feed: it takes the run that holds that,
    // not the one of the paragraph before, which ends where it starts. The
    // last paragraph, empty after a final line feed, takes the run before.
    Format f{"[None]", nullptr};
    const doc::CharRun* ending = nullptr;
    const doc::CharRun* holding = nullptr;
    r0 = 0;
    for (const auto& run : story_.chars) {
      std::size_t r1 = r0 + run.len;
      // For an empty paragraph at 3 between runs covering 0 to 3 and 3 to 9, the first run is
      // noted as `ending`, then the second is found as `holding` and wins. Runs of length 0 match
      // neither test.
      if (r0 <= p0 && p0 < r1) {
        holding = &run;
        break;
      }
      if (r0 < p0 && p0 == r1) ending = &run;
      r0 = r1;
    }
    // When no run touches the position, the story's last run is used, and "[None]" only if the
    // story has no runs.
    if (const doc::CharRun* run = holding ? holding : ending) f = format_of(*run);
    else if (!story_.chars.empty()) f = format_of(story_.chars.back());
    out.push_back({p0, p0, f});
    return out;
  }

  // One character range: its CharacterStyleRange and Content elements are
  // made as the first node that needs them arrives.
  void write_range(XmlElement para, std::size_t start, std::size_t end, const Format& f, bool closing_br) {
    // The open elements, the pending text and the counter belong to one call; anything left over
    // from the previous range would end up in the wrong element.
    para_ = para;
    format_ = &f;
    range_ = {};
    content_ = {};
    pending_.clear();
    outputs_ = 0;
    const std::string_view text = story_.text;
    for (std::size_t p = start; p < end;) {
      auto [c, len] = decode_at(text, p);
      switch (c) {
        case 0xE000: case 0xE001: case 0xE005: case 0xE006: case 0xE007: case 0xE008:
          // Pending text must be written first, or the instruction would come before it. Content
          // stays open, so text that follows goes on in the same element.
          close_text();
          append_processing_instruction(content(), "ACE", ace_data(c));
          break;
        case doc::kColumnBreak: case doc::kFrameBreak: case doc::kPageBreak: case doc::kOddPageBreak: case doc::kEvenPageBreak: {
          // The break gets a range of its own, since ParagraphBreakType applies to the whole
          // range. Text after it opens a new range. This bypasses range(), so outputs_ is raised
          // by hand.
          close_range();
          XmlElement br = make_character_style_range(ctx_, para_, *format_);
          set_attr(br, "ParagraphBreakType", break_type(c));
          append_element(br, "Br");
          ++outputs_;
          break;
        }
        case doc::kTableMarker: case doc::kTextAnchorMarker: case doc::kIndexRefMarker: case doc::kAnchoredObjectMarker:
          // Closes only Content: the marker's element becomes its sibling within the same range,
          // and later text needs a new Content.
          close_content();
          inline_marker(c, p);
          break;
        case doc::kFootnoteMarker: case doc::kCrossRefMarker:
          // These elements go directly under the paragraph or into a range of their own, so the
          // current range has to end first.
          close_range();
          between_marker(c, p);
          break;
        // Nothing is written for these, and the text on both sides runs on in the same Content.
        case doc::kEndnoteMarker: case doc::kEditorialNoteMarker: break;
        default:
          if (c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker && !reopens_as_itself(c)) {
            // IDML holds no definition of the document's own variables: the
            // text the variable shows stays in their place.
            if (auto value = doc::text_variable_marker_value(ctx_.document, c)) pending_.append(*value);
          } else {
            // Plain characters are collected, so a stretch of text becomes one text node instead
            // of one per character.
            pending_.append(text.substr(p, len));
          }
      }
      p += len;
    }
    close_content();
    // Reuses the open range; after a break, footnote or cross-reference there is none, so a new
    // one is made for the Br.
    if (closing_br) append_element(range(), "Br");
    // An empty range, or one whose markers wrote nothing, still leaves a CharacterStyleRange that
    // carries the format.
    if (outputs_ == 0) range();
    range_ = {};
  }

  XmlElement range() {
    if (!range_) {
      range_ = make_character_style_range(ctx_, para_, *format_);
      ++outputs_;
    }
    return range_;
  }
  XmlElement content() {
    if (!content_) content_ = append_element(range(), "Content");
    return content_;
  }
  void close_text() {
    if (pending_.empty()) return;
    with_text(content(), pending_);
    pending_.clear();
  }
  void close_content() {
    close_text();
    content_ = {};
  }
  // The three close functions build on each other: text, then Content, then range. Pending text
  // has to be flushed before a handle is dropped, or it would land in the next element.
  void close_range() {
    close_content();
    range_ = {};
  }

  // Markers whose element stays inside the current character range.
  void inline_marker(char32_t c, std::size_t p) {
    const std::string_view text = story_.text;
    if (c == doc::kTableMarker) {
      // A marker in a paragraph without a table, or with an id not found in extras, writes
      // nothing.
      if (!para_table_) return;
      auto it = story_.extras->tables.find(*para_table_);
      if (it == story_.extras->tables.end()) return;
      // A story with id 0 gets its table without a lookup of composed row heights; for others, a
      // table missing from that lookup gets an empty span.
      if (story_.id == 0) {
        write_table(ctx_, range(), *it->second);
        return;
      }
      const auto& heights = ctx_.composed_row_heights(story_.id);
      const auto rows = heights.find(it->first);
      write_table(ctx_, range(), *it->second,
                  rows == heights.end() ? std::span<const double>{} : std::span<const double>(rows->second));
      return;
    }
    // The marker's place among its kind picks the entry; each branch checks it against the list
    // size, and a marker without an entry writes nothing.
    std::size_t k = count_before(text, p, c);
    if (c == doc::kTextAnchorMarker) {
      if (k >= story_.extras->anchors.size()) return;
      const auto& anchor = *story_.extras->anchors[k];
      XmlElement d = append_element(range(), "HyperlinkTextDestination");
      // Notes and cells number their anchors 1, 2, ... each: an id written
      // already gives a destination of a fresh id, since a package holds
      // each Self once (a cross-reference to the id leads to the first).
      const bool first = ctx_.anchor_ids.insert(anchor.id).second;
      const std::uint64_t key = first ? anchor.id : ctx_.new_id();
      set_attr(d, "Self", first ? fmt::format("HyperlinkTextDestination/a{}", anchor.id)
                                : "HyperlinkTextDestination/" + u_ref(key));
      set_attr(d, "Name", anchor.name);
      set_attr(d, "Hidden", "false");
      // Keeps the low 32 bits of the key: 0x100000005 becomes 5.
      set_attr(d, "DestinationUniqueKey", dec(key & 0xFFFFFFFFu));
    } else if (c == doc::kIndexRefMarker) {
      if (k >= story_.extras->index_refs.size()) return;
      index_marker(*story_.extras->index_refs[k], k);
    } else {
      if (k >= story_.extras->objects.size()) return;
      anchored_object(*story_.extras->objects[k]);
    }
  }

  void index_marker(const doc::IndexRef& ref, std::size_t k) {
    if (ref.topics.empty()) return;
    // Registers every level of the path, so topics A, B give the paths A and A, B. try_emplace
    // keeps the sort key that came first for a path; a level without one gets an empty string.
    for (std::size_t level = 1; level <= ref.topics.size(); ++level) {
      std::vector<std::string> path(ref.topics.begin(), ref.topics.begin() + static_cast<std::ptrdiff_t>(level));
      std::string sort = level - 1 < ref.sort.size() ? ref.sort[level - 1] : std::string();
      ctx_.index_sort_keys.try_emplace(std::move(path), std::move(sort));
    }
    using K = doc::IndexRange::Kind;
    std::string_view type;
    switch (ref.range.kind) {
      // "See" only records a cross-reference and writes no PageReference; "See also" does both.
      case K::kSee: ctx_.index_xrefs.push_back({ref.topics, "See", ref.range.topic}); return;
      case K::kSeeAlso:
        ctx_.index_xrefs.push_back({ref.topics, "SeeAlso", ref.range.topic});
        type = "CurrentPage";
        break;
      case K::kCurrentPage: type = "CurrentPage"; break;
      case K::kToEndOfStory: type = "ToEndOfStory"; break;
      case K::kNextParagraphs: type = "ForNextNParagraphs"; break;
      case K::kSuppressPageRange: type = "SuppressPageNumbers"; break;
    }
    XmlElement e = append_element(range(), "PageReference");
    set_attr(e, "Self", u_ref(ctx_.new_id()));
    set_attr(e, "PageReferenceType", type);
    set_attr(e, "ReferencedTopic", index_topic_id(ref.topics));
    set_attr(e, "Id", dec(k + 1));
    if (ref.range.kind == K::kNextParagraphs) set_attr(e, "PageReferenceLimit", dec(ref.range.paragraphs));
  }

  void anchored_object(const doc::AnchoredObject& object) {
    // The item keeps its own transform here, without the spine and half-height shift that spread
    // items get.
    XmlElement e = write_page_item(ctx_, range(), object.item, object.item.xf);
    XmlElement s = append_element(e, "AnchoredObjectSetting");
    static constexpr std::string_view kPoints[] = {
        "TopLeftAnchor",    "TopCenterAnchor",    "TopRightAnchor",    "LeftCenterAnchor", "CenterAnchor",
        "RightCenterAnchor", "BottomLeftAnchor", "BottomCenterAnchor", "BottomRightAnchor"};
    static constexpr std::string_view kAlign[] = {"LeftAlign", "CenterAlign", "RightAlign"};
    if (const auto* in = std::get_if<doc::InlinePosition>(&object.position)) {
      set_attr(s, "AnchoredPosition", "InlinePosition");
      set_attr(s, "AnchorYoffset", num(in->y_offset));
    } else if (const auto* above = std::get_if<doc::AboveLinePosition>(&object.position)) {
      set_attr(s, "AnchoredPosition", "AboveLine");
      set_attr(s, "HorizontalAlignment", kAlign[std::min<std::size_t>(static_cast<std::size_t>(above->align), 2)]);
      set_attr(s, "AnchorSpaceAbove", num(above->space_before));
      set_attr(s, "AnchorYoffset", num(above->space_after));
    } else {
      // The third possibility must be a CustomPosition; std::get throws on any other type.
      const auto& custom = std::get<doc::CustomPosition>(object.position);
      // Only the anchor itself has different names for the two axes; the other references share
      // one.
      auto relative = [](doc::AnchorRelative r, bool vertical) -> std::string_view {
        switch (r) {
          case doc::AnchorRelative::kAnchor: return vertical ? "LineBaseline" : "AnchorLocation";
          case doc::AnchorRelative::kTextFrame: return "TextFrame";
          case doc::AnchorRelative::kColumnEdge: return "ColumnEdge";
          case doc::AnchorRelative::kPageMargin: return "PageMargins";
          case doc::AnchorRelative::kPageEdge: return "PageEdge";
        }
        return "AnchorLocation";
      };
      static constexpr std::string_view kVertical[] = {"TopAlign", "CenterAlign", "BottomAlign"};
      set_attr(s, "AnchoredPosition", "Anchored");
      set_attr(s, "AnchorPoint", kPoints[std::min<std::size_t>(custom.object_point, 8)]);
      set_attr(s, "HorizontalReferencePoint", relative(custom.x_relative, false));
      set_attr(s, "VerticalReferencePoint", relative(custom.y_relative, true));
      // ref_point counts a grid of three by three row by row: the remainder is the column, the
      // quotient the row. 5 gives RightAlign and CenterAlign, 7 gives CenterAlign and BottomAlign.
      set_attr(s, "HorizontalAlignment", kAlign[custom.ref_point % 3]);
      set_attr(s, "VerticalAlignment", kVertical[std::min(custom.ref_point / 3, 2)]);
      set_attr(s, "AnchorXoffset", num(custom.x_offset));
      set_attr(s, "AnchorYoffset", num(custom.y_offset));
      set_attr(s, "PinPosition", flag(custom.keep_within_column));
      if (custom.spine_relative) set_attr(s, "SpineRelative", "true");
    }
  }

  // Markers whose element stands between character ranges.
  void between_marker(char32_t c, std::size_t p) {
    if (c == doc::kFootnoteMarker) {
      // Notes are looked up by their own count, not by count_before as cross-references are.
      std::size_t k = doc::count_note_markers_before(story_, p);
      if (k >= story_.extras->notes.size()) return;
      footnote(*story_.extras->notes[k]);
    } else {
      std::size_t k = count_before(story_.text, p, c);
      if (k >= story_.extras->xrefs.size()) return;
      xref_source(*story_.extras->xrefs[k]);
    }
  }

  void footnote(const doc::Footnote& note) {
    XmlElement r = make_character_style_range(ctx_, para_, *format_);
    ++outputs_;
    static constexpr std::string_view kPositions[] = {"Normal",      "Superscript", "Subscript",    "OTSuperscript",
                                                      "OTSubscript", "OTNumerator", "OTDenominator"};
    const auto position = ctx_.document.footnote_options.ref_position;
    // A normal position writes no attribute, so the one from the character format, if any, stays.
    if (position != doc::Position::kNormal)
      set_attr(r, "Position", kPositions[std::min<std::size_t>(static_cast<std::size_t>(position), 6)]);
    XmlElement fn = append_element(r, "Footnote");
    {
      // The note's own text, written by a nested walk with the same context.
      StoryWriter inner(ctx_, note.text);
      // The nested writer has its own state, so the outer paragraph and format are untouched. It
      // must finish before the mark is inserted, which needs the first paragraph it wrote.
      inner.write(fn);
    }
    insert_reference_mark(fn, ctx_.document.footnote_options.separator);
  }

  // Follows the structure written by write(): paragraph, character range, Content. The result is
  // the ACE instruction, then the separator, then the note's text.
  static void insert_reference_mark(XmlElement footnote, std::string_view separator) {
    XmlElement first = footnote.first_child();
    if (!first) return;
    XmlElement range = first.child("CharacterStyleRange");
    if (!range) return;
    XmlElement content = range.child("Content");
    if (!content) {
      // First in the range, after its Properties, which stays first.
      XmlElement props = range.first_child();
      content = std::string_view(props.name()) == "Properties" ? range.insert_child_after("Content", props)
                                                               : range.prepend_child("Content");
    }
    XmlElement first_node = content.first_child();
    XmlElement pi = first_node ? content.insert_child_before(pugi::node_pi, first_node)
                               : content.append_child(pugi::node_pi);
    pi.set_name("ACE");
    pi.set_value("4");
    // Inserted after the instruction, and thus still ahead of any text already there. The copy
    // supplies the terminating null that a string_view does not promise.
    content.insert_child_after(pugi::node_pcdata, pi).set_value(std::string(separator).c_str());
  }

  void xref_source(const doc::CrossRef& xref) {
    std::string self = u_ref(ctx_.new_id());
    const auto& formats = ctx_.document.xref_formats;
    std::optional<std::size_t> j;
    // The format is found by name and referenced by its index; the first match counts, and without
    // one the reference is "n".
    for (std::size_t i = 0; i < formats.size(); ++i)
      if (formats[i].name == xref.format) {
        j = i;
        break;
      }
    const std::string text = compose::xref_display_text(ctx_.document, xref, nullptr);
    XmlElement source = append_element(para_, "CrossReferenceSource");
    ++outputs_;
    set_attr(source, "Self", self);
    set_attr(source, "AppliedFormat", j ? fmt::format("CrossReferenceFormat/f{}", *j) : std::string("n"));
    // The number comes from the list size before this source is added at the end, so the first is
    // "Cross-Reference 1".
    set_attr(source, "Name", fmt::format("Cross-Reference {}", ctx_.xref_sources.size() + 1));
    set_attr(source, "Hidden", "false");
    XmlElement c = make_character_style_range(ctx_, source, *format_);
    with_text(append_element(c, "Content"), text);
    // Pairs the source's id with its target in the shared context. `self` is moved from, so this
    // must stay its last use.
    ctx_.xref_sources.emplace_back(std::move(self), xref.target);
  }

  // A text variable marker names the variable by its place in the list;
  // the file opens with the default variables, so a marker of one of them,
  // unchanged in its place, is still that variable when the file is read.
  bool reopens_as_itself(char32_t c) const {
    // The caller has checked that `c` is in the marker range. The third marker has index 2 and is
    // kept only if entry 2 of the document equals entry 2 of the defaults.
    const std::size_t index = c - doc::kFirstTextVariableMarker;
    return index < defaults_.size() && index < ctx_.document.text_variables.size() &&
           ctx_.document.text_variables[index] == defaults_[index];
  }

  ExportContext& ctx_;
  const doc::Story& story_;
  const std::vector<doc::TextVariable> defaults_ = doc::default_text_variables();
  std::optional<std::uint64_t> para_table_;
  XmlElement para_;
  // Points into the list of cuts held by write(), so it is valid only during write_range.
  const Format* format_ = nullptr;
  XmlElement range_;
  XmlElement content_;
  // Text read but not yet written to the document; close_text empties it.
  std::string pending_;
  // Elements written directly under the paragraph in this call of write_range; 0 at the end makes
  // it add an empty range.
  std::size_t outputs_ = 0;
};

}  // namespace

// Each call makes a new writer, so list numbering flags do not carry over from one story to the
// next.
void write_story_content(ExportContext& ctx, XmlElement parent, const doc::Story& story) {
  StoryWriter(ctx, story).write(parent);
}

void write_story(ExportContext& ctx, XmlElement parent, const doc::Story& story) {
  XmlElement e = append_element(parent, "Story");
  set_attr(e, "Self", u_ref(story.id));
  const auto& toc = ctx.document.toc;
  // Only the story that holds the document's table of contents refers to the TOC style.
  set_attr(e, "AppliedTOCStyle",
           toc && toc->story == story.id ? std::string("TOCStyle/Table of Contents") : std::string("n"));
  set_attr(e, "TrackChanges", "false");
  set_attr(e, "StoryTitle", "$ID/");
  XmlElement pref = append_element(e, "StoryPreference");
  set_attr(pref, "OpticalMarginAlignment", "false");
  set_attr(pref, "OpticalMarginSize", "12");
  set_attr(pref, "FrameType", "TextFrameType");
  set_attr(pref, "StoryOrientation", story.vertical ? "Vertical" : "Horizontal");
  // Any direction other than left to right is written as right to left.
  set_attr(pref, "StoryDirection",
           story.direction == doc::TextDirection::kLeftToRight ? "LeftToRightDirection" : "RightToLeftDirection");
  write_story_content(ctx, e, story);
}

}  // namespace qw::idml
