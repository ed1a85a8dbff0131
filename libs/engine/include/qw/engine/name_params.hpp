#pragma once
// Names a command gives to what it is found by again: a style, a swatch or a
// colour group, a layer, a parent page's prefix, an article, a list, a
// condition, a bookmark, a text anchor, a cross-reference format. Such a name
// must be typed again and shown in a list to be found: one that is empty or
// only white space, holds a control character (a NUL ends the name in every
// file and panel that shows it; a newline or a direction override makes the
// list show something else than the name) or runs past what a list row can
// show would be stored and never found again.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/doc/name_chars.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// The longest name, in characters, that a command gives.
inline constexpr std::size_t kMaxNameChars = doc::kMaxNameChars;
// The declared length of a name given to what is found by it again: not
// empty, and no longer than a list row shows.
inline constexpr TextLength kFoundNameLength{1, kMaxNameChars};
// The declared length of a name that finds an object (a style, a swatch),
// or of one whose empty text means none or a default: no longer than the
// names the objects can have.
inline constexpr TextLength kNameLength{0, kMaxNameChars};
// Texts set before, after or between the numbers a document draws (a
// note's number, a list's), in characters, as a list's number expression
// and separator are held; and a heading the document sets, as the title of
// a generated table of contents.
inline constexpr TextLength kAffixLength{0, 255};
inline constexpr TextLength kHeadingLength{0, doc::kMaxTitleChars};
// A web or mail address a document links to, as long as browsers and
// PDF readers take one.
inline constexpr TextLength kAddressLength{0, 2048};

// Why `name` can't be a name that is found again ("must not be empty",
// "must not be only white space", "must not hold a control character
// (U+000A)", "must be at most 255 characters, not 300"); nothing when it
// can.
std::optional<std::string> found_name_fault(std::string_view name);
// The same but for the length: why `text` can't be a name or a title
// longer than a name that is declared with a length of its own.
std::optional<std::string> name_form_fault(std::string_view text);

// Whether `name` may be given as `key`; else the fault is noted for the
// running command ("`{key}` must not be empty"), so that it is refused with
// nothing changed.
bool check_found_name(std::string_view key, std::string_view name);

}  // namespace qw::engine
