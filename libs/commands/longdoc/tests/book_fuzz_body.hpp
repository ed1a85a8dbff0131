#pragma once
// One input of the book fuzz target: the bytes as a .qwbook file. What
// reads gives the same book when written and read again; the file opened
// with "book.open" and listed with "book.list", under an automation
// confinement to a folder of this process's own, gives its chapters (each
// loaded or refused with its reason) or an error. The folder, which is also
// the working folder, holds the chapter "ch.quirewright" that relative
// paths name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "qw/commands/longdoc/book_commands.hpp"
#include "qw/doc/library_json.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/package/package.hpp"

namespace qw::commands::test {

struct BookFuzzPlace {
  std::filesystem::path folder;
  engine::AutomationPolicyRef confinement;
};

inline const BookFuzzPlace& book_fuzz_place() {
  static const BookFuzzPlace place = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "qw-book-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) std::abort();
    doc::NewDocumentOptions options;
    options.pages = 2;
    auto bytes = package::save_document_package(doc::new_document(options));
    if (!bytes) std::abort();
    std::ofstream(std::filesystem::path(pattern) / "ch.quirewright", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    auto policy = engine::build_file_access_policy(pattern, pattern);
    if (!policy) std::abort();
    return BookFuzzPlace{pattern, *policy};
  }();
  return place;
}

inline const engine::CommandTable& book_fuzz_table() {
  static const engine::CommandTable table(book_commands());
  return table;
}

inline void fuzz_book_one(const std::uint8_t* data, std::size_t size) {
  const BookFuzzPlace& place = book_fuzz_place();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto book = doc::book_from_text(text);
  if (book) {
    auto again = doc::book_from_text(doc::book_to_file_text(*book));
    if (!again || *again != *book) std::abort();
  } else if (book.error().message.empty()) {
    std::abort();
  }
  const std::filesystem::path file = place.folder / "b.qwbook";
  std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  engine::ScopedAutomationPolicy confined(place.confinement);
  engine::Engine engine = engine::create_engine(book_fuzz_table());
  auto opened = engine::execute_command(engine, "book.open", json::Value::object({{"path", file.string()}}));
  if (opened.has_value() != book.has_value()) std::abort();
  // Each chapter is loaded: a long list of them only takes time.
  if (!opened || book->documents.size() > 16) return;
  auto listed = engine::execute_command(engine, "book.list", json::Value::empty_object());
  if (!listed || (*listed)["documents"].as_array()->size() != book->documents.size()) std::abort();
}

}  // namespace qw::commands::test
