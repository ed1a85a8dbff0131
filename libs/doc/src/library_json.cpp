#include "qw/doc/library_json.hpp"

#include "qw/base/fault.hpp"

namespace qw::doc {

namespace j = qw::json;

const j::Record<LibraryItem>& describe_json(j::Of<LibraryItem>) {
  using R = LibraryItem;
  static const auto r = j::Record<R>("LibraryItem")
                            .field("name", &R::name)
                            .field("description", &R::description)
                            .field("snippet", &R::snippet);
  return r;
}

const j::Record<Library>& describe_json(j::Of<Library>) {
  static const auto r = j::Record<Library>("Library").field("items", &Library::items);
  return r;
}

const j::Record<Book>& describe_json(j::Of<Book>) {
  static const auto r = j::Record<Book>("Book")
                            .field("documents", &Book::documents, j::defaulted)
                            .field("styleSource", &Book::style_source, j::defaulted);
  return r;
}

Res<Library> library_from_text(std::string_view text) { return j::decode_text_strict<Library>(text); }

Res<Book> book_from_text(std::string_view text) { return j::decode_text_strict<Book>(text); }

namespace {

// These records hold only strings and integers, so writing cannot fail.
std::string written(Res<std::string> text) {
  if (!text) internal_fault("library text: " + text.error().message);
  return std::move(*text);
}

}  // namespace

std::string library_to_file_text(const Library& library) { return written(j::encode_pretty(library)); }

std::string library_to_compact_text(const Library& library) {
  return written(j::encode_compact(library));
}

std::string book_to_file_text(const Book& book) { return written(j::encode_pretty(book)); }

}  // namespace qw::doc
