#pragma once
// PPTX export: the chosen pages of a document as PresentationML slides made
// of editable DrawingML shapes, pictures, text boxes and tables. The export
// is a pure function of a document snapshot: it returns the package bytes
// with its warnings, or an error; the caller writes the file.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {
struct CompositionCache;
}

namespace qw::pptx {

enum class LineBreaks : std::uint8_t { kKeep, kReflow };

struct PptxOptions {
  std::optional<std::int64_t> created;  // seconds since 1970 UTC
  std::optional<std::vector<std::uint64_t>> pages;  // 0-based positions; absent: every page
  std::optional<std::string> title;
  std::optional<std::string> author;
  LineBreaks line_breaks = LineBreaks::kKeep;
  bool embed_fonts = true;
};

struct PptxExport {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> warnings;
  std::size_t slide_count = 0;
};

struct PptxError {
  struct NoPages {
    bool operator==(const NoPages&) const = default;
  };
  struct NoSuchPage {
    std::uint64_t page = 0;  // counted from 1
    bool operator==(const NoSuchPage&) const = default;
  };
  struct Write {
    std::string message;
    bool operator==(const Write&) const = default;
  };
  std::variant<NoPages, NoSuchPage, Write> value;
  bool operator==(const PptxError&) const = default;
};

// "the document has no pages to export", "page {} does not exist",
// "could not write the presentation: {}".
std::string fmt_pptx_error(const PptxError& error);

Result<PptxExport, PptxError> export_pptx(const doc::Document& doc, compose::CompositionCache& cache,
                                          const PptxOptions& options);

// Whether an item carries what slides cannot show as objects (some effects,
// type on a path, placed PDF and EPS); such items may be replaced by images
// before the export.
bool needs_rasterising(const doc::Document& doc, const doc::Item& item);

}  // namespace qw::pptx
