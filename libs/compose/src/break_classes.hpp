#pragma once
// The East Asian line-break rules of a paragraph (its kinsoku set,
// bunri-kinshi, rensuuji, hanging punctuation) written into each shaped
// character, and the paragraph's desired spacing applied to the advances.
#include <span>

#include "qw/compose/shaped_char.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

void prepare_break_classes(std::span<ShapedGlyph> chars, const doc::ParaProps& para);

}  // namespace qw::compose
