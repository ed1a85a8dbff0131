#pragma once
// The reader of a number parameter that a command keeps in 32 bits (tints,
// opacities, colour components), beside the typed readers of checks.hpp.
#include <cstddef>
#include <optional>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// A member the declaration leaves to its handler, read as number_member
// (declared_members.hpp) reads it, but a number that is not finite once
// narrowed to 32 bits (1e40) is none and noted like a wrong-typed parameter
// ("`{key}` must be a finite number within ±3.4e38"), so the command is
// refused with nothing changed: a document holding it could not be read
// back.
std::optional<float> read_f32_param(const DeclaredView& view, std::string_view key);

// The largest page side a document may have (216 in). No length or
// position a command stores lies farther from zero: past it a coordinate
// of 1e40 loses the item's own size to rounding, for good.
inline constexpr double kMaxPageSide = 15552;
// The most pages a spread holds side by side; a spread is at most this many
// page sides wide.
inline constexpr std::size_t kMaxSpreadPages = 10;

// The largest number a page may be given (as a section's first page):
// every page after it must still have a number a folio can show.
inline constexpr double kMaxPageNumber = 999999;

// A number from `minimum` to `maximum`: none when absent; one outside (or
// not finite) is none and noted by name ("`{key}` must be from {minimum}
// to {maximum}{unit}, not {value}"), so the command is refused with
// nothing changed.
std::optional<double> read_number_in_range(const DeclaredView& view, std::string_view key, double minimum,
                                           double maximum, std::string_view unit = "");
// A length or a position in points: within ±kMaxPageSide.
std::optional<double> read_length_param(const DeclaredView& view, std::string_view key);
// Whether `value` (a member's value) lies in the range, else the fault is
// noted as above; true for what is not a number (its own reader refuses it).
bool check_number_in_range(std::string_view key, const json::Value& value, double minimum, double maximum,
                           std::string_view unit = "");
// The same for a number whose handler brings one below its range into it
// (a negative gutter is none): only one past `maximum` (or not finite) is
// noted ("`{key}` must be at most {maximum}{unit}, not {value}").
bool check_number_at_most(std::string_view key, const json::Value& value, double maximum, std::string_view unit = "");

}  // namespace qw::engine
