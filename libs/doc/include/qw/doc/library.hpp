#pragma once
// Object libraries (.qwlib) and books (.qwbook): each a JSON text file of
// its own. The open library or book also remembers its file path, which is
// not part of the record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qw::doc {

struct LibraryItem {
  static constexpr std::string_view kRecordName = "struct LibraryItem";
  std::string name;
  std::string description;
  // Base64 (standard alphabet, padded) of a snippet package holding the
  // item's objects; not looked inside here.
  std::string snippet;
  bool operator==(const LibraryItem&) const = default;
};

struct Library {
  static constexpr std::string_view kRecordName = "struct Library";
  std::vector<LibraryItem> items;  // in library order
  bool operator==(const Library&) const = default;
};

struct Book {
  static constexpr std::string_view kRecordName = "struct Book";
  std::vector<std::string> documents;  // document file paths, in book order
  std::uint64_t style_source = 0;      // index into documents
  bool operator==(const Book&) const = default;
};

}  // namespace qw::doc
