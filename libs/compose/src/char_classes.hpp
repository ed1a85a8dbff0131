#pragma once
// Character classes shared by the break-class step, the line breakers and
// justification: forced breaks, breaking and justifiable spaces, the
// built-in kinsoku sets and the East Asian pair rule.
#include <string_view>

#include "qw/compose/shaped_char.hpp"
#include "qw/doc/story.hpp"

namespace qw::compose {

// Marker characters of the story text that end a line.
using doc::kColumnBreak;
using doc::kEvenPageBreak;
using doc::kFrameBreak;
using doc::kOddPageBreak;
using doc::kPageBreak;
inline constexpr char32_t kLineSeparator = 0x2028;
inline constexpr char32_t kSoftHyphen = 0x00AD;
inline constexpr char32_t kIdeographicSpace = 0x3000;

// Characters that may not begin a line, and may not end one, whatever the
// paragraph's own kinsoku set says.
inline constexpr std::u32string_view kNotAtLineStart =
    U"、。，．・：；？！ー）」』】〕〉》｝］〙〗ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〻ゝゞヽヾ!),.:;?]}";
inline constexpr std::u32string_view kNotAtLineEnd = U"（「『【〔〈《｛［〘〖([{";

// U+E002, U+E003, U+E004, U+E011, U+E012 and U+2028.
bool is_forced_break(char32_t c);

// U+0020, U+2002..U+200A, and U+3000 when the paragraph treats it as a space.
bool is_breaking_space(const ShapedGlyph& c);

// A space for justification: the breaking spaces and U+00A0.
bool is_justification_space(const ShapedGlyph& c);

// A space that stretches and shrinks with word spacing: U+0020, U+00A0 and a
// U+3000 treated as a space.
bool is_word_space(const ShapedGlyph& c);

bool not_at_line_start(char32_t c);
bool not_at_line_end(char32_t c);

bool is_cjk(char32_t c);
bool is_hangul(char32_t c);
bool is_han(char32_t c);

// The East Asian pair rule: may a line break between `a` and the character
// `b` after it? Chinese and Japanese break anywhere; Hangul and Korean Han
// only at spaces unless `korean_char_breaks`.
bool may_break_between(const ShapedGlyph& a, const ShapedGlyph& b, bool korean_char_breaks);

}  // namespace qw::compose
