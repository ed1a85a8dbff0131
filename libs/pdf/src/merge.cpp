// Merging finished PDF files: every page of each file, in order, drawn onto
// a page of its own size in a new file.
#include <algorithm>
#include <exception>

#include "placed_pdf.hpp"
#include "qw/pdf/export.hpp"

namespace qw::pdf {

namespace {

// What `step` gives, an internal failure as a writer error.
template <class T, class F>
Result<T, PdfExportError> guarded(F&& step) {
  try {
    // An error that the step returns passes through unchanged; only exceptions are turned into
    // writer errors here.
    return step();
  } catch (const std::exception& e) {
    return fail(PdfExportError::writer(guard_message(e.what())));
  } catch (...) {
    return fail(PdfExportError::writer("non-string panic payload"));
  }
}

}  // namespace

// Call add once for each file and then finish. writer_ is the state of the joiner: a failed add or
// a finish that reaches the writer clears it, and later calls return an error.
PdfJoiner::PdfJoiner(const std::optional<std::string>& title, PdfSink* sink)
    : writer_(std::make_unique<PdfWriter>(PdfVersion{1, 7}, true, sink)) {
  PdfMetadata meta;
  meta.creator = meta.producer = "Omvex Rodove";
  if (title) meta.title = *title;
  writer_->set_metadata(meta);
}

// Deleting the writer through its unique_ptr needs the complete PdfWriter type, which is known
// here.
PdfJoiner::~PdfJoiner() = default;

Result<void, PdfExportError> PdfJoiner::add(const MergeInput& input) {
  if (!writer_) return fail(PdfExportError::writer("the file was given up"));
  auto added = guarded<void>([&]() -> Result<void, PdfExportError> {
    const std::string_view bytes(reinterpret_cast<const char*>(input.bytes.data()), input.bytes.size());
    Res<std::vector<std::optional<PdfFormRef>>> forms = embed_all_pdf_pages(*writer_, bytes);
    if (!forms) return fail(PdfExportError::writer(forms.error().message));
    // The list of sizes sets the number of pages, not the file: three sizes with two forms give a
    // blank third page.
    for (std::size_t i = 0; i < input.page_sizes.size(); ++i) {
      PageSetup setup;
      // No side is less than 1, so a size of 0 still makes a page.
      setup.width = std::max(input.page_sizes[i].first, 1.0f);
      setup.height = std::max(input.page_sizes[i].second, 1.0f);
      std::unique_ptr<Surface> surface = writer_->begin_page(setup);
      if (i < forms->size() && (*forms)[i]) surface->draw_form(*(*forms)[i], setup.width, setup.height);
      writer_->end_page(std::move(surface));
      ++made_;
    }
    return {};
  });
  // Pages of this file may already be written, so a failure gives up the whole output, not just
  // this input.
  if (!added) writer_.reset();
  return added;
}

Result<ByteVec, PdfExportError> PdfJoiner::finish() {
  if (!writer_) return fail(PdfExportError::writer("the file was given up"));
  // made_ counts the pages of all inputs, so files without page sizes end here.
  if (made_ == 0) return fail(PdfExportError::nothing_selected());
  auto out = guarded<ByteVec>([&]() -> Result<ByteVec, PdfExportError> {
    Res<ByteVec> file = writer_->finish();
    if (!file) return fail(PdfExportError::writer(file.error().message));
    return std::move(*file);
  });
  // Cleared on success and on failure, so a second finish returns an error.
  writer_.reset();
  return out;
}

Result<ByteVec, PdfExportError> merge_pdfs(const std::vector<MergeInput>& inputs, const std::optional<std::string>& title) {
  PdfJoiner joiner(title);
  // Stops at the first input that fails; the pages joined so far are discarded with the joiner.
  for (const MergeInput& input : inputs)
    if (auto added = joiner.add(input); !added) return fail(added.error());
  return joiner.finish();
}

Result<ByteVec, PdfExportError> merge_pdfs_guarded(const std::vector<MergeInput>& inputs,
                                                   const std::optional<std::string>& title) {
  // add and finish guard their own work; this also catches exceptions from building the joiner.
  return guarded<ByteVec>([&] { return merge_pdfs(inputs, title); });
}

}  // namespace qw::pdf
