// Limited PCRE2 matching for patterns from outside input.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "qw/compose/grep_matcher.hpp"

#include <pcre2.h>

#include "qw/base/utf8.hpp"

namespace qw::compose {

namespace {

// Generous for any sensible search over a long story; a pattern that
// backtracks catastrophically reaches them within milliseconds.
constexpr std::uint32_t kMatchLimit = 10'000'000;
// This caps how deeply backtracking may nest, while the match limit above caps the total work.
constexpr std::uint32_t kDepthLimit = 100'000;
// PCRE2 counts this limit in kibibytes, not bytes.
constexpr PCRE2_SIZE kHeapLimitKib = 64'000;
constexpr PCRE2_SIZE kMaxPatternBytes = 1 << 20;

// Serves both kinds of PCRE2 code, the positive ones from compiling and the negative ones from
// matching. A code the library has no text for comes back as its number.
std::string pcre2_message(int code) {
  PCRE2_UCHAR message[256];
  if (pcre2_get_error_message(code, message, sizeof message) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(message);
}

}  // namespace

// Owns the three PCRE2 objects. The free functions accept null, so an early return from compile
// releases whatever had been made by then. The match data is overwritten by each find, so its
// offsets must be copied out before the next one.
struct GrepMatcher::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_match_data* data = nullptr;
  ~Compiled() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

Res<GrepMatcher> GrepMatcher::compile(std::string_view pattern, const GrepOptions& options) {
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> compile_context(
      pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (!compile_context) return error("out of memory");
  // With PCRE2_MULTILINE this decides where ^ and $ match and what a dot stops at; the library's
  // own default depends on how it was built.
  pcre2_set_newline(compile_context.get(), PCRE2_NEWLINE_LF);
  pcre2_set_max_pattern_length(compile_context.get(), kMaxPatternBytes);

  // PCRE2_UCP gives \w, \d and \b their Unicode meaning. PCRE2_MATCH_INVALID_UTF lets a search
  // pass over malformed bytes in the text instead of failing. \C is refused because it matches a
  // single byte and could end a match inside a character.
  std::uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
  if (options.caseless) flags |= PCRE2_CASELESS;
  int code = 0;
  PCRE2_SIZE at = 0;
  auto compiled = std::make_shared<Compiled>();
  compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &code, &at,
                                 compile_context.get());
  if (!compiled->code) return error(pcre2_message(code) + " at offset " + std::to_string(at));
  // A leading (*CR), (*ANY) or similar would make other characters line ends.
  std::uint32_t newline = 0;
  pcre2_pattern_info(compiled->code, PCRE2_INFO_NEWLINE, &newline);
  if (newline != PCRE2_NEWLINE_LF) return error("only the line feed may end a line");
  compiled->context = pcre2_match_context_create(nullptr);
  // Sized from the pattern, so there is a pair for the whole match and for each group, and find
  // never gets the zero result that means too few pairs.
  compiled->data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
  if (!compiled->context || !compiled->data) return error("out of memory");
  pcre2_set_match_limit(compiled->context, kMatchLimit);
  pcre2_set_depth_limit(compiled->context, kDepthLimit);
  pcre2_set_heap_limit(compiled->context, kHeapLimitKib);
  GrepMatcher matcher;
  matcher.compiled_ = std::move(compiled);
  return matcher;
}

// An error, an empty optional and a match are three different results: a limit that was reached is
// an error, not "no match". The whole text is passed along with the offset, so lookbehind and \b
// see what precedes it: \bcat does not match in "concat" from 3, because an "n" stands before.
Res<std::optional<GrepMatch>> GrepMatcher::find(std::string_view text, std::size_t from) const {
  if (from > text.size()) return std::optional<GrepMatch>();
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0,
                             compiled_->data, compiled_->context);
  // PCRE2_ERROR_NOMATCH is negative too, so it has to be tested before the general error case.
  if (rc == PCRE2_ERROR_NOMATCH) return std::optional<GrepMatch>();
  if (rc < 0) return error(pcre2_message(rc));
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled_->data);
  const std::uint32_t pairs = pcre2_get_ovector_count(compiled_->data);
  GrepMatch match;
  match.start = ovector[0];
  match.end = ovector[1];
  // \K may put the start after the end; such a match is read as empty.
  if (match.end < match.start) match.end = match.start;
  // Entry i - 1 holds group i, and groups that took no part keep an empty entry so the numbering
  // holds. For (a)|(b)|(c) on "b", rc is 3: group 1 is unset, group 2 is 0 to 1, and group 3 is
  // empty because 3 >= rc.
  for (std::uint32_t i = 1; i < pairs && i <= group_count(); ++i) {
    if (ovector[2 * i] == PCRE2_UNSET || i >= static_cast<std::uint32_t>(rc))
      match.groups.emplace_back();
    else
      match.groups.emplace_back(std::pair<std::size_t, std::size_t>{ovector[2 * i], ovector[2 * i + 1]});
  }
  return std::optional<GrepMatch>(std::move(match));
}

std::size_t GrepMatcher::group_count() const {
  std::uint32_t count = 0;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &count);
  return count;
}

// PCRE2 wants a zero-ended name, hence the copy. A negative result means an unknown name, or one
// that several groups share.
std::optional<std::size_t> GrepMatcher::group_number(std::string_view name) const {
  const std::string zero_ended(name);
  const int n = pcre2_substring_number_from_name(compiled_->code, reinterpret_cast<PCRE2_SPTR>(zero_ended.c_str()));
  if (n < 0) return std::nullopt;
  return static_cast<std::size_t>(n);
}

// Collects matches from left to right, at most `limit`; an error discards those already found. An
// empty match that touches the previous match is dropped. With a* on "baa" the results are 0 to 0
// and 1 to 3: the second empty match at 0 moves the search to 1, and the one at 3 ends it.
Res<std::vector<GrepMatch>> grep_find_all(const GrepMatcher& matcher, std::string_view text, std::size_t limit) {
  std::vector<GrepMatch> matches;
  std::size_t from = 0;
  std::optional<std::size_t> last_end;
  while (matches.size() < limit && from <= text.size()) {
    auto found = matcher.find(text, from);
    if (!found) return fail(found.error());
    if (!*found) break;
    GrepMatch& match = **found;
    if (match.start == match.end && last_end == match.end) {
      if (from >= text.size()) break;
      // Without this step the same empty match would be found forever. One byte further may lie
      // inside a multi-byte character, so the offset is moved on to a boundary.
      from = utf8::clamp_forward(text, from + 1);
      continue;
    }
    from = match.end;
    last_end = match.end;
    matches.push_back(std::move(match));
  }
  return matches;
}

// Turns "a.b" into "a\.b". Letters and digits must stay bare, since a backslash would give them a
// meaning, as in \d or \1. Bytes from 0x80 up are copied so that UTF-8 sequences stay whole.
std::string grep_escape_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool plain = u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == ' ' || c == '\n' || c == '\t';
    if (!plain && u >= 0x20) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace qw::compose
