#pragma once
// The one check of a document read from a file or built by an import,
// before the engine takes it: a document that passes can be edited without
// further checks.
#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// The first fault: composite font metrics, mojikumi spacing, duplicate item
// ids, ill-formed stories and threads, text frames outside their story's
// thread, and next_id behind the item ids or beyond 2 to the power 53.
DocStatus validate_document(const Document& doc);

}  // namespace qw::doc
