#pragma once
// The JSON form of the document-wide text settings: footnote and endnote
// options with the footnote rule, cross-reference formats and the index
// settings. Every key of the option records and of the index settings has
// the new-document value as its default, so {} and [] read as the settings
// of a new document; all keys are always written.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/long_document.hpp"

namespace qw::doc {

const json::Record<NoteRule>& describe_json(json::Of<NoteRule>);
const json::Record<FootnoteOptions>& describe_json(json::Of<FootnoteOptions>);
const json::Record<EndnoteOptions>& describe_json(json::Of<EndnoteOptions>);
// Both keys required.
const json::Record<XrefFormat>& describe_json(json::Of<XrefFormat>);
const json::Record<IndexSpec>& describe_json(json::Of<IndexSpec>);

}  // namespace qw::doc
