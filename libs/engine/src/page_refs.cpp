/*
 * Converts between page references and 0-based page indices. Reading a typed reference and writing
 * a label both follow the active document and the absolute_page_numbers preference, so the two
 * agree on what a number means. The JSON reader uses neither: it takes a 0-based index and a page
 * count from its caller.
 */
#include "qw/engine/page_refs.hpp"

#include <charconv>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/pages.hpp"

namespace qw::engine {
namespace {

// An unsigned decimal integer with at most one leading "+".
std::optional<std::uint64_t> read_number(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // from_chars stops at the first character that is no digit, so "12a" is refused by the end check
  // and an overflowing number by the error code.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

std::optional<std::size_t> page_from_number(std::optional<std::uint64_t> n, std::size_t count) {
  // Zero is refused before the subtraction, which would wrap it; with 5 pages, 1 to 5 give 0 to 4.
  if (!n || *n < 1 || *n > count) return std::nullopt;
  return static_cast<std::size_t>(*n - 1);
}

}  // namespace

std::optional<std::size_t> parse_page_reference(const Engine& engine, std::string_view text) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::nullopt;
  const doc::Document& d = *slot->document;
  std::size_t n = doc::total_pages(d);
  std::string_view t = utf8::trim_white_space(text);
  if (!t.empty() && t.front() == '+') return page_from_number(read_number(t.substr(1)), n);
  if (engine.prefs.absolute_page_numbers) return page_from_number(read_number(t), n);
  // Labels come before positions: in a document labelled i, ii, 1, 2, "1" gives index 2, while
  // "+1" gives index 0. Where labels repeat, the first page wins.
  for (std::size_t i = 0; i < n; ++i)
    if (equal_ignoring_ascii_case(doc::format_page_number(d, i), t)) return i;
  return page_from_number(read_number(t), n);
}

std::string page_display_label(const Engine& engine, std::size_t page_index) {
  const DocumentSlot* slot = active_slot(engine);
  if (slot && slot->document && !engine.prefs.absolute_page_numbers)
    return doc::format_page_number(*slot->document, page_index);
  return std::to_string(page_index + 1);
}

Result<std::uint64_t, std::string> read_page_index(const json::Value& params, std::uint64_t fallback,
                                                   std::size_t count) {
  const json::Value* page = params.find("page");
  std::uint64_t index = fallback;
  if (page) {
    std::optional<std::uint64_t> given = page->is_integer() ? page->get_u64() : std::nullopt;
    if (!given) return fail(std::string("`page` must be a nonnegative integer representable as a page index"));
    index = *given;
  }
  // The fallback is checked too, so a count of 0 refuses every call.
  if (index >= count)
    return fail(std::string("no page ") + std::to_string(index) + " (the document has " + std::to_string(count) +
                " pages, indices are 0-based)");
  return index;
}

}  // namespace qw::engine
