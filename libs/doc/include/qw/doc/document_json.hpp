#pragma once
// document.json: the whole Document record, its 31 keys in order, ten of
// them required, fourteen left out when they hold nothing, and the array
// form (the 31 values in key order).
#include <string>

#include "qw/base/json_codec.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

const json::Record<Document>& describe_json(json::Of<Document>);

// The pretty text of document.json (two-space indentation, no line end
// after the closing brace). It fails on a number that is not finite, naming
// its member (written as null instead while the caller holds a
// json::NullForNonFinite), and on nesting past the writer's depth.
Res<std::string> document_to_json_pretty(const Document& doc);

// Reads a Document from its value tree: an object or an array, otherwise
// "invalid type: ..., expected struct Document". Equal paragraph and run
// formats become one shared record. With a budget, the records read are
// charged to it and a reading past it fails with the budget's refusal.
Res<Document> deserialize_document(json::Value value, MemoryBudget* budget = nullptr);

}  // namespace qw::doc
