#pragma once
// Incremental updates of a PDF this process wrote: the newest trailer, the
// objects found through the chain of cross-reference tables (each header
// checked at its recorded offset, so bytes inside a stream that look like
// an object header are never taken for one), the page list, and the byte
// forms of appended objects, cross-reference sections and trailers.
//
// The readers expect the writer's form: classic cross-reference tables
// with a "trailer" keyword and objects written as "N 0 obj" … "endobj".
// Every reading failure gives no result; the caller keeps its bytes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/interactive.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {

struct TrailerFacts {
  std::uint64_t size = 0;
  std::uint64_t root = 0;
  std::uint64_t prev = 0;  // the offset after the newest "startxref"
  std::optional<std::uint64_t> info;
  std::optional<std::string> id;  // "/ID[…]" verbatim
};

struct XrefEntry {
  std::uint64_t object = 0;
  std::uint64_t offset = 0;
  bool operator==(const XrefEntry&) const = default;
};

// The byte range of an object's body: just after "obj" up to its "endobj".
struct BodyRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The unsigned number after the first occurrence of `key` (white space
// skipped), or none.
std::optional<std::uint64_t> trailer_number(std::string_view text, std::string_view key);

// The first occurrence at or after `from`, or the last one.
std::optional<std::size_t> find_after(std::string_view bytes, std::string_view pattern, std::size_t from);
std::optional<std::size_t> find_last(std::string_view bytes, std::string_view pattern);

// The objects of a file as its cross-reference chain lists them, the
// newest definition of each number winning.
class XrefIndex {
 public:
  // The index views `file`, which must outlive it. None when the newest
  // "startxref" doesn't point at a readable table followed by a trailer
  // with /Size and /Root.
  static std::optional<XrefIndex> read(std::string_view file);

  const TrailerFacts& trailer() const { return trailer_; }
  // The body of object `number`, when the chain lists it in use and its
  // offset holds the header "number 0 obj".
  std::optional<BodyRange> find_object_body(std::uint64_t number) const;
  // The object's body text, decoded leniently.
  std::optional<std::string> text(std::uint64_t number) const;
  // The page objects of the root's /Kids, in order (nested nodes are not
  // followed).
  std::optional<std::vector<std::uint64_t>> pages() const;

 private:
  std::string_view file_;
  std::map<std::uint64_t, std::uint64_t> offsets_;
  TrailerFacts trailer_;
};

// An update under construction: a copy of the file (with a final line
// feed), the objects appended to it and their cross-reference entries.
class UpdateWriter {
 public:
  explicit UpdateWriter(std::string_view file);
  // "N 0 obj\n" text "\nendobj\n".
  void write_object(std::uint64_t number, std::string_view text);
  // "N 0 obj" body "endobj\n": a body that keeps its own line feeds.
  void write_raw_object(std::uint64_t number, std::string_view body);
  // Entries sorted by object number, one subsection each, then the trailer.
  ByteVec finish(const TrailerFacts& facts, std::uint64_t size, bool sort_entries);
  const std::vector<XrefEntry>& entries() const { return entries_; }

 private:
  std::string out_;
  std::vector<XrefEntry> entries_;
};

// A real with exactly two decimals.
std::string two_decimals(double v);
// A MIME type as the body of a name ("video/mp4" → "video#2Fmp4").
std::string mime_name(std::string_view mime);

// ---- page entries, catalog entries, transitions and the blend space ----

// One complete dictionary entry per page (none: unchanged) inserted before
// each page dictionary's closing ">>".
std::optional<ByteVec> apply_page_entries(const ByteVec& file, const std::vector<std::optional<std::string>>& entries);
// Catalog entries inserted before the catalog's closing ">>".
std::optional<ByteVec> apply_catalog_entries(const ByteVec& file, std::string_view entries);

std::string transition_entry(const doc::PageTransition& t);
std::optional<ByteVec> add_page_transitions(const ByteVec& file,
                                            const std::vector<std::optional<doc::PageTransition>>& transitions);
// A transparency group in RGB or CMYK on each flagged page.
std::optional<ByteVec> add_blend_space(const ByteVec& file, const std::vector<bool>& flagged, bool cmyk);

}  // namespace qw::pdf
