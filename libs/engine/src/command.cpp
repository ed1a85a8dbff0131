/*
 * Turns command errors into the text a caller reads, and holds the command rows with an index from
 * id to row position, so that a lookup by id needs no scan.
 */
#include "qw/engine/command.hpp"

#include <fmt/format.h>

#include "qw/doc/doc_error.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {

std::string CommandError::display() const {
  switch (kind) {
    case Kind::UnknownCommand:
      // For an unknown command, text carries the similar ids, so an empty text drops the bracketed
      // part.
      return text.empty() ? fmt::format("unknown command `{}`", id)
                          : fmt::format("unknown command `{}` (similar: {})", id, text);
    case Kind::NotAvailable: return fmt::format("command `{}` is not available right now: {}", id, text);
    case Kind::InvalidParams: return fmt::format("invalid parameters for `{}`: {}", id, text);
    case Kind::NoActiveDocument: return "no active document";
    case Kind::Message: return text;
    case Kind::Internal:
      return fmt::format("internal error in `{}` (the document was kept as it was): {}", id, text);
  }
  return text;
}

std::string format_command_error(const CommandError& error) { return error.display(); }

CommandError command_error_from_doc_error(const doc::DocError& error) {
  return CommandError::message(error.text());
}

CommandTable::CommandTable(std::vector<CommandDescriptor> rows) : rows_(std::move(rows)) {
  index_.reserve(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) index_.emplace(rows_[i].id, i);  // first row wins
}

// The pointer leads into rows_, so it lasts only as long as the table's rows do; null means that
// no row has this id.
const CommandDescriptor* CommandTable::find(std::string_view id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &rows_[it->second];
}

}  // namespace qw::engine
