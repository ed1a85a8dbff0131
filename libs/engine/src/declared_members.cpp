/*
 * Reads optional members of a call by type. The typed readers go through typed_member, which looks
 * the key up, tests its JSON type and returns the value or null, and they convert what it returns.
 * An absent member and one of the wrong type both come back empty; only the second is reported,
 * through note_wrong_param_type.
 */
#include "qw/engine/declared_members.hpp"

namespace qw::engine {

const json::Value* typed_member(const DeclaredView& view, std::string_view key, ParamType type) {
  const json::Value* v = view.value(key);
  if (!v) return nullptr;
  // Pairs each type test with the words that report its failure, so a new ParamType needs both in
  // one place.
  const auto fits = [&]() -> std::pair<bool, std::string_view> {
    switch (type) {
      case ParamType::String: return {v->is_string(), "a string"};
      case ParamType::Bool: return {v->is_bool(), "true or false"};
      case ParamType::Number: return {v->is_number(), "a number"};
      case ParamType::Integer: return {v->is_integer(), "an integer"};
      case ParamType::Uint: return {v->is_u64(), "a non-negative integer"};
      case ParamType::Array: return {v->is_array(), "an array"};
      case ParamType::Object: return {v->is_object(), "an object"};
    }
    return {false, "a value"};
  }();
  if (fits.first) return v;
  note_wrong_param_type(key, fits.second);
  return nullptr;
}

std::optional<bool> bool_member(const DeclaredView& view, std::string_view key) {
  const json::Value* v = typed_member(view, key, ParamType::Bool);
  return v ? v->get_bool() : std::nullopt;
}

std::optional<std::string_view> text_member(const DeclaredView& view, std::string_view key) {
  const json::Value* v = typed_member(view, key, ParamType::String);
  // Dereferencing the result of as_string relies on typed_member having let only strings through.
  return v ? std::optional<std::string_view>(*v->as_string()) : std::nullopt;
}

std::optional<double> number_member(const DeclaredView& view, std::string_view key) {
  const json::Value* v = typed_member(view, key, ParamType::Number);
  return v ? v->get_f64() : std::nullopt;
}

std::optional<std::uint64_t> uint_member(const DeclaredView& view, std::string_view key) {
  const json::Value* v = typed_member(view, key, ParamType::Uint);
  return v ? v->get_u64() : std::nullopt;
}

}  // namespace qw::engine
