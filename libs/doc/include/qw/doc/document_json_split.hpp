#pragma once
// document.json's text split at its spreads. Written: in pieces that follow
// one another, for a writer that takes them in turn (a package's archive):
// a long document's spreads are written side by side, each into a text of
// its own, and are not copied together into one text of tens of megabytes.
// Read: each spread into its records on the thread that parsed it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// Why a document's text was not read: its syntax (the parser's message with
// its line and column), the memory budget of its records (the budget's
// refusal) or its records (the reader's message).
struct DocumentTextError {
  enum class Kind : std::uint8_t { kSyntax, kBudget, kRecords };
  Kind kind = Kind::kRecords;
  std::string message;
};

// Reads a document's value tree as deserialize_document does, the stories
// of vertical frames marked first, within a budget of `text_bytes` that
// names it `what`.
Result<Document, DocumentTextError> read_document_value(json::Value tree, std::string_view what,
                                                        std::size_t text_bytes);

// Reads document.json's text: the document and any error are those of
// parsing the whole text and reading its tree with read_document_value. A
// long document's spreads are each read into their records on the thread
// that parsed them, and their values let go of there.
Result<Document, DocumentTextError> read_document_text(std::string_view text, std::string_view what);

}  // namespace qw::doc
