#include "qw/engine/name_params.hpp"

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"

namespace qw::engine {
namespace {

// C0 and C1 controls, DEL, the line and paragraph separators and the
// characters that change the direction the rest of a line is shown in
// (embeddings, overrides, isolates and the marks).
bool is_name_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::optional<std::string> found_name_fault(std::string_view name) {
  if (name.empty()) return "must not be empty";
  if (!utf8::is_valid(name)) return "must be UTF-8 text";
  std::size_t chars = 0;
  for (std::size_t at = 0; at < name.size(); ++chars) {
    const char32_t c = utf8::decode(name, at);
    if (c == 0) return "must not hold a NUL character";
    if (is_name_control(c)) return fmt::format("must not hold a control character (U+{:04X})", static_cast<unsigned>(c));
  }
  if (utf8::trim_white_space(name).empty()) return "must not be only white space";
  if (chars > kMaxNameChars) return fmt::format("must be at most {} characters, not {}", kMaxNameChars, chars);
  return std::nullopt;
}

bool check_found_name(std::string_view key, std::string_view name) {
  const std::optional<std::string> fault = found_name_fault(name);
  if (!fault) return true;
  note_param_fault(fmt::format("`{}` {}", key, *fault));
  return false;
}

}  // namespace qw::engine
