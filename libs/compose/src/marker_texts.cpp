/*
 * Turns the marker characters of one paragraph into the text or box each stands for, and takes two
 * paragraph metrics from resolved attributes. Both map builders rest on one search that lists a
 * marker's offsets inside the paragraph and counts those before it. That count ties the k-th
 * marker of the paragraph to its number or object in the whole story. Nothing is kept between
 * calls, so paragraphs can be asked for in any order.
 */
#include "marker_texts.hpp"

#include "qw/base/utf8.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::compose {

namespace {

// Offsets of `marker` in [start, end), and how many come before `start`.
// Every paragraph asks for the markers before it, so the text is searched
// for the marker's bytes rather than read character by character: a
// story's text is UTF-8, where a character's bytes are found only where
// that character starts.
std::vector<std::uint64_t> markers_in(std::string_view text, char32_t marker, std::uint64_t start, std::uint64_t end,
                                      std::uint64_t& before) {
  std::vector<std::uint64_t> out;
  before = 0;
  // Clamping first also keeps the sum below from wrapping when a caller passes a huge `end`.
  end = std::min<std::uint64_t>(end, text.size());
  const std::string bytes = utf8::encode(marker);
  // A marker that starts before `end` counts, whatever follows it.
  const std::string_view read = text.substr(0, std::min(text.size(), end + bytes.size() - 1));
  // When nothing is left, find gives npos, which is not below `end`, so one test ends the loop
  // both ways. With a three-byte marker and `end` 10 the view holds 12 bytes, so a marker at 9 is
  // still matched whole.
  for (std::size_t at = read.find(bytes); at < end; at = read.find(bytes, at + bytes.size())) {
    if (at < start)
      ++before;
    else
      out.push_back(at);
  }
  return out;
}

}  // namespace

std::map<std::uint64_t, std::string> endnote_reference_texts(const doc::EndnoteOptions& options,
                                                             std::uint64_t endnotes_before_story,
                                                             std::string_view story_text, std::uint64_t start,
                                                             std::uint64_t end) {
  std::map<std::uint64_t, std::string> out;
  std::uint64_t before = 0;
  std::vector<std::uint64_t> at = markers_in(story_text, doc::kEndnoteMarker, start, end, before);
  // With start_at 1, four endnotes in earlier stories and two earlier in this one, the paragraph's
  // first endnote is number 7.
  const std::uint64_t first = options.start_at + endnotes_before_story + before;
  for (std::size_t k = 0; k < at.size(); ++k) {
    const std::uint64_t number = first + k;
    // The sum is kept in 64 bits and held at the largest 32-bit number, so a huge count repeats
    // that number instead of wrapping to a small one.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX));
    out[at[k]] = options.prefix + doc::format_number_in_style(options.style, n) + options.suffix;
  }
  return out;
}

std::map<std::uint64_t, AnchoredBox> anchored_object_boxes(const doc::Story& story, std::uint64_t start,
                                                           std::uint64_t end) {
  std::map<std::uint64_t, AnchoredBox> out;
  if (story.extras->objects.empty()) return out;
  std::uint64_t before = 0;
  std::vector<std::uint64_t> at = markers_in(story.text, doc::kAnchoredObjectMarker, start, end, before);
  for (std::size_t k = 0; k < at.size(); ++k) {
    const std::size_t index = before + k;
    // Markers and objects pair up by order alone. Once the index passes the last object, the
    // markers after it have none either, so they get no entry.
    if (index >= story.extras->objects.size()) break;
    const doc::AnchoredObject& obj = *story.extras->objects[index];
    const Box b = doc::item_bounds(obj.item);
    AnchoredBox box;
    box.object = index;
    box.width = b.width();
    box.height = b.height();
    if (const auto* in = std::get_if<doc::InlinePosition>(&obj.position)) {
      box.y_offset = in->y_offset;
    } else if (const auto* above = std::get_if<doc::AboveLinePosition>(&obj.position)) {
      box.in_line = false;
      // Only the spacing goes here; the object's own height stays in `height`, so a reader must
      // add the two for the full room above the line.
      box.space_above = above->space_before + above->space_after;
    } else {
      box.custom = true;
    }
    out[at[k]] = box;
  }
  return out;
}

double paragraph_end_leading(const doc::Styles& styles, const doc::Story& story, std::uint64_t end,
                             const doc::CharProps& paragraph_chars, double auto_leading) {
  doc::CharProps props = paragraph_chars;
  std::uint64_t offset = 0;
  for (const doc::CharRun& run : story.chars) {
    // An end offset on the border of two runs belongs to the later one. With runs of 5 and 3
    // bytes, 5 falls in the second run and 8 in none, which leaves the paragraph's own attributes.
    if (end >= offset && end < offset + run.len) {
      props = doc::resolve_char_attrs(styles, paragraph_chars, run);
      break;
    }
    offset += run.len;
  }
  if (props.leading.kind == doc::Leading::Kind::kPoints) return props.leading.value;
  return props.size * auto_leading;
}

double paragraph_cap_height(const fonts::FontFaceRef& face, const doc::CharProps& chars) {
  // Without a face or a usable em size there is nothing to scale by, and 0 is returned. Otherwise
  // a cap height of 700 in an em of 1000 gives 7 at size 10 and a vertical scale of 1.
  if (!face || face->units_per_em <= 0) return 0;
  return face->cap_height / face->units_per_em * chars.size * chars.v_scale;
}

}  // namespace qw::compose
