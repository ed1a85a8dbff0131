#pragma once
// The shared availability checks of the command table and the readers that
// handlers use to take common parameters out of the JSON parameter object.
// A check reads the engine and answers nothing (available) or a refusal.
// Parameters that are not an object read as an object without the key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/spread.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// ---- shared availability checks ----

std::optional<std::string> require_document(const Engine& engine);
std::optional<std::string> require_selection(const Engine& engine);
// A text insertion point, or a selected item that is a text frame.
std::optional<std::string> require_text_target(const Engine& engine);
std::optional<std::string> require_insertion_point(const Engine& engine);
std::optional<std::string> always_available(const Engine& engine);

// ---- parameter readers ----
//
// A parameter given as JSON null counts as absent. One given with a value of
// another type is never read as absent: while a command runs, the first such
// parameter is noted ("`text` must be a string"), the reader answers as for
// an absent one, and execute refuses the command with that message as its
// invalid-parameters error and keeps nothing the handler changed.

// Notes the parameters of one command run; runs nest (a command that runs
// another notes the inner run's parameters apart). The readers note nothing
// outside a run.
class ParamFaultScope {
 public:
  ParamFaultScope();
  ~ParamFaultScope();
  ParamFaultScope(const ParamFaultScope&) = delete;
  ParamFaultScope& operator=(const ParamFaultScope&) = delete;
  // The first wrong-typed parameter's message, if any.
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  friend void note_param_fault(std::string message);
  std::optional<std::string> fault_;
  ParamFaultScope* outer_;
};

// Notes "`{key}` must be {expected}" for the running command (the first note
// wins).
void note_wrong_param_type(std::string_view key, std::string_view expected);
void note_param_fault(std::string message);
// The member `key` of the parameters; nullptr when missing, null or when the
// parameters are not an object.
const json::Value* given_param(const json::Value& params, std::string_view key);
// The member `key` when it has the type asked for; nullptr when it is
// absent, null or of another type (which is noted).
enum class ParamType : std::uint8_t { String, Bool, Number, Integer, Uint, Array, Object };
const json::Value* typed_param(const json::Value& params, std::string_view key, ParamType type);
// Typed readers: the value, or none when it is absent or of another type
// (which is noted).
std::optional<std::uint64_t> read_uint_param(const json::Value& params, std::string_view key);

// ---- readers over a checked call (DeclaredView) ----
//
// The members a declaration leaves to its handler, in their several forms;
// a value of another type is noted in these readers' words ("`point` must
// be an array of two numbers [x, y]") and reads as none.

// `ids` when it is an array (its non-negative integers, even when none),
// else `id`, else the active selection; "no active document" otherwise.
Result<std::vector<std::uint64_t>, CommandError> resolve_target_ids(const Engine& engine, const DeclaredView& view);
// [x, y]: the first two elements must be numbers; other forms read as none.
// Each lies within the widest spread (kMaxPageSide × kMaxSpreadPages)
// either way; one past it is none and noted ("`{key}[0]` must be from …").
std::optional<Point> read_point_param(const DeclaredView& view, std::string_view key);
// [x0, y0, x1, y1] in the order given, each held to a point's bounds.
std::optional<Box> read_rect_param(const DeclaredView& view, std::string_view key);
// What those two readers take, for a declaration: the numbers within the
// widest spread either way, further elements passed over, any other form
// refused in the readers' words before the command runs; a required one
// left out in the command's words ("missing at").
constexpr ParamDecl point_param(std::string_view name, std::string_view hint, std::string_view missing_words = {}) {
  constexpr double reach = kMaxPageSide * kMaxSpreadPages;
  return {.name = name, .type = DeclaredType::kArray, .required = !missing_words.empty(), .minimum = -reach,
          .maximum = reach, .unit = "pt", .element = DeclaredType::kNumber, .hint = hint,
          .missing_words = missing_words, .items = {2, 0}, .shape_words = "an array of two numbers [x, y]"};
}
constexpr ParamDecl rect_param(std::string_view name, std::string_view hint, std::string_view missing_words = {}) {
  constexpr double reach = kMaxPageSide * kMaxSpreadPages;
  return {.name = name, .type = DeclaredType::kArray, .required = !missing_words.empty(), .minimum = -reach,
          .maximum = reach, .unit = "pt", .element = DeclaredType::kNumber, .hint = hint,
          .missing_words = missing_words, .items = {4, 0}, .shape_words = "an array of four numbers [x0, y0, x1, y1]"};
}
// A number as a double, else `fallback` (the key missing, or a value its
// declaration let through that is no number).
double read_number_param(const DeclaredView& view, std::string_view key, double fallback);
// The string with CR LF and lone CR turned into LF; empty when missing.
std::string read_text_param_normalized(const DeclaredView& view, std::string_view key);
// `spread`: an index or {kind: doc|parent, index}; left out, the first
// document spread. Anything else, null included, is refused by name.
Result<doc::SpreadRef, CommandError> read_spread_param(const DeclaredView& view, std::string_view command);

// ---- readers of a raw parameter object ----

// A copy of the parameter object with `key` set (an empty object when the
// parameters are not one).
json::Value clone_params_with_field(const json::Value& params, std::string_view key, json::Value value);
// What a refusal of an unknown swatch name adds: the name of the swatch that
// differs from it only in case, surrounding white space or brackets ("Black"
// for "[Black]"), and the form a swatch name takes.
// The swatch whose name differs from `name` only in case, surrounding white
// space or brackets ("Black" for "[Black]"), if there is one.
std::optional<std::string> near_swatch_name(const doc::Document& document, std::string_view name);
std::string unknown_swatch_hint(const doc::Document& document, std::string_view name);
// Whether command `id` is like `wanted`, which names none: of the same area
// ("frame.create" for "frame.resize") or of the same name in another
// ("object.resize"). What a refusal of an unknown command suggests.
bool similar_command_id(std::string_view id, std::string_view wanted);

// Whether the document holds a record of the lookup's kind named `name`,
// or the name is one of the kind's built-in names.
bool names_a_record(const doc::Document& document, Lookup lookup, std::string_view name);
// The refusal of the first text of a checked call that names nothing of
// its declared lookup's kind in the document, by its path
// ("`stroke.color`: no swatch `Teal`"); none when each names something.
// Without a document only the lookups no document holds (a language) are
// read.
std::optional<std::string> unnamed_lookup(const doc::Document* document, const ParamList& declared,
                                          const json::Value& call);
CommandError invalid_params_error(std::string_view command, std::string_view message);
CommandError invalid_params_error_owned(std::string_view command, std::string message);

}  // namespace qw::engine
