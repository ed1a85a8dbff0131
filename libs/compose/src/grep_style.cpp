// GREP style matching with PCRE2: a per-thread cache of compiled patterns
// and a match loop under limits.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "grep_style.hpp"
#include "qw/compose/grep_styles.hpp"

#include <fmt/format.h>
#include <pcre2.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"

namespace qw::compose {

namespace {

constexpr std::string_view kLogTarget = "quirewright_compose::grep";
// Enough for any sensible pattern over a paragraph; a catastrophic
// backtracking pattern reaches them in milliseconds.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr PCRE2_SIZE kHeapLimitKib = 20'000;

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct ContextFree {
  void operator()(pcre2_match_context* m) const { pcre2_match_context_free(m); }
};

// A compiled pattern, or none when it failed to compile or gave up; why it
// gave up (a limit reached) when it did.
struct CompiledPattern {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data;
  std::optional<std::string> gave_up;
};

struct GrepPatternCache {
  std::unordered_map<std::string, CompiledPattern> patterns;
  std::unique_ptr<pcre2_match_context, ContextFree> context;
  std::uint64_t compiled = 0;

  GrepPatternCache() : context(pcre2_match_context_create(nullptr)) {
    if (context) {
      pcre2_set_match_limit(context.get(), kMatchLimit);
      pcre2_set_depth_limit(context.get(), kDepthLimit);
      pcre2_set_heap_limit(context.get(), kHeapLimitKib);
    }
  }
};

GrepPatternCache& grep_pattern_cache() {
  thread_local GrepPatternCache cache;
  return cache;
}

CompiledPattern& compiled_pattern(GrepPatternCache& cache, const std::string& pattern) {
  auto [it, fresh] = cache.patterns.try_emplace(pattern);
  if (!fresh) return it->second;
  ++cache.compiled;
  int error = 0;
  PCRE2_SIZE at = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &at, nullptr);
  if (!code) return it->second;
  it->second.code.reset(code);
  it->second.data.reset(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!it->second.data) it->second.code.reset();
  return it->second;
}

// The matches into `out`; the pattern as this thread keeps it, none when
// the range is empty.
const CompiledPattern* grep_style_matches(const doc::GrepStyle& grep, std::string_view text, std::uint64_t start,
                                          std::uint64_t end, std::vector<OverlaySpan>& out) {
  if (end > text.size()) end = text.size();
  if (start >= end) return nullptr;
  GrepPatternCache& cache = grep_pattern_cache();
  CompiledPattern& pattern = compiled_pattern(cache, grep.pattern);
  if (!pattern.code) return &pattern;
  const std::string_view stretch = text.substr(start, end - start);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(stretch.data());
  PCRE2_SIZE from = 0;
  while (from <= stretch.size()) {
    int rc = pcre2_match(pattern.code.get(), subject, stretch.size(), from, 0, pattern.data.get(),
                         cache.context.get());
    if (rc == PCRE2_ERROR_NOMATCH) return &pattern;
    if (rc < 0) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(rc, message, sizeof message);
      log::warn(kLogTarget, "GREP style `{}` gave up on pattern `{}`: {}", grep.style, grep.pattern,
                reinterpret_cast<const char*>(message));
      // A pattern that ran away once would do so again on every paragraph.
      pattern.code.reset();
      pattern.data.reset();
      pattern.gave_up = reinterpret_cast<const char*>(message);
      return &pattern;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(pattern.data.get());
    PCRE2_SIZE s = ovector[0], e = ovector[1];
    if (e < s) return &pattern;  // \K may end a match before its start
    if (s < e) out.push_back(OverlaySpan{start + s, start + e, grep.style});
    if (s < e) {
      from = e;
    } else {
      if (e >= stretch.size()) return &pattern;
      from = utf8::clamp_forward(stretch, e + 1);
    }
  }
  return &pattern;
}

}  // namespace

void apply_grep_style(const doc::GrepStyle& grep, std::string_view text, std::uint64_t start, std::uint64_t end,
                      std::vector<OverlaySpan>& out) {
  // The matches go to `out`; the pattern it gives back is for callers that match again.
  (void)grep_style_matches(grep, text, start, end, out);
}

std::optional<std::string> grep_style_gave_up(const doc::GrepStyle& grep, std::string_view text, std::uint64_t start,
                                              std::uint64_t end) {
  std::vector<OverlaySpan> spans;
  const CompiledPattern* pattern = grep_style_matches(grep, text, start, end, spans);
  if (!pattern || !pattern->gave_up) return std::nullopt;
  return fmt::format("GREP style `{}` gave up on pattern `{}`: {}", grep.style, grep.pattern, *pattern->gave_up);
}

std::uint64_t grep_patterns_compiled() { return grep_pattern_cache().compiled; }

}  // namespace qw::compose
