// The PDF export driver: the page selection, the page plan with its boxes,
// and the drawing of every planned page into our writer, under a guard
// that turns internal failures into a writer error.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "exporter.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/pages.hpp"
#include "qw/pdf/export.hpp"
#include "qw/pdf/forms.hpp"
#include "qw/pdf/pdfx.hpp"

namespace qw::pdf {

// Takes a document to a finished PDF in three stages: plan_pages fixes the boxes and order of the
// output pages, write_planned_page draws them one by one, and add_after_writing edits the finished
// bytes. A PdfExporter is shared by the last two stages and carries the current page index, the
// clip box and the warnings, which reach the result only at the very end. Planning comes first, so
// a bad selection fails before a writer exists. Page numbers are 1-based in text and messages and
// 0-based everywhere else.
void PdfExporter::add_warning_once(std::string text) {
  if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(std::move(text));
}

// PDF/X-4 is built on PDF 1.6, so its files can't claim the 1.7 used for the rest.
PdfVersion version_for(PdfStandard standard) {
  return standard == PdfStandard::kX4 ? PdfVersion{1, 6} : PdfVersion{1, 7};
}

// The page shown is the 1-based number stored in the error, and a bad range is quoted as the user
// typed it.
std::string PdfExportError::display() const {
  switch (kind) {
    case Kind::kNothingSelected: return "nothing to export (no pages selected)";
    case Kind::kNoSuchPage: return fmt::format("page {} does not exist", page);
    case Kind::kBadPageRange: return fmt::format("bad page range `{}`", text);
    case Kind::kWriter: return fmt::format("PDF writer error: {}", text);
  }
  return text;
}

// Accepts surrounding white space and one leading plus sign; a lone "+", an inner space or any
// other character gives nullopt. Zero is accepted here and turned down by parse_page_range.
std::optional<std::uint64_t> parse_page_number(std::string_view t) {
  t = utf8::trim_white_space(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so v never wraps. With v at 1844674407370955161, a next digit of 5
    // gives exactly the 64-bit maximum and passes, while 6 lowers the limit to 1844674407370955160
    // and fails.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Turns 1-based text into 0-based pages, keeping the order typed and dropping repeats: "3,1-2,2"
// for 5 pages gives 2, 0, 1. Blank text or "all" in any case selects every page. Text of commas
// alone gives an empty list, which plan_pages reports as nothing selected.
Result<std::vector<std::uint64_t>, PdfExportError> parse_page_range(std::string_view text, std::uint64_t n) {
  const std::string_view t = utf8::trim_white_space(text);
  auto all = [&] {
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = 0; i < n; ++i) out.push_back(i);
    return out;
  };
  std::string lower;
  for (char c : t) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (t.empty() || lower == "all") return all();
  const PdfExportError bad = PdfExportError::bad_page_range(std::string(text));
  std::vector<std::uint64_t> out;
  std::vector<bool> seen;
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t comma = t.find(',', start);
    if (comma == std::string_view::npos) comma = t.size();
    const std::string_view part = utf8::trim_white_space(t.substr(start, comma - start));
    start = comma + 1;
    // Empty parts are skipped, so "1,,2" and a trailing comma are accepted.
    if (part.empty()) {
      if (comma == t.size()) break;
      continue;
    }
    std::uint64_t from, to;
    // An open end takes the first or last page: "-3" is 1 to 3, "4-" is 4 to n. Only the first
    // dash splits, so "1-2-3" leaves "2-3" as the end, which isn't a number and fails.
    if (const std::size_t dash = part.find('-'); dash != std::string_view::npos) {
      const std::string_view a = utf8::trim_white_space(part.substr(0, dash));
      const std::string_view b = utf8::trim_white_space(part.substr(dash + 1));
      std::optional<std::uint64_t> fa = a.empty() ? std::optional<std::uint64_t>(1) : parse_page_number(a);
      std::optional<std::uint64_t> fb = b.empty() ? std::optional<std::uint64_t>(n) : parse_page_number(b);
      if (!fa || !fb) return fail(bad);
      from = *fa;
      to = *fb;
    } else {
      std::optional<std::uint64_t> s = parse_page_number(part);
      if (!s) return fail(bad);
      from = to = *s;
    }
    // In a 3-page document "4-" becomes 4 to 3 and is a bad range, while a plain "4" gets past
    // here and is reported as a missing page.
    if (from == 0 || from > to) return fail(bad);
    for (std::uint64_t p = from; p <= to; ++p) {
      // Ends the walk at the first page past the document, so an enormous upper bound costs no
      // more than n steps. It also keeps p - 1 inside seen.
      if (p > n) return fail(PdfExportError::no_such_page(p));
      if (seen.size() < n) seen.resize(n, false);
      if (!seen[p - 1]) {
        seen[p - 1] = true;
        out.push_back(p - 1);
      }
      // At the largest value ++p would wrap to 0 and p <= to would hold for ever.
      if (p == std::numeric_limits<std::uint64_t>::max()) break;
    }
    if (comma == t.size()) break;
  }
  return out;
}

// Lays out one output page for each selected page, or for each spread touched by the selection
// when spreads are asked for. Boxes stay in spread coordinates, with y growing downwards from the
// page top; they are moved to the media box's corner only when written.
Result<std::vector<PlannedPage>, PdfExportError> plan_pages(const doc::Document& document, const PdfOptions& options) {
  const std::uint64_t n = doc::total_pages(document);
  std::vector<std::uint64_t> selection;
  if (options.pages) {
    selection = *options.pages;
  } else {
    for (std::uint64_t i = 0; i < n; ++i) selection.push_back(i);
  }
  if (selection.empty()) return fail(PdfExportError::nothing_selected());
  // Every index is checked before any layout, so the spread lookup below can't run off the end.
  // The message counts from 1, hence the added one.
  for (std::uint64_t p : selection)
    if (p >= n) return fail(PdfExportError::no_such_page(p + 1));

  const doc::PageInsets& db = document.settings.bleed;
  // A NaN or negative bleed counts as zero, so the bleed box is never smaller than the trim box.
  auto raise = [](double v) { return std::isnan(v) ? 0.0 : std::max(v, 0.0); };
  const double top = options.bleed ? raise(db.top) : 0, bottom = options.bleed ? raise(db.bottom) : 0,
               inside = options.bleed ? raise(db.inside) : 0, outside = options.bleed ? raise(db.outside) : 0;
  const bool marks = options.crop_marks || options.bleed_marks || options.page_info;
  // Always at least 24 more than the widest bleed, so a media box with marks contains the bleed
  // box. A mark offset of 12 with bleeds of 9 gives 36.
  const double margin = std::max({options.mark_offset, 0.0, top, bottom, inside, outside}) + 18 + 6;

  std::vector<PlannedPage> plan;
  std::vector<bool> spread_done(document.spreads.size(), false);
  // The pages before each spread: a page's spread is found by halving, where
  // counting from the first spread for each page cost a document of a
  // page a spread the square of its pages.
  std::vector<std::uint64_t> before(document.spreads.size() + 1, 0);
  for (std::size_t s = 0; s < document.spreads.size(); ++s)
    before[s + 1] = before[s] + document.spreads[s]->pages.size();
  for (std::uint64_t p : selection) {
    // Finds the first spread whose running end is greater than p. Spreads of 1, 2 and 2 pages have
    // ends 1, 3, 5, so p = 3 lands in spread 2 with base 3, as its first page. A spread without
    // pages is passed over.
    const std::size_t si =
        static_cast<std::size_t>(std::upper_bound(before.begin() + 1, before.end(), p) - (before.begin() + 1));
    const std::uint64_t base = before[si];
    const std::size_t pi = static_cast<std::size_t>(p - base);
    const doc::Spread& spread = *document.spreads[si];
    PlannedPage page;
    page.spread = si;
    double left = 0, right = 0;
    if (!options.spreads) {
      const doc::Page& pg = spread.pages[pi];
      page.trim = {pg.x, 0, pg.x + pg.width, pg.height};
      // Inside and outside depend on the side of the spine: a left page has its outer edge on the
      // left. Every other side value is treated as a right page.
      if (pg.side == doc::PageSide::kLeft) {
        left = outside;
        right = inside;
      } else {
        left = inside;
        right = outside;
      }
      page.label = doc::format_page_number(document, p);
    } else {
      // A spread is planned once, at the place of its first selected page, even when several of
      // its pages are selected.
      if (spread_done[si]) continue;
      spread_done[si] = true;
      // The trim box spans all pages of the spread, selected or not, and takes the tallest height.
      double x0 = spread.pages.front().x, x1 = x0 + spread.pages.front().width, h = 0;
      for (const doc::Page& pg : spread.pages) {
        x0 = std::min(x0, pg.x);
        x1 = std::max(x1, pg.x + pg.width);
        h = std::max(h, pg.height);
      }
      page.trim = {x0, 0, x1, h};
      // Only the outer edges of the spread get bleed, so the first page decides the left amount
      // and the last page the right.
      left = spread.pages.front().side == doc::PageSide::kLeft ? outside : inside;
      right = spread.pages.back().side == doc::PageSide::kLeft ? inside : outside;
      for (std::size_t k = 0; k < spread.pages.size(); ++k)
        page.label += (k ? "\u2013" : "") + doc::format_page_number(document, base + k);
    }
    // The top bleed lies above y = 0 and is therefore negative.
    page.bleed = {page.trim.x0 - left, -top, page.trim.x1 + right, page.trim.y1 + bottom};
    page.media = marks ? Box{page.trim.x0 - margin, -margin, page.trim.x1 + margin, page.trim.y1 + margin} : page.bleed;
    plan.push_back(std::move(page));
  }
  return plan;
}

// A failed plan gives an empty list. Without the spreads option a spread appears once for each of
// its selected pages, so the list can hold repeats.
std::vector<std::uint64_t> planned_spread_indices(const doc::Document& document, const PdfOptions& options) {
  std::vector<std::uint64_t> out;
  if (auto plan = plan_pages(document, options))
    for (const PlannedPage& p : *plan) out.push_back(p.spread);
  return out;
}

namespace {

// Moves a box to the media box's corner and narrows it to float. With a margin of 36, a trim
// corner at (0,0) becomes (36,36). Boxes that are inverted or no longer finite give nullopt; one
// of zero width passes.
std::optional<Box> valid_box(const Box& b, const Box& media) {
  const Box m{static_cast<float>(b.x0 - media.x0), static_cast<float>(b.y0 - media.y0),
              static_cast<float>(b.x1 - media.x0), static_cast<float>(b.y1 - media.y0)};
  // Two finite edges can still lie further apart than a float can hold, such as -3e38 and 3e38, so
  // the extents are tested as well.
  const double big = std::numeric_limits<float>::max();
  if (!std::isfinite(m.x0) || !std::isfinite(m.y0) || !std::isfinite(m.x1) || !std::isfinite(m.y1)) return std::nullopt;
  if (m.x0 > m.x1 || m.y0 > m.y1 || m.width() >= big || m.height() >= big) return std::nullopt;
  return m;
}

}  // namespace

namespace {

// What the document information and the marks name: the title, the
// program, and the creation time (fixed, or now).
PdfMetadata export_metadata(const doc::Document& document, const PdfOptions& options) {
  PdfMetadata meta;
  meta.title = options.title.value_or(document.title);
  if (options.author) meta.authors.push_back(*options.author);
  meta.creator = "Omvex Rodove";
  meta.producer = "Omvex Rodove";
  if (options.fixed_creation_time) {
    meta.created = options.fixed_creation_time;
  } else {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // A clock set before 1970 leaves the creation time unset.
    if (secs >= 0) meta.created = secs;
  }
  return meta;
}

// One planned page: its boxes, its content clipped to the bleed, the
// marks (an artifact when tagged), then its links.
void write_planned_page(PdfExporter& ex, PdfWriter& writer, const std::vector<PlannedPage>& plan, std::size_t planned,
                        const PdfMetadata& meta) {
  const PlannedPage& page = plan[planned];
  // Set before anything is drawn, and used again for the links after the page has ended.
  ex.page_index = static_cast<std::uint32_t>(writer.page_count());
  PageSetup setup;
  setup.width = std::max(static_cast<float>(page.media.width()), 1.0f);
  setup.height = std::max(static_cast<float>(page.media.height()), 1.0f);
  setup.trim_box = valid_box(page.trim, page.media);
  setup.bleed_box = valid_box(page.bleed, page.media);
  std::unique_ptr<Surface> surface = writer.begin_page(setup);
  // From here on drawing uses spread coordinates; the shift puts the media box's corner at the
  // origin.
  surface->push_transform(Transform::translate(-page.media.x0, -page.media.y0));
  ex.clip_box = page.bleed;
  // An empty bleed box or a refused clip skips the content, but the marks are still drawn. The
  // clip is popped before them because they lie outside the bleed.
  if (page.bleed.x1 > page.bleed.x0 && page.bleed.y1 > page.bleed.y0 &&
      surface->push_clip(rect_path(page.bleed), FillRule::kNonZero)) {
    draw_page_content(ex, *surface, static_cast<std::size_t>(page.spread));
    surface->pop();
  }
  if (ex.options.tagged) surface->begin_artifact();
  draw_marks(ex, *surface, page, meta.title, meta.created);
  if (ex.options.tagged) surface->end_marked_content();
  surface->pop();
  writer.end_page(std::move(surface));
  for (LinkAnnotation& link : page_links(ex, plan, ex.page_index)) writer.add_link(std::move(link));
}

// What is added to the written file: the form fields and media the
// standards leave out, and the PDF/X-4 output intent with its check.
// The file is read whole only when one of them applies; a written file
// that can't be read back gives the step's warning.
Status add_after_writing(PdfExporter& ex, FinishedFile& file, const std::vector<PlannedPage>& plan,
                         const PdfMetadata& meta) {
  const doc::Document& document = ex.doc;
  const PdfOptions& options = ex.options;
  // Form fields and media, which the standards leave out.
  const std::vector<FormFieldExport> fields = collect_form_fields(document, plan);
  // Both lists are gathered whatever the standard, so the warning about leaving them out appears
  // only when there was something to leave out.
  const std::vector<MediaExport> media = options.media ? collect_media(document, plan) : std::vector<MediaExport>{};
  if (!fields.empty() || !media.empty()) {
    // Stays null when the file can't be read back. That and a failed add_forms_and_media both end
    // in the last warning, with the bytes left as they were.
    ByteVec* bytes = nullptr;
    std::optional<ByteVec> with;
    if (options.standard == PdfStandard::kA2b) {
      ex.add_warning_once("PDF/A-2b: form fields and media were left out");
    } else if (options.standard == PdfStandard::kX4) {
      ex.add_warning_once("PDF/X-4: form fields and media were left out");
    } else if ((bytes = file.bytes()) && (with = add_forms_and_media(*bytes, fields, media))) {
      *bytes = std::move(*with);
      file.changed();
    } else {
      ex.add_warning_once("form fields and media couldn't be added to this PDF");
    }
  }
  if (options.standard == PdfStandard::kX4) {
    // The two standards were turned away above, so for PDF/X-4 this is the only edit made to the
    // bytes.
    ByteVec* bytes = file.bytes();
    std::optional<ByteVec> x4 = bytes ? add_pdfx_output_intent(*bytes, meta.title) : std::nullopt;
    if (x4) {
      *bytes = std::move(*x4);
      file.changed();
    } else {
      ex.add_warning_once("PDF/X-4: the output intent couldn't be added");
    }
    // The check runs after the output intent is added, so it sees the final bytes. It also runs
    // when adding failed, as long as the file could be read.
    if (bytes)
      for (const std::string& issue : check_pdfx4(*bytes)) ex.warnings.push_back("PDF/X-4: " + issue);
  }
  // Failing to store fails the whole export, unlike the steps above, which only warn.
  return file.store();
}

}  // namespace

// Plans the pages, sets up the writer, writes each page (composing the
// stories ahead of it), then finishes the file and adds what comes after.
Result<PdfExportResult, PdfExportError> export_pdf(const doc::Document& document, compose::CompositionCache& cache,
                                                   const PdfOptions& options) {
  Result<std::vector<PlannedPage>, PdfExportError> plan = plan_pages(document, options);
  if (!plan) return fail(plan.error());
  const doc::SnapshotScope still(document);

  PdfWriter writer(version_for(options.standard), options.compress_content, options.sink);
  writer.set_threads(export_threads(options));
  writer.set_tagged(options.tagged);
  // Transparency blends in CMYK for print output.
  writer.set_cmyk_blending(options.standard != PdfStandard::kA2b &&
                           (options.standard == PdfStandard::kX4 ||
                            document.settings.blend_space == doc::BlendSpace::kCmyk));
  const PdfMetadata meta = export_metadata(document, options);
  writer.set_metadata(meta);
  writer.set_conformance(options.standard == PdfStandard::kX4    ? Conformance::kPdfX4
                         : options.standard == PdfStandard::kA2b ? Conformance::kPdfA2b
                                                                 : Conformance::kNone);

  PdfExporter ex{document, cache, options, writer};
  ex.convert_cmyk = options.standard == PdfStandard::kA2b;
  if (ex.convert_cmyk)
    ex.add_warning_once("PDF/A: CMYK colours were converted to RGB (no CMYK output intent profile is available yet)");

  if (std::optional<std::vector<OutlineItem>> outline = build_outline(document, *plan))
    writer.set_outline(std::move(*outline));
  // For each page the stories are composed, then drawn, then released, in that order.
  StoriesAhead ahead = prepare_ahead(ex, *plan);
  std::size_t tags_looked_at = 0;
  // Once true it stays true, so tag_tree_comes isn't asked again and the writer is told only once.
  bool tree_comes = false;
  for (std::size_t planned = 0; planned < plan->size(); ++planned) {
    compose_ahead(ex, ahead, planned);
    write_planned_page(ex, writer, *plan, planned, meta);
    release_after_page(ex, ahead, planned);
    // Once the structure tree is sure to have an element, the pages go to
    // the file as they end, where a tagged export held all of them.
    if (options.tagged && !tree_comes && (tree_comes = tag_tree_comes(ex, tags_looked_at))) writer.expect_struct_tree();
  }

  // The tree is built after the last page, when everything that can be tagged has been drawn.
  if (options.tagged) writer.set_struct_tree(build_tag_tree(ex));

  // A message here fails the export before the file is finished, instead of becoming a warning.
  if (std::optional<std::string> newer = newer_placed_pdf_message(ex)) return fail(PdfExportError::writer(*newer));

  Res<ByteVec> bytes = writer.finish();
  if (!bytes) return fail(PdfExportError::writer(bytes.error().message));

  PdfExportResult result;
  // The bytes move into the result first because the later edits are made to them there.
  result.bytes = std::move(*bytes);
  FinishedFile file(result.bytes, options.sink);
  if (Status stored = add_after_writing(ex, file, *plan, meta); !stored)
    return fail(PdfExportError::writer(stored.error().message));
  // Gathered last, since the steps after writing add warnings too. Only neighbouring repeats are
  // dropped here.
  for (std::string& w : ex.warnings)
    if (result.warnings.empty() || result.warnings.back() != w) result.warnings.push_back(std::move(w));
  // Counts output pages, so a spread exported whole counts as one.
  result.pages = plan->size();
  result.story_warnings = std::move(ex.story_warnings);
  return result;
}

std::string guard_message(std::string_view what) {
  // The first 1024 characters, not bytes.
  std::size_t chars = 0, i = 0;
  // Each round goes one byte on and then to the next character boundary, so a two-byte letter
  // counts once and the cut never splits a character.
  while (i < what.size() && chars < 1024) {
    i = utf8::clamp_forward(what, i + 1);
    ++chars;
  }
  return std::string(what.substr(0, i));
}

// Errors that export_pdf returns pass through unchanged; only thrown exceptions are turned into
// writer errors, with their text cut by guard_message.
Result<PdfExportResult, PdfExportError> export_pdf_guarded(const doc::Document& document,
                                                           compose::CompositionCache& cache,
                                                           const PdfOptions& options) {
  try {
    return export_pdf(document, cache, options);
  } catch (const std::exception& e) {
    return fail(PdfExportError::writer(guard_message(e.what())));
  } catch (...) {
    return fail(PdfExportError::writer("non-string panic payload"));
  }
}

}  // namespace qw::pdf
