#pragma once
// The text of library and book files. They are read in text order: a key
// of the record given twice in one object is an error, and every reading
// error carries the line and column where reading stopped, also inside
// nested items.
#include <string>
#include <string_view>

#include "qw/base/json_codec.hpp"
#include "qw/doc/library.hpp"

namespace qw::doc {

// Every key required.
const json::Record<LibraryItem>& describe_json(json::Of<LibraryItem>);
// `items` required.
const json::Record<Library>& describe_json(json::Of<Library>);
// No key required: no documents, style source 0.
const json::Record<Book>& describe_json(json::Of<Book>);

Res<Library> library_from_text(std::string_view text);
Res<Book> book_from_text(std::string_view text);

// The indented text of the library file.
std::string library_to_file_text(const Library& library);
// The text of "library.json": no white space at all.
std::string library_to_compact_text(const Library& library);
// The indented text of the book file.
std::string book_to_file_text(const Book& book);

}  // namespace qw::doc
