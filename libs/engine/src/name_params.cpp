/*
 * Finds the first fault in a name and words it as a phrase that can follow the parameter's key.
 * check_found_name joins the two and hands the text to note_param_fault.
 */
#include "qw/engine/name_params.hpp"

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/name_chars.hpp"
#include "qw/engine/checks.hpp"

namespace qw::engine {

std::optional<std::string> name_form_fault(std::string_view name) {
  if (name.empty()) return "must not be empty";
  // Checked before the steps below, which read the name as characters.
  if (!utf8::is_valid(name)) return "must be UTF-8 text";
  if (const std::optional<char32_t> c = doc::first_name_control(name))
    return *c == 0 ? std::string("must not hold a NUL character")
                   : fmt::format("must not hold a control character (U+{:04X})", static_cast<unsigned>(*c));
  if (utf8::trim_white_space(name).empty()) return "must not be only white space";
  return std::nullopt;
}

std::optional<std::string> found_name_fault(std::string_view name) {
  if (std::optional<std::string> fault = name_form_fault(name)) return fault;
  // The limit counts characters and not bytes, so an "é" stored in two bytes counts as one.
  if (const std::size_t chars = utf8::count_chars(name); chars > kMaxNameChars)
    return fmt::format("must be at most {} characters, not {}", kMaxNameChars, chars);
  return std::nullopt;
}

bool check_found_name(std::string_view key, std::string_view name) {
  const std::optional<std::string> fault = found_name_fault(name);
  if (!fault) return true;
  note_param_fault(fmt::format("`{}` {}", key, *fault));
  return false;
}

}  // namespace qw::engine
