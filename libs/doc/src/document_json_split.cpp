#include "qw/doc/document_json_split.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

#include "qw/base/jobs.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/spread_json.hpp"

namespace qw::doc {

namespace {

namespace j = qw::json;

// Where the document's empty spread list stands in its pretty text: a
// member one level deep (two spaces) named "spreads". Strings in the text
// hold no raw line feed and the members below stand deeper, so it is found
// once, at the top level.
constexpr std::string_view kEmptySpreads = "\n  \"spreads\": []";

}  // namespace

Res<std::vector<std::string>> document_to_json_pretty_split(const Document& doc) {
  auto whole = [&]() -> Res<std::vector<std::string>> {
    auto text = document_to_json_pretty(doc);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::vector<std::string>{std::move(*text)};
  };
  // As the list's writer does, a short list is written in turn and whole.
  if (doc.spreads.size() < j::kElementsOnThreads) return whole();

  // The document without its spreads, then each spread apart at the depth
  // it stands (inside the list inside the document), put in between.
  Document rest = doc;
  rest.spreads.clear();
  auto outer = document_to_json_pretty(rest);
  const std::size_t at = outer ? outer->find(kEmptySpreads) : std::string::npos;
  // A failure (nesting too deep) is reported as the document's own writing
  // reports it: first in order.
  if (at == std::string::npos) return whole();
  std::vector<std::string> pieces(2 * doc.spreads.size() + 1);
  std::vector<bool> failed(doc.spreads.size(), false);
  const bool null_for_non_finite = j::NullForNonFinite::active();
  run_on_threads(doc.spreads.size(), [&](std::size_t i) {
    std::optional<j::NullForNonFinite> nulls;  // as this thread's own writing
    if (null_for_non_finite) nulls.emplace();
    j::Writer part(j::Style::pretty, 2);
    j::Codec<SpreadHandle>::write(part, doc.spreads[i]);
    auto text = std::move(part).finish();
    if (!text) {
      failed[i] = true;
      return;
    }
    pieces[2 * i + 1] = std::move(*text);
  });
  for (bool f : failed)
    if (f) return whole();
  const std::size_t open = at + kEmptySpreads.size() - 1;  // the list's "]"
  pieces[0] = outer->substr(0, open);
  for (std::size_t i = 0; i < doc.spreads.size(); ++i) pieces[2 * i] += i == 0 ? "\n    " : ",\n    ";
  pieces.back() = "\n  " + outer->substr(open);
  return pieces;
}

}  // namespace qw::doc
