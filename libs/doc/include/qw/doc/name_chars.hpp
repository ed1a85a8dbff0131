#pragma once
// The characters a name or a title never holds: a NUL ends the text in
// every file and panel that shows it, and a control, a line break or a
// direction override makes a list or a title bar show something else than
// the text. The commands refuse them where a name or a title is given, and
// the reader of a document takes them out of what a file holds.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qw::doc {

// The longest name, in characters, that a command gives (as a list row
// shows it).
inline constexpr std::size_t kMaxNameChars = 255;

// C0 and C1 controls, DEL, the line and paragraph separators and the
// characters that change the direction the rest of a line is shown in
// (embeddings, overrides, isolates and the marks).
bool is_name_control(char32_t c);

// The first such character of a UTF-8 text; none when it holds none.
std::optional<char32_t> first_name_control(std::string_view text);

// `text` without those characters.
std::string without_name_controls(std::string_view text);

}  // namespace qw::doc
