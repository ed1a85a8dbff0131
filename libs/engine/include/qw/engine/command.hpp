#pragma once
// Commands: the error every command can return and the table row that
// names a command, describes it and points at its check and handler.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::doc {
struct DocError;
}

namespace qw::engine {

struct Engine;

struct CommandError {
  // The order is the variant's number.
  enum class Kind : std::uint8_t {
    UnknownCommand,
    NotAvailable,
    InvalidParams,
    NoActiveDocument,
    Message,
    Internal,
  };
  Kind kind = Kind::Message;
  std::string id;    // the command id (UnknownCommand, NotAvailable, InvalidParams, Internal)
  std::string text;  // reason, message or plain text

  static CommandError unknown_command(std::string id) { return {Kind::UnknownCommand, std::move(id), {}}; }
  static CommandError not_available(std::string id, std::string reason) {
    return {Kind::NotAvailable, std::move(id), std::move(reason)};
  }
  static CommandError invalid_params(std::string id, std::string message) {
    return {Kind::InvalidParams, std::move(id), std::move(message)};
  }
  static CommandError no_active_document() { return {Kind::NoActiveDocument, {}, {}}; }
  static CommandError message(std::string text) { return {Kind::Message, {}, std::move(text)}; }
  static CommandError internal(std::string id, std::string message) {
    return {Kind::Internal, std::move(id), std::move(message)};
  }

  // The display text shown in status lines and error replies.
  std::string display() const;
  bool operator==(const CommandError&) const = default;
};

std::string format_command_error(const CommandError& error);
CommandError command_error_from_doc_error(const doc::DocError& error);

using CommandResult = Result<json::Value, CommandError>;

// Reads the engine, never changes it: nothing when available, else the
// refusal text.
using AvailabilityCheck = std::optional<std::string> (*)(const Engine&);
// The handler reads its call through the view of what the gate checked
// against the command's declaration, completed with its defaults.
using CommandHandler = CommandResult (*)(Engine&, const DeclaredView& params);

// What the gate does for a command otherwise than for others of its kind,
// declared in the command's row: a tool's interaction in progress kept
// while input-method text is composed under it; the interaction ended
// before the document is written out, though nothing changes (text still
// being composed must never reach a file); the data merge preview kept for
// the command that shows it; typing joined to the typing step; a transform
// recorded for Transform Again.
struct GateRules {
  bool keeps_interaction = false;
  bool writes_out = false;
  bool keeps_merge_preview = false;
  bool joins_typing = false;
  bool transform_again = false;
};

// One row of the command table: constant data that owns nothing.
struct CommandDescriptor {
  std::optional<std::string_view> shortcut;
  std::string_view id;
  std::string_view label;
  std::span<const std::string_view> menu;
  std::string_view params;
  AvailabilityCheck check = nullptr;
  CommandHandler run = nullptr;
  bool changes_state = false;
  bool edits_document = false;
  // Parameters the description writes without "?" that the command reads
  // with a default when a call leaves them out, separated by spaces
  // ("dir", "anchor focus"): the description keeps its words, and such a
  // call is not refused as missing them.
  std::string_view defaulted;
  // The parameters declared (qw/engine/param_decl.hpp): when given, the one
  // reader checks every call against them before the handler runs, and
  // the handler reads the call completed with their defaults.
  const ParamList* declared = nullptr;
  GateRules gate = {};
};

}  // namespace qw::engine
