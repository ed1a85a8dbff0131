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

// The option records as JSON objects holding every key.
json::Value footnote_options_to_value(const FootnoteOptions& options);
json::Value endnote_options_to_value(const EndnoteOptions& options);

// ---- editing the options through their JSON form ----

// The footnote options with a parameter object laid over their JSON form:
// each parameter member replaces the member of its key, an object laid
// over an object merges member by member at any depth, and keys that are
// not options stay and are skipped by the reader. Parameters that are not
// an object, or an empty object, give the current options.
Res<FootnoteOptions> footnote_options_with(const FootnoteOptions& current, const json::Value& params);

struct EndnoteOptionsEdit {
  EndnoteOptions options;
  json::Value laid_over;  // the current options with the parameter values as given
};
// The endnote options with each parameter value replacing its key whole;
// a key that is not one of the options fails with "unknown option" and the
// key in double quotation marks (the first in key order). Parameters that are not an object, or an empty
// object, give the current options.
Res<EndnoteOptionsEdit> endnote_options_with(const EndnoteOptions& current, const json::Value& params);

}  // namespace qw::doc
