// One PPTX export: the page list, one slide per page, the slide size, the
// font decision and the package.
#include <cmath>

#include <fmt/format.h>

#include "qw/doc/pages.hpp"
#include "writer.hpp"

namespace qw::pptx {

// Tests the alternatives in turn, leaving Write for last; std::get throws if a new alternative is
// added without its own branch. The page number is printed as it is because export_pptx has
// already made it one-based.
std::string fmt_pptx_error(const PptxError& error) {
  if (std::holds_alternative<PptxError::NoPages>(error.value)) return "the document has no pages to export";
  if (const auto* p = std::get_if<PptxError::NoSuchPage>(&error.value)) return fmt::format("page {} does not exist", p->page);
  return fmt::format("could not write the presentation: {}", std::get<PptxError::Write>(error.value).message);
}

// Checks the page list, writes the slides, then decides on fonts and packs the result. Fonts and
// media gather in the slide writer, so their lists are complete only after the last slide.
Result<PptxExport, PptxError> export_pptx(const doc::Document& doc, compose::CompositionCache& cache,
                                          const PptxOptions& options) {
  const std::uint64_t count = doc::total_pages(doc);
  std::vector<std::uint64_t> pages;
  if (options.pages) {
    // A list that is given but empty is an error; it does not mean "all pages".
    if (options.pages->empty()) return fail(PptxError{PptxError::NoPages{}});
    for (const std::uint64_t p : *options.pages)
      if (p >= count) return fail(PptxError{PptxError::NoSuchPage{p + 1}});
    // Order and repeats are kept: the list 2, 0, 2 gives three slides.
    pages = *options.pages;
  } else {
    if (count == 0) return fail(PptxError{PptxError::NoPages{}});
    for (std::uint64_t p = 0; p < count; ++p) pages.push_back(p);
  }
  SlideWriter w = new_slide_writer(doc, cache, options);
  std::vector<SlideContent> contents;
  for (const std::uint64_t p : pages) {
    auto slide = write_slide(w, p);
    if (!slide) return fail(slide.error());
    contents.push_back(std::move(*slide));
  }
  // Both branches above rejected an empty list, so there is a first slide. The size is copied
  // before the contents are moved from.
  const double width = contents.front().width, height = contents.front().height;
  for (const SlideContent& c : contents)
    if (std::abs(c.width - width) > 0.5 || std::abs(c.height - height) > 0.5) {
      add_warning(w, "pages of different sizes: PowerPoint has one slide size, so every slide uses the first page's");
      // One warning is enough, however many pages differ.
      break;
    }
  PackageInput input;
  if (options.embed_fonts) {
    // A refused font does not stop the export; it ends up in a warning.
    FontEmbedding embedding = embed_used_fonts(w.fonts.used);
    if (!embedding.refused.empty()) {
      std::string list;
      for (const auto& r : embedding.refused) list += (list.empty() ? "" : ", ") + r;
      add_warning(w, fmt::format("fonts not embedded: {}", list));
    }
    input.fonts = std::move(embedding.families);
  } else {
    std::vector<std::string> names;
    for (const UsedFont& u : w.fonts.used)
      if (names.empty() || names.back() != u.typeface) names.push_back(u.typeface);
    if (!names.empty()) {
      std::string list;
      for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
      add_warning(w, fmt::format("fonts are not embedded; the slides need {} installed to look the same", list));
    }
  }
  input.created = options.created;
  for (SlideContent& c : contents) input.slides.push_back({std::move(c.xml), std::move(c.rels), {}});
  // The package input only points at the media, so the slide writer must outlive the call to
  // write_pptx_package.
  input.media = &w.media;
  input.title = options.title.value_or(doc.title);
  input.author = options.author.value_or("");
  input.width = width;
  input.height = height;
  auto bytes = write_pptx_package(input);
  if (!bytes) return fail(PptxError{PptxError::Write{bytes.error().message}});
  // The warnings are moved out last, after the steps that may add to them.
  return PptxExport{std::move(*bytes), std::move(w.warnings), pages.size()};
}

}  // namespace qw::pptx
