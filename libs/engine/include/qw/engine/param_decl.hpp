#pragma once
// The parameters of a command, declared once in its row: each one's name,
// type, unit, whether a call must give it, the default its handler takes
// when it is left out, its range, its values and the members of a record it
// holds. One reader checks a call against the declaration before the
// handler runs and refuses by name what is missing, of the wrong type,
// outside its range or not a key of the command (or of a record inside
// it); `describe` shows the declaration as a JSON schema, which the MCP
// clients read, and the command harness draws its edges at each declared
// bound and one past it.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"

namespace qw::engine {

// What a parameter's value is.
enum class DeclaredType : std::uint8_t {
  kBool,
  kInteger,  // a whole number (in range)
  kNumber,   // any finite number (in range)
  kString,   // text; `values` lists the words when it is an enumeration
  kArray,    // of `element`s, each in range when numbers
  kObject,   // a record of `members`
  kAny,      // read by the handler itself (a colour in several notations)
};

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct ParamDecl {
  std::string_view name;
  DeclaredType type = DeclaredType::kAny;
  bool required = false;
  // Numbers (and the numbers of an array): from `minimum` to `maximum`.
  double minimum = -kUnbounded;
  double maximum = kUnbounded;
  std::string_view unit = {};  // "pt", "s", "%", shown with the range
  // The default the handler takes when the parameter is left out, as JSON
  // text ("\"boundingBox\"", "1"); empty: none, or what the description says.
  std::string_view fallback = {};
  std::span<const std::string_view> values = {};  // the words of an enumeration
  // The members of a record (kObject), or of each record of an array whose
  // `element` is kObject.
  std::span<const ParamDecl> members = {};
  DeclaredType element = DeclaredType::kAny;  // of a kArray
  bool nullable = false;                      // null is a value (not "left out")
  // A record whose keys its own reader matches (the attribute sets, which
  // take setter keys too): its members are declared for the schema and the
  // edges, and a key not among them is left to that reader.
  bool open = false;
  // The handler checks this member itself, in its own words (or brings a
  // number past the range into it, as it always has): the declaration is
  // what `describe`, the schemas and the harness's edges read, and the
  // reader leaves the member to the handler.
  bool own_check = false;
};

// A command's declaration. `members` empty: the command takes no parameter.
// An open list leaves keys it does not declare to the handler's own reader
// (type.char takes the attributes by their setter keys too).
struct ParamList {
  std::span<const ParamDecl> members;
  bool open = false;
};

inline constexpr ParamList kNoParams{};

// The objects a command acts on when it is not the selection: `ids`, or one
// `id`.
inline constexpr ParamDecl kIdsParam{.name = "ids", .type = DeclaredType::kArray, .minimum = 0, .element = DeclaredType::kInteger};
inline constexpr ParamDecl kIdParam{.name = "id", .type = DeclaredType::kInteger, .minimum = 0};
// A spread, by its index or as {kind: doc|parent, index}: read by
// read_spread_param (checks.hpp), in its words.
inline constexpr ParamDecl kSpreadParam{.name = "spread", .type = DeclaredType::kAny, .own_check = true};

// The parameters of a call completed with the declared defaults of what it
// left out: what the handler reads.
struct DeclaredParams {
  json::Value values;
};

// Checks a call against the declaration: the first fault, by name
// ("missing `mode`", "`attrs.wordSpaceMin` must be from 0 to 10, not 1e+40",
// "unknown parameter `parms` (id, params)", "`mods.shift` must be true or
// false"), or the call completed with the defaults. Parameters given as
// null (where null is not a value) count as left out.
Result<DeclaredParams, std::string> read_declared_params(const ParamList& declared, const json::Value& params);

// The declaration as a JSON schema: {type: object, properties, required,
// additionalProperties: false}, with minimum, maximum, enum and default
// for each member, and the same for the records inside.
json::Value declared_params_schema(const ParamList& declared);

// Every declared number (nested ones by their path, "attrs.wordSpaceMin",
// "tabs[].position"): what the harness edges.
struct DeclaredBound {
  std::string path;
  const ParamDecl* decl = nullptr;
};
std::vector<DeclaredBound> declared_numbers(const ParamList& declared);

// The counts a closing note gives: parameters and members declared, those
// with a range, those optional by a default.
struct DeclarationCounts {
  std::size_t declared = 0;
  std::size_t ranged = 0;
  std::size_t defaulted = 0;
};
void count_declaration(const ParamList& declared, DeclarationCounts& counts);

}  // namespace qw::engine
