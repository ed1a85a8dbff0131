#pragma once
// A page of a placed PDF file copied into the file being written as a form
// XObject: qpdf reads the placed file, our writer writes every object the
// page needs. Placed files are outside input: a damaged file is reported as
// unreadable, never as a crash.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

#include "qw/pdf/writer.hpp"

namespace qw::pdf {

struct PlacedPdfResult {
  enum class Status : std::uint8_t { kOk, kUnreadable, kNewer };
  Status status = Status::kUnreadable;
  PdfVersion version;  // as the placed file declares it
  std::optional<PdfFormRef> form;
};

// Embeds page `page` (1-based; a page past the end takes the last) of the
// PDF `bytes`. A file newer than `output` is not embedded.
PlacedPdfResult embed_placed_pdf(PdfWriter& writer, std::string_view bytes, std::uint32_t page, PdfVersion output);

// Every page of the PDF `bytes` as a form (none for a page whose box is
// empty), resources shared between pages written once; the reader's error
// text when the file can't be read.
Res<std::vector<std::optional<PdfFormRef>>> embed_all_pdf_pages(PdfWriter& writer, std::string_view bytes);

// The bytes with the header "%PDF-1.7" (within the first 1024 bytes) and
// every /Version /1.7 entry rewritten to 1.6.
std::string downgrade_pdf_17_to_16(std::string_view bytes);

}  // namespace qw::pdf
