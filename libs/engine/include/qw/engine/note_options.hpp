#pragma once
// The document's footnote and endnote options, read and changed through
// their JSON form: the current options are written as an object, the
// parameters are laid over it and the result is read back as the record.
// A call that changes nothing leaves the document record (and so the undo
// history) untouched.
#include "qw/base/json.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

// Parameters merge into the options at any depth; keys that are not
// options are skipped. Result: the options after the call.
CommandResult cmd_footnote_options(Engine& engine, const json::Value& params);
// Each parameter replaces its option whole; a key that is not an option
// fails the call. Result: the options object with the parameters laid over.
CommandResult cmd_endnote_options(Engine& engine, const json::Value& params);

}  // namespace qw::engine
