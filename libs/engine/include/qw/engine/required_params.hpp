#pragma once
// The parameters a command's description lists without "?": a call that
// leaves one out (or gives it as JSON null) is refused before the command
// runs, as read as its default it would stand for something else (an
// empty text, the selection, the first layer).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"

namespace qw::engine {

// One parameter the description asks for, given when one of its
// alternatives is given whole: "path | base64+name" is `path`, or `base64`
// with `name`; "delta | dx/dy" is `delta`, `dx` or `dy`.
struct RequiredParameter {
  std::vector<std::vector<std::string>> alternatives;
};

// What a description asks of a call. Each brace group before its "→" is
// a form of the call ("{latex, size?} …; or {id, latex}"), and a call fits
// when it gives every required parameter of one of them. A member whose
// names can't be read asks for nothing, so that no call is refused on a
// guess.
struct RequiredParameters {
  std::vector<std::vector<RequiredParameter>> forms;
  // The parameters for which JSON null is a value of its own ("tag |
  // null", "group: name | null", "`tag: null` untags"), not a parameter
  // left out.
  std::vector<std::string> null_values;

  bool empty() const;
};

// `defaulted`: names the description writes without "?" that the command
// defaults (a row's `defaulted`), asked for by no form.
RequiredParameters described_required_parameters(std::string_view description, std::string_view defaulted = {});

// A required parameter a call left out: "missing `text`" (or "missing
// `path` or `json`"), and the names of every required parameter the call
// left out of the form it comes nearest.
struct MissingParameter {
  std::string message;
  std::vector<std::string> names;
};

// The first parameter left out of the form the call comes nearest, when it
// fits none; parameters that are no object are read as an empty one.
std::optional<MissingParameter> missing_required_parameter(const RequiredParameters& required,
                                                           const json::Value& params);

// Whether `text` names one of the parameter's names as a word: a command's
// own refusal of the parameter ("missing story", "`text` required").
bool names_parameter(std::string_view text, const MissingParameter& missing);

}  // namespace qw::engine
