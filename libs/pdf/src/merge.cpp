// Merging finished PDF files: every page of each file, in order, drawn onto
// a page of its own size in a new file.
#include <algorithm>
#include <exception>

#include "placed_pdf.hpp"
#include "qw/pdf/export.hpp"

namespace qw::pdf {

Result<ByteVec, PdfExportError> merge_pdfs(const std::vector<MergeInput>& inputs, const std::optional<std::string>& title) {
  PdfWriter writer(PdfVersion{1, 7}, true);
  PdfMetadata meta;
  meta.creator = meta.producer = "Omvex Rodove";
  if (title) meta.title = *title;
  writer.set_metadata(meta);
  std::size_t made = 0;
  for (const MergeInput& input : inputs) {
    const std::string_view bytes(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    Res<std::vector<std::optional<PdfFormRef>>> forms = embed_all_pdf_pages(writer, bytes);
    if (!forms) return fail(PdfExportError::writer(forms.error().message));
    for (std::size_t i = 0; i < input.page_sizes.size(); ++i) {
      PageSetup setup;
      setup.width = std::max(input.page_sizes[i].first, 1.0f);
      setup.height = std::max(input.page_sizes[i].second, 1.0f);
      std::unique_ptr<Surface> surface = writer.begin_page(setup);
      if (i < forms->size() && (*forms)[i]) surface->draw_form(*(*forms)[i], setup.width, setup.height);
      writer.end_page(std::move(surface));
      ++made;
    }
  }
  if (made == 0) return fail(PdfExportError::nothing_selected());
  Res<ByteVec> out = writer.finish();
  if (!out) return fail(PdfExportError::writer(out.error().message));
  return std::move(*out);
}

Result<ByteVec, PdfExportError> merge_pdfs_guarded(const std::vector<MergeInput>& inputs,
                                                   const std::optional<std::string>& title) {
  try {
    return merge_pdfs(inputs, title);
  } catch (const std::exception& e) {
    return fail(PdfExportError::writer(guard_message(e.what())));
  } catch (...) {
    return fail(PdfExportError::writer("non-string panic payload"));
  }
}

}  // namespace qw::pdf
