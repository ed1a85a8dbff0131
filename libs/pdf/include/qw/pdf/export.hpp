#pragma once
// PDF export of a document: the options, the page plan with its boxes, the
// paints of swatches, and the guarded driver that draws every planned page
// with our PDF writer and returns the file's bytes with the warnings.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/result.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/export_warnings.hpp"
#include "qw/doc/document.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {

enum class PdfStandard : std::uint8_t { kNone, kX4, kA2b };

// Pictures drawn for one export (effects drawn as pixels): their pixels by
// the asset id that shows them (the assets carry no bytes of their own),
// and the frames showing pictures of the shadows an item casts by that
// item's id. Such a frame is drawn just before its item, wherever the item
// is drawn, so the spread keeps its items as they were (their places are
// part of what the compositions of its text frames are kept by).
struct ExportPictures {
  std::map<doc::AssetId, EncodedImage> images;
  std::map<ItemId, doc::Item> under;
};
const EncodedImage* find_picture(const ExportPictures& pictures, doc::AssetId id);
const doc::Item* picture_under(const ExportPictures& pictures, ItemId item);

struct PdfOptions {
  std::optional<std::int64_t> fixed_creation_time;  // seconds since 1970 UTC
  std::optional<std::vector<std::uint64_t>> pages;  // 0-based positions, in order
  std::optional<std::string> title;
  std::optional<std::string> author;
  double mark_weight = 0.25;
  double mark_offset = 6.0;
  bool crop_marks = false;
  bool bleed_marks = false;
  bool page_info = false;
  bool spreads = false;
  bool bleed = false;
  bool compress_images = false;
  bool compress_content = true;
  bool tagged = false;
  bool media = false;
  PdfStandard standard = PdfStandard::kNone;
  std::shared_ptr<const ExportPictures> pictures;
  // The threads the export composes and deflates on; 0 takes as many as
  // the machine has. The file is the same whatever their number.
  std::size_t threads = 0;
  // Where the file goes as it is written; none: the result's bytes.
  PdfSink* sink = nullptr;
};

// The PDF version a standard writes: 1.6 for PDF/X-4, else 1.7.
PdfVersion version_for(PdfStandard standard);

struct PdfExportResult {
  ByteVec bytes;  // empty when the file went to the options' sink
  std::vector<std::string> warnings;
  std::uint64_t pages = 0;
  // The warnings of the stories the export composed and let go after their
  // last page, read from the composition it held: the document's warnings
  // take them from here rather than composing those stories again.
  compose::KnownStoryWarnings story_warnings;
};

struct PdfExportError {
  enum class Kind : std::uint8_t { kNothingSelected, kNoSuchPage, kBadPageRange, kWriter };
  Kind kind = Kind::kWriter;
  std::uint64_t page = 0;  // NoSuchPage, 1-based
  std::string text;        // BadPageRange: the range; Writer: the message

  static PdfExportError nothing_selected() { return {Kind::kNothingSelected, 0, {}}; }
  static PdfExportError no_such_page(std::uint64_t page) { return {Kind::kNoSuchPage, page, {}}; }
  static PdfExportError bad_page_range(std::string range) { return {Kind::kBadPageRange, 0, std::move(range)}; }
  static PdfExportError writer(std::string message) { return {Kind::kWriter, 0, std::move(message)}; }

  // The text shown to users.
  std::string display() const;
  bool operator==(const PdfExportError&) const = default;
};

// ---- page selection and plan ----

// An unsigned decimal number: white space around it, one optional "+",
// then ASCII digits only, within 64 bits.
std::optional<std::uint64_t> parse_page_number(std::string_view text);

// A page range text ("1-3,5", "all", "4-") of a document of `page_count`
// pages as 0-based positions in the order first named.
Result<std::vector<std::uint64_t>, PdfExportError> parse_page_range(std::string_view text, std::uint64_t page_count);

