#pragma once
// One input of the Object Library fuzz target: the bytes as a library file.
// What reads gives the same library when written and read again, in both
// of its texts; opened as the library commands open it, each of its first
// items is placed into a document (its snippet decoded and unpacked) or
// refused with a reason.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "qw/commands/file/library_commands.hpp"
#include "qw/commands/file/snippets.hpp"
#include "qw/doc/library_json.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::test {

inline const engine::CommandTable& library_fuzz_table() {
  static const engine::CommandTable table([] {
    std::vector<engine::CommandDescriptor> rows = snippet_commands();
    for (const auto& row : library_commands()) rows.push_back(row);
    return rows;
  }());
  return table;
}

inline void fuzz_library_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto library = doc::library_from_text(text);
  if (!library) {
    if (library.error().message.empty()) std::abort();
    return;
  }
  auto again = doc::library_from_text(doc::library_to_file_text(*library));
  if (!again || *again != *library) std::abort();
  again = doc::library_from_text(doc::library_to_compact_text(*library));
  if (!again || *again != *library) std::abort();

  engine::Engine engine = engine::create_engine(library_fuzz_table());
  engine::add_document_slot(engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
  auto opened = engine::execute_command(engine, "library.open", json::Value::object({{"json", std::string(text)}}));
  if (!opened) std::abort();  // it read above
  const std::size_t items = std::min<std::size_t>(library->items.size(), 4);
  for (std::size_t i = 0; i < items; ++i) {
    auto placed = engine::execute_command(engine, "library.place", json::Value::object({{"index", std::uint64_t{i}}}));
    if (!placed && placed.error().display().empty()) std::abort();
  }
  if (!engine::execute_command(engine, "library.list", json::Value::empty_object())) std::abort();
}

}  // namespace qw::commands::test
