#pragma once
// The JSON form of the paragraph and character styles, the composite fonts
// and the mojikumi tables of the style sheets, and the check that a
// composite font set by a command must pass.
#include "qw/base/json_codec.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/attrs_json.hpp"
#include "qw/doc/composite_font.hpp"
#include "qw/doc/styles.hpp"

namespace qw::doc {

// `name` required; `basedOn` and `nextStyle` left out when unset (the empty
// text is a name and is kept), `shortcut` when empty; `para` and `chars`
// always written.
const json::Record<ParagraphStyle>& describe_json(json::Of<ParagraphStyle>);
const json::Record<CharacterStyle>& describe_json(json::Of<CharacterStyle>);

// No key is required and every key is always written.
const json::Record<CompositeFont>& describe_json(json::Of<CompositeFont>);
const json::Record<CompositeFontEntry>& describe_json(json::Of<CompositeFontEntry>);
const json::Record<MojikumiTable>& describe_json(json::Of<MojikumiTable>);
const json::Record<MojikumiAki>& describe_json(json::Of<MojikumiAki>);

// The most entries a composite font may have.
inline constexpr std::size_t kMaxCompositeFontEntries = 1024;

// Accepts a composite font that a command is to store: a name that is not
// blank, 1 to 1024 entries, at least one base entry (empty `characters`),
// and for every entry a family that is not blank, sizes and scales that are
// finite, above 0 and at most 100, and a finite baseline shift from -100 to
// 100. Otherwise "invalid name, base entry, font, scale or baseline shift".
Status check_composite_font(const CompositeFont& font);

}  // namespace qw::doc