struct PlannedPage {
  std::string label;
  std::uint64_t spread = 0;
  Box trim;
  Box bleed;
  Box media;
  bool operator==(const PlannedPage&) const = default;
};

Result<std::vector<PlannedPage>, PdfExportError> plan_pages(const doc::Document& document, const PdfOptions& options);
std::vector<std::uint64_t> planned_spread_indices(const doc::Document& document, const PdfOptions& options);

// ---- colours ----

// A document colour as the writer's device colour; CMYK becomes RGB when
// `convert_cmyk` is set.
DeviceColor to_pdf_color(const doc::Color& color, bool convert_cmyk);

// ---- the export ----

Result<PdfExportResult, PdfExportError> export_pdf(const doc::Document& document, compose::CompositionCache& cache,
                                                   const PdfOptions& options);
// export_pdf with every internal failure turned into a Writer error.
Result<PdfExportResult, PdfExportError> export_pdf_guarded(const doc::Document& document,
                                                           compose::CompositionCache& cache,
                                                           const PdfOptions& options);

// ---- booklets ----

struct BookletOptions {
  std::optional<std::string> title;  // absent: the document's title
  double space_between = 0;          // points; below 0 counts as 0
  bool two_up_consecutive = false;   // false: saddle stitch
  std::shared_ptr<const ExportPictures> pictures;
  // Where the file goes as it is made; none: it is made in memory.
  PdfSink* sink = nullptr;
};

struct BookletResult {
  ByteVec bytes;
  std::vector<std::string> warnings;
  std::uint64_t sheets = 0;  // sheet sides, one PDF page each
};

// The (left, right) 0-based page positions of each sheet side of a booklet
// of `page_count` pages; a position at or past `page_count` is a blank.
std::vector<std::pair<std::uint64_t, std::uint64_t>> booklet_sides(std::uint64_t page_count, bool two_up_consecutive);

// Every page of the document imposed two to a sheet side in booklet order,
// drawn like the main export but without marks, links, forms or tags.
Result<BookletResult, PdfExportError> export_booklet_pdf(const doc::Document& document, compose::CompositionCache& cache,
                                                         const BookletOptions& options);
Result<BookletResult, PdfExportError> export_booklet_pdf_guarded(const doc::Document& document,
                                                                 compose::CompositionCache& cache,
                                                                 const BookletOptions& options);

// ---- merging finished files ----

// One finished PDF and the size (width, height in points) of each of its
// pages, in page order.
struct MergeInput {
  ByteVec bytes;
  std::vector<std::pair<float, float>> page_sizes;
};

// A new file whose pages are the inputs' pages in order, each page drawn at
// its given size (at least 1 point); NothingSelected without pages, Writer
// with the reader's text when an input can't be read.
Result<ByteVec, PdfExportError> merge_pdfs(const std::vector<MergeInput>& inputs, const std::optional<std::string>& title);
Result<ByteVec, PdfExportError> merge_pdfs_guarded(const std::vector<MergeInput>& inputs,
                                                   const std::optional<std::string>& title);

// The same file made one input at a time, so that each input can be let go
// once its pages are in (and the file go to `sink` as it is made; without
// one, finish() gives it). merge_pdfs's file is the one the same inputs
// make. Internal failures come back as Writer errors; after an error the
// joiner takes nothing more.
class PdfJoiner {
 public:
  explicit PdfJoiner(const std::optional<std::string>& title, PdfSink* sink = nullptr);
  ~PdfJoiner();
  PdfJoiner(const PdfJoiner&) = delete;
  PdfJoiner& operator=(const PdfJoiner&) = delete;

  Result<void, PdfExportError> add(const MergeInput& input);
  Result<ByteVec, PdfExportError> finish();

 private:
  std::unique_ptr<PdfWriter> writer_;
  std::size_t made_ = 0;
};

// The message of an internal failure as the guard reports it: cut to its
// first 1024 characters.
std::string guard_message(std::string_view what);

}  // namespace qw::pdf
