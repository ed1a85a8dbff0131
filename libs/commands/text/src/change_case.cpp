// Change of case: the selected text, or the stories of the selected
// frames, in upper, lower, title or sentence case, keeping its formatting.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include <algorithm>

#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "type_edit.hpp"

namespace qw::commands {
namespace {

using CaseFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// The full case mapping of one character in the root locale, as UTF-8.
std::string map_case(char32_t c, CaseFn mapping) {
  UChar source[2] = {0, 0};
  int32_t length = 0;
  UBool error = false;
  U16_APPEND(source, length, 2, static_cast<UChar32>(c), error);
  UChar mapped[8] = {};
  UErrorCode status = U_ZERO_ERROR;
  const int32_t mapped_length = mapping(mapped, 8, source, length, "", &status);
  std::string out;
  if (U_FAILURE(status) || error) {
    out.resize(4);
    std::size_t n = 0;
    U8_APPEND_UNSAFE(out.data(), n, static_cast<UChar32>(c));
    out.resize(n);
    return out;
  }
  for (int32_t i = 0; i < mapped_length;) {
    UChar32 m;
    U16_NEXT(mapped, i, mapped_length, m);
    char buffer[4];
    std::size_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, m);
    out.append(buffer, n);
  }
  return out;
}

int32_t to_upper(UChar* dest, int32_t capacity, const UChar* src, int32_t length, const char* locale,
                 UErrorCode* status) {
  return u_strToUpper(dest, capacity, src, length, locale, status);
}
int32_t to_lower(UChar* dest, int32_t capacity, const UChar* src, int32_t length, const char* locale,
                 UErrorCode* status) {
  return u_strToLower(dest, capacity, src, length, locale, status);
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto category = u_charType(static_cast<UChar32>(c));
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) || category == U_DECIMAL_DIGIT_NUMBER ||
         category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

// Georgian letters keep their lower (mkhedruli) form where others take a
// capital.
bool is_georgian(char32_t c) {
  return (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF) || (c >= 0x2D00 && c <= 0x2D2F);
}

std::string starting_case(char32_t c) { return map_case(c, is_georgian(c) ? to_lower : to_upper); }

// One stretch to replace: [start, end) of the text and its new text.
struct CaseStretch {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
};

// The stretches of [start, end) whose case mapping differs from the text,
// never across a run boundary, so each keeps its run's format. Markers
// (private-use characters) map to themselves and are never replaced.
std::vector<CaseStretch> changed_stretches(const doc::Story& text, std::size_t start, std::size_t end,
                                           TextCase text_case) {
  const std::string_view source = std::string_view(text.text).substr(start, end - start);
  const std::vector<CaseReplacement> replacements = case_replacements(source, text_case);
  std::vector<std::size_t> run_ends;
  std::size_t at = 0;
  for (const doc::CharRun& run : text.chars) run_ends.push_back(at += run.len);
  std::vector<CaseStretch> out;
  bool open = false;
  for (const CaseReplacement& r : replacements) {
    const std::size_t from = start + r.offset;
    const std::size_t to = from + r.length;
    if (r.text == source.substr(r.offset, r.length)) {
      open = false;
      continue;
    }
    const bool run_boundary = std::ranges::binary_search(run_ends, from);
    if (open && out.back().end == from && !run_boundary) {
      out.back().end = to;
      out.back().text += r.text;
    } else {
      out.push_back({from, to, r.text});
    }
    open = true;
  }
  return out;
}

}  // namespace

std::optional<TextCase> text_case_from_name(std::string_view name) {
  if (name == "upper") return TextCase::kUpper;
  if (name == "lower") return TextCase::kLower;
  if (name == "title") return TextCase::kTitle;
  if (name == "sentence") return TextCase::kSentence;
  return std::nullopt;
}

std::vector<CaseReplacement> case_replacements(std::string_view text, TextCase text_case) {
  std::vector<CaseReplacement> out;
  char32_t previous = U' ';
  bool sentence_start = true;
  for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
    const int32_t offset = i;
    UChar32 read;
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), read);
    const char32_t c = read < 0 ? U'\uFFFD' : static_cast<char32_t>(read);
    std::string mapped;
    if (read < 0) {
      mapped = std::string(text.substr(offset, i - offset));  // a broken byte stays as it is
    } else {
      switch (text_case) {
        case TextCase::kUpper:
          mapped = map_case(c, to_upper);
          break;
        case TextCase::kLower:
          mapped = map_case(c, to_lower);
          break;
        case TextCase::kTitle: {
          const bool starts_word = !is_alphanumeric(previous) && previous != U'\'' && previous != U'\u2019';
          mapped = starts_word ? starting_case(c) : map_case(c, to_lower);
          break;
        }
        case TextCase::kSentence:
          mapped = sentence_start && is_alphanumeric(c) ? starting_case(c) : map_case(c, to_lower);
          break;
      }
    }
    out.push_back({static_cast<std::size_t>(offset), static_cast<std::size_t>(i - offset), std::move(mapped)});
    if (is_alphanumeric(c))
      sentence_start = false;
    else if (c == U'.' || c == U'!' || c == U'?' || c == U'\n' || c == U'\u2028')
      sentence_start = true;
    previous = c;
  }
  return out;
}

namespace {

// Each range in the case asked for, in a copy of the document; a selection
// over a range keeps covering its text as the text's length changes.
CommandResult apply_type_change_case(Engine& engine, const std::vector<engine::TextRange>& ranges, TextCase text_case) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  TextEdit edit(**found);
  for (const engine::TextRange& range : ranges) {
    doc::Story* text = range_text_mut(edit.document, range);
    if (!text) continue;
    const std::size_t start = std::min(range.start, text->text.size());
    const std::size_t end = std::min(range.end, text->text.size());
    const std::size_t s = doc::normalize_offset(text->text, start);
    const std::size_t e = std::max(s, doc::normalize_offset(text->text, end));
    std::vector<CaseStretch> stretches = changed_stretches(*text, s, e, text_case);
    // Stretches are cut to [start, end): a range starting inside a
    // character leaves that character alone.
    std::erase_if(stretches, [&](const CaseStretch& c) { return c.start < start || c.end > end; });
    std::int64_t change = 0;
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
      doc::replace_range_with_text(*text, it->start, it->end, it->text);
      change += static_cast<std::int64_t>(it->text.size()) - static_cast<std::int64_t>(it->end - it->start);
    }
    std::optional<engine::TextCaret>& caret = edit.selection.text;
    if (caret && caret->story == range.story && caret->cell == range.cell && caret->anchor != caret->focus) {
      std::size_t& larger = caret->anchor > caret->focus ? caret->anchor : caret->focus;
      larger = static_cast<std::size_t>(
          std::max<std::int64_t>(static_cast<std::int64_t>(end) + change, static_cast<std::int64_t>(start)));
    }
  }
  edit.commit(engine);
  return json::Value(nullptr);
}

}  // namespace

CommandResult cmd_type_change_case(Engine& engine, const engine::DeclaredView& params) {
  const std::string name(engine::text_member(params, "case").value_or("upper"));
  const std::optional<TextCase> text_case = text_case_from_name(name);
  if (!text_case) return fail(engine::invalid_params_error_owned("type.changeCase", fmt::format("unknown case `{}`", name)));
  return apply_type_change_case(engine, engine::collect_selected_text_ranges(engine), *text_case);
}

}  // namespace qw::commands
