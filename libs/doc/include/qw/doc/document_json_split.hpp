#pragma once
// document.json's text in pieces that follow one another, for a writer that
// takes them in turn (a package's archive): a long document's spreads are
// written side by side, each into a text of its own, and are not copied
// together into one text of tens of megabytes.
#include <string>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// The text of document_to_json_pretty, byte for byte, as pieces; its error
// when it fails.
Res<std::vector<std::string>> document_to_json_pretty_split(const Document& doc);

}  // namespace qw::doc
