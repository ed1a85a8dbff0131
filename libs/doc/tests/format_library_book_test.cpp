// Library and book files: reading in text order with its errors, and the
// indented and compact texts.
#include <gtest/gtest.h>

#include "qw/doc/library_json.hpp"

namespace qw::doc {
namespace {

TEST(FormatLibraryBook, ReadingLibraries) {
  // One table serves both outcomes, so a row that should fail and one that should succeed differ
  // only in the text they expect.
  struct Row {
    std::string text;
    std::string expected;  // the compact text read, or the error
  };
  // Columns count from 1 and mark where reading stopped. In the repeated items key the second key
  // spans columns 15 to 21, and the error is at 21, its closing quote, before its value is read. A
  // map where a list is due is reported at column 10, just before its opening brace at 11.
  for (const Row& row : std::vector<Row>{
           {R"({"items": []})", R"({"items":[]})"},
           {"{}", "missing field `items` at line 1 column 2"},
           {"[]", "invalid length 0, expected struct Library with 1 element at line 1 column 2"},
           {R"({"items": [{"name": "A", "description": "", "snippet": "UEs=", "x": [1]}]})",
            R"({"items":[{"name":"A","description":"","snippet":"UEs="}]})"},
           {R"({"items": [{"name": "A", "description": ""}]})", "missing field `snippet` at line 1 column 43"},
           {R"({"items": [["A", "B"]]})",
            "invalid length 2, expected struct LibraryItem with 3 elements at line 1 column 21"},
           {R"([[["A", "B", "C"]]])", R"({"items":[{"name":"A","description":"B","snippet":"C"}]})"},
           {R"({"items": [], "items": []})", "duplicate field `items` at line 1 column 21"},
           {"{\"items\": []}\n\n", R"({"items":[]})"},
           {R"({"items": []} {})", "trailing characters at line 1 column 15"},
           {R"("library")", "invalid type: string \"library\", expected struct Library at line 1 column 9"},
           // Errors inside nested items stand where reading stopped.
           {"{\n  \"items\": [\n    {\"name\": \"A\", \"description\": 5, \"snippet\": \"\"}\n  ]\n}",
            "invalid type: integer `5`, expected a string at line 3 column 34"},
           {"{\"items\": [{\"name\": \"A\", \"name\": \"B\"}]}", "duplicate field `name` at line 1 column 31"},
           {R"({"items": {}})", "invalid type: map, expected a sequence at line 1 column 10"},
           // A key that is not the record's is skipped whatever its value holds.
           {R"({"x": {"a": 1, "a": 2}, "x": 0, "items": []})", R"({"items":[]})"},
           {"{\"items\": [}", "expected value at line 1 column 12"},
       }) {
    // The library is written back in compact form, so a row also shows what was dropped or
    // normalised, such as the unknown key x or the positional form.
    auto r = library_from_text(row.text);
    EXPECT_EQ(r ? library_to_compact_text(*r) : r.error().message, row.expected) << row.text;
  }
}

TEST(FormatLibraryBook, ReadingBooks) {
  // Here expected is a short summary of the book, or the error message when reading fails.
  struct Row {
    std::string text;
    std::string expected;
  };
  // Both members have defaults, so an empty object and an empty array are each a valid book,
  // whereas a library must have its items. The style source must be an unsigned integer: 1.0 is
  // refused although its value is whole.
  for (const Row& row : std::vector<Row>{
           {"{}", "0 docs, style 0"},
           {"[]", "0 docs, style 0"},
           {R"({"styleSource": 2})", "0 docs, style 2"},
           {R"([["a.quirewright", "b.quirewright"], 1])", "2 docs, style 1"},
           {R"({"styleSource": -1})", "invalid value: integer `-1`, expected u64 at line 1 column 18"},
           {R"({"styleSource": 1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 19"},
           {R"({"styleSource": 1, "styleSource": 1})", "duplicate field `styleSource` at line 1 column 32"},
           {R"([[], 0, 0])", "invalid length 3, expected fewer elements in array at line 1 column 10"},
           {R"({"documents": [1]})", "invalid type: integer `1`, expected a string at line 1 column 16"},
       }) {
    auto r = book_from_text(row.text);
    // The summary holds the number of documents and the style source, enough to show that
    // positional values landed in the right members.
    std::string got = r ? std::to_string(r->documents.size()) + " docs, style " + std::to_string(r->style_source)
                        : r.error().message;
    EXPECT_EQ(got, row.expected) << row.text;
  }
}

TEST(FormatLibraryBook, WrittenTexts) {
  EXPECT_EQ(library_to_compact_text(Library{}), R"({"items":[]})");
  // The file text indents by two spaces, keeps an empty list on one line as [] and ends without a
  // line break.
  EXPECT_EQ(library_to_file_text(Library{}), "{\n  \"items\": []\n}");
  Library lib{{LibraryItem{"Logo", "", "UEsDBA=="}}};
  // The empty description is still written, and the keys keep the record's order: name,
  // description, snippet.
  EXPECT_EQ(library_to_file_text(lib),
            "{\n  \"items\": [\n    {\n      \"name\": \"Logo\",\n      \"description\": \"\",\n"
            "      \"snippet\": \"UEsDBA==\"\n    }\n  ]\n}");
  // Comparing records instead of texts shows that indentation does not affect what is read.
  EXPECT_EQ(library_from_text(library_to_file_text(lib)).value(), lib);
  Book book{{"a.quirewright"}, 0};
  EXPECT_EQ(book_to_file_text(book), "{\n  \"documents\": [\n    \"a.quirewright\"\n  ],\n  \"styleSource\": 0\n}");
  // Both keys are written even at their defaults, although reading would accept a file without
  // them.
  EXPECT_EQ(book_to_file_text(Book{}), "{\n  \"documents\": [],\n  \"styleSource\": 0\n}");
  EXPECT_EQ(book_from_text(book_to_file_text(book)).value(), book);
}

}  // namespace
}  // namespace qw::doc
