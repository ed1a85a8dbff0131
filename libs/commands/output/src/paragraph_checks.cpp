#include "paragraph_checks.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/grep_styles.hpp"
#include "qw/compose/missing_fonts.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/text_compare.hpp"

namespace qw::commands {

PreflightMemo::PreflightMemo() : stories(std::make_unique<Stories>()) {}
PreflightMemo::~PreflightMemo() = default;
void PreflightMemo::clear() {
  stories->stories.clear();
  stories->graphics.clear();
}

namespace {

bool is_rtl_char(char32_t c) {
  const UCharDirection d = u_charDirection(static_cast<UChar32>(c));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

// No ASCII character is written right to left, so only the other
// characters are decoded and looked up.
bool has_rtl(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    if (is_rtl_char(utf8::decode(text, at))) return true;
  }
  return false;
}

const char* diacritic_name(doc::DiacriticPosition p) {
  switch (p) {
    case doc::DiacriticPosition::kOpenTypeFromBaseline: return "OpenTypeFromBaseline";
    case doc::DiacriticPosition::kLoose: return "Loose";
    case doc::DiacriticPosition::kMedium: return "Medium";
    case doc::DiacriticPosition::kTight: return "Tight";
    default: return "";
  }
}

void add_once(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// The findings of the paragraph of `story` with format `format` whose text
// is [start, end); `runs` as compose::paragraph_font_families moves it.
ParagraphFindings read_paragraph(const doc::Document& d, const doc::Story& story, const doc::ParaFormat& format,
                                 std::uint64_t start, std::uint64_t end, compose::RunCursor& runs) {
  ParagraphFindings found;
  // Read in place where the paragraph lies in one piece of the text.
  std::string held;
  const std::optional<std::string_view> in_place = story.text.view(start, end - start);
  if (!in_place) held = story.text.substr(start, end - start);
  const std::string_view text = in_place ? *in_place : std::string_view(held);
  const doc::ResolvedParagraph para = doc::resolve_paragraph_attrs(*d.styles, format);
  compose::paragraph_font_families(d, story, para, start, end, runs, found.families);
  const bool rtl = has_rtl(text);
  if (rtl) {
    const std::string& aj = para.para.arabic_justification;
    if (!aj.empty() && aj != "DefaultJustification")
      add_once(found.notes, fmt::format("Arabic justification policy `{}` is preserved; vendor-specific Naskh/Arabic "
                                        "algorithms are not implemented",
                                        aj));
    if (para.para.paragraph_kashida_width && aj != "DefaultJustification")
      add_once(found.notes, "Paragraph Kashida width preset is preserved; automatic elongation uses the engine's "
                            "bounded allocation");
  }
  // A GREP style whose pattern runs away lays its style over nothing: the
  // page shows the paragraph as if it had none, so it is said here.
  for (const doc::GrepStyle& g : para.para.grep_styles)
    if (!g.style.empty() && !g.pattern.empty())
      if (std::optional<std::string> gave_up = compose::grep_style_gave_up(g, text, 0, text.size()))
        add_once(found.notes, *gave_up);
  const std::string& moji = para.para.mojikumi;
  if (!moji.empty() && moji != "None" && moji != "Nothing")
    add_once(found.notes, fmt::format("Mojikumi `{}` is preserved, but its spacing table is not applied", moji));
  if (!para.para.kinsoku_type.empty())
    add_once(found.notes, fmt::format("Kinsoku priority `{}` is preserved, but push-in/push-out priority is not applied",
                                      para.para.kinsoku_type));
  if (!rtl) return found;
  // The runs holding characters of the paragraph: the cursor stands at the
  // first that reaches past its start.
  const auto& chars = std::as_const(story.chars);
  std::uint64_t at = runs.start;
  for (std::size_t r = runs.index; r < chars.size() && at < end; ++r) {
    const doc::CharRun& run = chars[r];
    const std::uint64_t from = std::max<std::uint64_t>(at, start);
    const std::uint64_t to = std::min<std::uint64_t>(at + run.len, end);
    at += run.len;
    if (to <= from || !has_rtl(text.substr(from - start, to - from))) continue;
    const doc::CharProps props = doc::resolve_char_attrs(*d.styles, para.chars, run);
    if (props.diacritic_position != doc::DiacriticPosition::kDefault &&
        props.diacritic_position != doc::DiacriticPosition::kOpenType)
      add_once(found.notes, fmt::format("Diacritic preset `{}` is preserved; font OpenType anchors and explicit offsets "
                                        "are used",
                                        diacritic_name(props.diacritic_position)));
    static constexpr std::string_view kForms[] = {"None", "Final", "Medial", "Initial", "Isolated", "Calculate"};
    const std::string& form = props.positional_form;
    if (!form.empty() && std::find(std::begin(kForms), std::end(kForms), form) == std::end(kForms))
      add_once(found.notes, fmt::format("Unknown positional form `{}` is preserved but not applied", form));
  }
  return found;
}

void count_notes(std::map<std::string, std::size_t>& notes, const ParagraphFindings& p, bool add) {
  for (const std::string& note : p.notes) {
    if (add) {
      ++notes[note];
    } else if (auto it = notes.find(note); it != notes.end() && --it->second == 0) {
      notes.erase(it);
    }
  }
}

template <class It>
std::vector<std::string> families_in_order(It first, It last) {
  std::vector<std::string> out;
  for (; first != last; ++first)
    for (const std::string& family : first->families) add_once(out, family);
  return out;
}

void read_whole(const doc::Document& d, const doc::StoryRef& ref, StoryParagraphs& f) {
  const doc::Story& story = *ref;
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(story);
  const std::size_t n = std::min(ranges.size(), story.paras.size());
  f.paragraphs.clear();
  f.paragraphs.reserve(n);
  f.notes.clear();
  compose::RunCursor runs;
  for (std::size_t p = 0; p < n; ++p) {
    const auto [start, end] = ranges[p];
    f.paragraphs.push_back(read_paragraph(d, story, story.paras[p], start, end, runs));
    f.paragraphs.back().bytes = (p + 1 < ranges.size() ? ranges[p + 1].first : story.text.size()) - start;
    count_notes(f.notes, f.paragraphs.back(), true);
  }
  f.whole = ranges.size() == story.paras.size();
  f.families = families_in_order(f.paragraphs.begin(), f.paragraphs.end());
  f.story = ref.ptr();
  f.styles = d.styles.ptr();
}

// How many bytes from the start (or the end) of two stories' texts the
// character runs give the same format record, at most `limit`.
std::uint64_t same_run_bytes(const doc::Story& a, const doc::Story& b, std::uint64_t limit, bool from_end) {
  const auto& ra = std::as_const(a.chars);
  const auto& rb = std::as_const(b.chars);
  auto run = [from_end](const auto& runs, std::size_t i) -> const doc::CharRun& {
    return runs[from_end ? runs.size() - 1 - i : i];
  };
  std::size_t i = 0, j = 0;
  std::uint64_t before_i = 0, before_j = 0;  // bytes of the runs passed over
  std::uint64_t at = 0;
  while (at < limit) {
    while (i < ra.size() && before_i + run(ra, i).len <= at) before_i += run(ra, i++).len;
    while (j < rb.size() && before_j + run(rb, j).len <= at) before_j += run(rb, j++).len;
    if (i == ra.size() || j == rb.size() || !run(ra, i).format.same_as(run(rb, j).format)) break;
    at = std::min(before_i + run(ra, i).len, before_j + run(rb, j).len);
  }
  return std::min(at, limit);
}

// The findings of the story an edit made of the one `f` holds, from those
// of its paragraphs before and after the change; false when they cannot be
// taken over (then every paragraph is read).
bool read_changes(const doc::Document& d, const doc::StoryRef& ref, StoryParagraphs& f) {
  const doc::Story& was = *f.story;
  const doc::Story& now = *ref;
  if (!f.whole || f.styles != d.styles.ptr() || was.paras.size() != f.paragraphs.size()) return false;
  const doc::PieceText& old_text = was.text;
  const doc::PieceText& text = now.text;
  const std::size_t common = std::min(old_text.size(), text.size());
  const std::size_t same_start = doc::same_bytes(old_text, text, common, false);
  const std::size_t same_end = doc::same_bytes(old_text, text, common - same_start, true);
  const std::uint64_t head = same_run_bytes(was, now, same_start, false);
  const std::uint64_t tail = same_run_bytes(was, now, same_end, true);
  const std::size_t old_count = was.paras.size(), count = now.paras.size();
  const std::size_t both = std::min(old_count, count);
  std::size_t formats_head = both, formats_tail = both;
  if (!was.paras.shares(now.paras)) {
    formats_head = 0;
    while (formats_head < both && was.paras.same_record(formats_head, now.paras, formats_head)) ++formats_head;
    formats_tail = 0;
    while (formats_tail < both &&
           was.paras.same_record(old_count - 1 - formats_tail, now.paras, count - 1 - formats_tail))
      ++formats_tail;
  }
  // The paragraphs before the change keep their findings when their text and
  // the line feed after it agree; those after it when the line feed before
  // them and their text agree. The last paragraph has no line feed after it.
  std::size_t kept_head = 0;
  std::uint64_t start = 0;
  while (kept_head + 1 < old_count && kept_head < formats_head && start + f.paragraphs[kept_head].bytes <= head)
    start += f.paragraphs[kept_head++].bytes;
  std::size_t kept_tail = 0;
  std::uint64_t old_end = old_text.size();
  while (kept_head + kept_tail + 1 < old_count && kept_tail < formats_tail) {
    const std::uint64_t bytes = f.paragraphs[old_count - 1 - kept_tail].bytes;
    if (old_text.size() - (old_end - bytes) + 1 > tail) break;
    old_end -= bytes;
    ++kept_tail;
  }
  // The paragraphs between, read again in the new text.
  const std::uint64_t end = text.size() - (old_text.size() - old_end);
  const std::uint64_t stop = kept_tail ? end - 1 : end;
  if (start > stop || (kept_tail && text[stop] != '\n')) return false;
  std::vector<ParagraphFindings> middle;
  compose::RunCursor runs;
  for (std::uint64_t at = start;;) {
    // The next line feed before `stop`, if any.
    const std::size_t lf = at < stop ? text.find('\n', at) : doc::PieceText::npos;
    const std::uint64_t para_end = lf == doc::PieceText::npos || lf >= stop ? stop : lf;
    const std::size_t index = kept_head + middle.size();
    if (index + kept_tail >= count) return false;
    middle.push_back(read_paragraph(d, now, now.paras[index], at, para_end, runs));
    middle.back().bytes = para_end - at + (para_end < text.size() ? 1 : 0);
    if (para_end == stop) break;
    at = para_end + 1;
  }
  if (kept_head + middle.size() + kept_tail != count) return false;

  const auto gone_first = f.paragraphs.begin() + static_cast<std::ptrdiff_t>(kept_head);
  const auto gone_last = f.paragraphs.end() - static_cast<std::ptrdiff_t>(kept_tail);
  // The order in which the story's families are first met changes only when
  // the changed paragraphs meet theirs in another order.
  const bool same_order = families_in_order(gone_first, gone_last) == families_in_order(middle.begin(), middle.end());
  for (auto it = gone_first; it != gone_last; ++it) count_notes(f.notes, *it, false);
  for (const ParagraphFindings& p : middle) count_notes(f.notes, p, true);
  const std::size_t gone = static_cast<std::size_t>(gone_last - gone_first);
  const std::size_t overwritten = std::min(gone, middle.size());
  std::move(middle.begin(), middle.begin() + static_cast<std::ptrdiff_t>(overwritten), gone_first);
  const auto after = gone_first + static_cast<std::ptrdiff_t>(overwritten);
  if (gone > overwritten)
    f.paragraphs.erase(after, after + static_cast<std::ptrdiff_t>(gone - overwritten));
  else
    f.paragraphs.insert(after, std::make_move_iterator(middle.begin() + static_cast<std::ptrdiff_t>(overwritten)),
                        std::make_move_iterator(middle.end()));
  if (!same_order) f.families = families_in_order(f.paragraphs.begin(), f.paragraphs.end());
  f.story = ref.ptr();
  return true;
}

}  // namespace

void check_story_paragraphs(const doc::Document& document, const doc::StoryRef& story, StoryParagraphs& findings) {
  if (findings.story == story.ptr() && findings.styles == document.styles.ptr()) return;
  if (findings.story && read_changes(document, story, findings)) return;
  read_whole(document, story, findings);
}

}  // namespace qw::commands
