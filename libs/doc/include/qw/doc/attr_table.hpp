#pragma once
// What the two attribute sets share: the value kinds of an attribute and
// the row of an attribute table (document key, setter key, value kind).
// The rows themselves come from the X-macro lists of char_attrs.hpp and
// para_attrs.hpp, which also give the fields and the root defaults.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw::doc {

enum class AttrKind : std::uint8_t {
  kText,             // UTF-8 text
  kTextList,         // ordered list of texts
  kNumber,           // 64-bit float
  kTint,             // 32-bit float, 1 = full strength
  kCount,            // unsigned 32-bit integer
  kFlag,             // boolean
  kAutoNumber,       // automatic or a number
  kEnum,             // a plain enumeration
  kLeading,          // automatic or points
  kKerning,          // metrics, optical, none or manual with a value
  kSpanColumns,      // single, span n, split n
  kRule,             // paragraph rule
  kList,             // list of element records
  kFourNumbers,      // top, left, bottom, right
  kOptionalNumber,   // none or a number
  kOptionalCount,    // none or a count
  kOptionalKinsoku,  // none or a kinsoku set
};

// One row of an attribute table.
struct AttrInfo {
  std::string_view doc_key;     // lowerCamel, as in document.json
  std::string_view setter_key;  // snake_case, for setting by name
  AttrKind kind;
};

using TextList = std::vector<std::string>;
// Automatic (nothing) or a number of points.
using AutoNumber = std::optional<double>;
// Top, left, bottom, right.
using FourNumbers = std::array<double, 4>;

}  // namespace qw::doc
