#pragma once
// Parameters that hold a record in its document form (an enumeration's name,
// a stroke type tagged by "kind", a margins object): read as document.json
// reads them, and refused with the reader's own error when they do not read,
// so that a command never answers as if it had taken a value it dropped.
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/doc/spread.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// Notes "`{key}`: {message}" as the running command's parameter fault: the
// command is refused with it and keeps nothing it changed.
void note_record_fault(std::string_view key, std::string_view message);

// The record given under `key` (absent or null: none); one that does not
// read is none and noted ("`cap`: unknown variant `rounded`, …"), as is one
// with a member the record does not have ("`type`: unknown field `dahs`,
// …"), which document.json would pass over.
template <class T>
std::optional<T> read_record_param(const DeclaredView& view, std::string_view key) {
  const json::Value* v = view.value(key);
  if (!v) return std::nullopt;
  json::ReadContext strict;
  strict.unknown_fields_are_errors = true;
  auto read = json::read_from_value<T>(*v, strict);
  if (!read) {
    note_record_fault(key, read.error().message);
    return std::nullopt;
  }
  return *read;
}

// Page margins given as one number for all four sides or as a margins
// object ({"top", "bottom", "inside", "outside"}, all four required). An
// object that does not read is noted with the reader's error ("`margins`:
// missing field `outside`"), any other value as of the wrong type.
std::optional<doc::Margins> read_margins_param(const DeclaredView& view, std::string_view key);

// What read_margins_param takes, for a command's declaration: a number
// for every side or the record of each, in 0 to the largest page, the
// record's faults worded as its reader words them.
inline constexpr DeclaredType kMarginForms[] = {DeclaredType::kNumber, DeclaredType::kObject};
inline constexpr ParamDecl kMarginMembers[] = {
    {.name = "top", .type = DeclaredType::kNumber, .required = true, .minimum = 0, .maximum = kMaxPageSide,
     .unit = "pt", .reader_type = "f64"},
    {.name = "bottom", .type = DeclaredType::kNumber, .required = true, .minimum = 0, .maximum = kMaxPageSide,
     .unit = "pt", .reader_type = "f64"},
    {.name = "inside", .type = DeclaredType::kNumber, .required = true, .minimum = 0, .maximum = kMaxPageSide,
     .unit = "pt", .reader_type = "f64"},
    {.name = "outside", .type = DeclaredType::kNumber, .required = true, .minimum = 0, .maximum = kMaxPageSide,
     .unit = "pt", .reader_type = "f64"},
};
constexpr ParamDecl margins_param(std::string_view fallback = {}) {
  return {.name = "margins", .type = DeclaredType::kAny, .minimum = 0, .maximum = kMaxPageSide, .unit = "pt",
          .fallback = fallback, .members = kMarginMembers, .forms = kMarginForms, .reader_type = "struct Margins"};
}

}  // namespace qw::engine
