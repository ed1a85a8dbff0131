#pragma once
// One input of the placed-PDF fuzz target: whatever the bytes, embedding a
// page of them either fails cleanly or gives a form that our writer turns
// into a file qpdf can open.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "placed_pdf.hpp"

namespace qw::pdf::test {

inline void fuzz_one(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  PdfWriter writer(PdfVersion{1, 7});
  const PlacedPdfResult placed = embed_placed_pdf(writer, bytes, 1, PdfVersion{1, 7});
  if (placed.status != PlacedPdfResult::Status::kOk || !placed.form) return;
  auto surface = writer.begin_page({});
  surface->draw_form(*placed.form, 100, 100);
  writer.end_page(std::move(surface));
  auto file = writer.finish();
  if (!file) return;
  try {
    QPDF check;
    check.setSuppressWarnings(true);
    check.setAttemptRecovery(false);
    check.processMemoryFile("out.pdf", reinterpret_cast<const char*>(file->data()), file->size());
    (void)check.getAllPages();
  } catch (...) {
    std::abort();  // what our writer wrote must open without recovery
  }
}

}  // namespace qw::pdf::test
