/*
 * Reads and checks the options of a PDF export, runs that export from the open document to the
 * finished file, and declares the table rows of the export group. Control goes from the option
 * readers to a prepared private copy, then to the PDF writer, then to updates of the written file,
 * and last to the warnings. All options are read before anything is drawn or written, so a bad
 * value leaves an existing target file alone. With a path the PDF is streamed to disk; without one
 * it stays in memory and goes into the reply through deliver_export.
 */
#include "qw/commands/output/export_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/missing_fonts.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_lists.hpp"
#include "qw/engine/result_rows.hpp"
#include "output_params.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/commands/output/print_commands.hpp"
#include "qw/commands/output/rasterize.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/pdf/sink.hpp"
#include "qw/pdf/update.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kExportPdf = "file.exportPdf";
// The refusal of any fault of the flattener's resolution, a word that is
// none of high, medium and low too.
constexpr std::string_view kFlattenWords = "`flatten`: high|medium|low or 36–1200 ppi";
const std::string_view kFileMenu[] = {"File"};

// Used for error messages only: a value that can't be written as JSON shows as "null", so building
// the message can't fail in its turn.
std::string compact(const json::Value& v) { return json::to_compact(v).value_or(std::string("null")); }

// Takes a null pointer for an absent option. Absent, false and anything get_bool can't read as a
// boolean come out the same, so an option is switched on by nothing but a true.
bool is_true(const json::Value* v) { return v != nullptr && v->get_bool() == std::optional<bool>(true); }

// A non-negative integer n with 1 ≤ n ≤ count.
std::optional<std::uint64_t> page_number(const json::Value& v, std::uint64_t count) {
  // Numbers that aren't integers are turned away before the range is looked at. With 5 pages, 1
  // and 5 pass while 0 and 6 don't; in a document without pages no number passes.
  if (!v.is_integer()) return std::nullopt;
  const std::optional<std::uint64_t> n = v.get_u64();
  if (!n || *n < 1 || *n > count) return std::nullopt;
  return n;
}

}  // namespace

// Takes a single number, a range text or a list, and turns 1-based page numbers into 0-based
// positions. An empty optional means every page, which is not the same as a present but empty
// vector, the result of an empty list. Callers must therefore test the optional and not the number
// of entries.
Result<std::optional<std::vector<std::uint64_t>>, engine::CommandError> parse_pages_param(std::string_view command,
                                                                                         const engine::DeclaredView& params,
                                                                                         std::uint64_t page_count) {
  const json::Value* pages = params.value("pages");
  if (pages == nullptr || pages->is_null()) return std::optional<std::vector<std::uint64_t>>{};
  auto invalid = [&](std::string message) {
    return fail(engine::CommandError::invalid_params(std::string(command), std::move(message)));
  };
  // A single page becomes a list of one: 3 gives {2}.
  if (pages->is_number()) {
    const std::optional<std::uint64_t> n = page_number(*pages, page_count);
    if (!n) return invalid(fmt::format("bad page {}", compact(*pages)));
    return std::optional<std::vector<std::uint64_t>>(std::vector<std::uint64_t>{*n - 1});
  }
  if (const std::string* text = pages->as_string()) {
    // The range reader is handed the page count and gives back positions ready for use, so nothing
    // is subtracted here, unlike in the two other forms.
    auto r = pdf::parse_page_range(*text, page_count);
    if (!r) return invalid(r.error().display());
    return std::optional<std::vector<std::uint64_t>>(std::move(*r));
  }
  if (const json::Array* list = pages->as_array()) {
    // Order and repeats are kept as given: [3,1,3] becomes {2,0,2}. The first entry that is no
    // page of the document ends the reading with an error that quotes that entry alone.
    std::vector<std::uint64_t> out;
    for (const json::Value& v : *list) {
      const std::optional<std::uint64_t> n = page_number(v, page_count);
      if (!n) return invalid(fmt::format("bad page {}", compact(v)));
      out.push_back(*n - 1);
    }
    return std::optional<std::vector<std::uint64_t>>(std::move(out));
  }
  // Reached by values of other kinds, such as true or an object.
  return invalid(fmt::format("bad `pages`: {}", compact(*pages)));
}

std::optional<pdf::PdfStandard> parse_pdf_standard(std::string_view text) {
  // Only letters and digits count, with capitals lowered, so "PDF/X-4" and "pdfx4" give the same
  // key. Bytes outside ASCII are dropped like punctuation.
  std::string key;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
    else if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
  }
  // An empty text, or one of signs alone such as "-", asks for no standard and is not an error.
  if (key.empty()) return pdf::PdfStandard::kNone;
  // Only the words the declaration lists (and `describe` shows) are taken.
  const auto word = std::ranges::find(output_params::kStandards, key);
  if (word == std::ranges::end(output_params::kStandards)) return std::nullopt;
  // Tests on parts of the word let short and long spellings share one branch: "a2b" and a longer
  // word ending in it both give kA2b. A listed word with neither part means no standard, so a
  // further standard needs its own test here besides its entry in the list.
  if (word->ends_with("a2b")) return pdf::PdfStandard::kA2b;
  return word->contains("x4") ? pdf::PdfStandard::kX4 : pdf::PdfStandard::kNone;
}

Result<pdf::PdfOptions, engine::CommandError> parse_pdf_options(const engine::DeclaredView& params, std::uint64_t page_count) {
  pdf::PdfOptions o;
  // The pages are read first, so when several options are bad the error about the pages is the one
  // reported.
  auto pages = parse_pages_param(kExportPdf, params, page_count);
  if (!pages) return fail(pages.error());
  o.pages = std::move(*pages);
  o.spreads = is_true(engine::typed_member(params, "spreads", engine::ParamType::Bool));
  o.bleed = is_true(engine::typed_member(params, "bleed", engine::ParamType::Bool));
  // A plain true turns on all three kinds of marks at the writer's own weight and offset.
  // Otherwise each mark must be asked for by name in the record; with false or nothing given the
  // record is empty and all three stay off.
  if (params.flag("marks") == std::optional<bool>(true)) {
    o.crop_marks = o.bleed_marks = o.page_info = true;
  } else {
    // A record of the marks wanted (none when it is not one).
    const engine::DeclaredView marks = params.record("marks");
    o.crop_marks = marks.flag("crop").value_or(false);
    o.bleed_marks = marks.flag("bleed").value_or(false);
    o.page_info = marks.flag("pageInfo").value_or(false);
    // PdfOptions brings its own defaults for weight and offset. Falling back on the field's
    // present value keeps them without repeating the numbers here.
    o.mark_weight = marks.number("weight").value_or(o.mark_weight);
    o.mark_offset = marks.number("offset").value_or(o.mark_offset);
  }
  if (const json::Value* standard = engine::typed_member(params, "standard", engine::ParamType::String); standard) {
    // The member was asked for as a string, so the pointer is followed without a test of its own;
    // the title and the author below rely on the same.
    const std::string& text = *standard->as_string();
    const std::optional<pdf::PdfStandard> s = parse_pdf_standard(text);
    if (!s)
      return fail(engine::CommandError::invalid_params(std::string(kExportPdf),
                                                       fmt::format("unknown standard `{}` (none, x4, a2b)", text)));
    o.standard = *s;
  }
  o.compress_images = is_true(engine::typed_member(params, "compressImages", engine::ParamType::Bool));
  o.tagged = is_true(engine::typed_member(params, "tagged", engine::ParamType::Bool));
  o.media = is_true(engine::typed_member(params, "media", engine::ParamType::Bool));
  if (const json::Value* t = engine::typed_member(params, "title", engine::ParamType::String); t) o.title = *t->as_string();
  if (const json::Value* a = engine::typed_member(params, "author", engine::ParamType::String); a) o.author = *a->as_string();
  // No parameter is read for this: page content is compressed in every export that takes its
  // options from here.
  o.compress_content = true;
  return o;
}

Result<PdfExportOptions, engine::CommandError> parse_pdf_export_options(const engine::DeclaredView& params,
                                                                        std::uint64_t page_count) {
  auto pdf_options = parse_pdf_options(params, page_count);
  if (!pdf_options) return fail(pdf_options.error());
  // The fields not named start empty, and empty means "not asked for": finish_interactive_pdf
  // skips the update that belongs to an empty field.
  PdfExportOptions o{.pdf = std::move(*pdf_options)};
  const auto invalid = [](std::string message) {
    return fail(engine::CommandError::invalid_params(std::string(kExportPdf), std::move(message)));
  };
  // Transparency flattening resolution: its declaration holds it to a
  // switch, a word or a resolution of 36 to 1200 ppi; the word is read here.
  if (const json::Value* f = params.value("flatten"); f && !f->is_null()) {
    // The three forms of the value are told apart here. A switch of true means 300 ppi, and false
    // is the same as leaving the option out. The words stand for 300, 150 and 72, and a number is
    // taken as it is, since its range was settled by the declaration.
    if (const std::optional<bool> b = f->get_bool()) {
      if (*b) o.flatten_ppi = 300;
    } else if (const std::string* s = f->as_string()) {
      if (*s == "high") o.flatten_ppi = 300;
      else if (*s == "medium") o.flatten_ppi = 150;
      else if (*s == "low") o.flatten_ppi = 72;
      else return invalid(std::string(kFlattenWords));
    } else if (const std::optional<double> ppi = f->get_f64()) {
      o.flatten_ppi = *ppi;
    }
  }
  // The view options, checked before anything is exported.
  if (is_true(engine::typed_member(params, "fullScreen", engine::ParamType::Bool))) o.page_mode = "/PageMode/FullScreen";
  else if (is_true(engine::typed_member(params, "bookmarksPanel", engine::ParamType::Bool)))
    o.page_mode = "/PageMode/UseOutlines";
  if (const json::Value* layout = engine::typed_member(params, "pageLayout", engine::ParamType::String); layout) {
    // The last branch takes whatever the ones before it don't name, and relies on kPageLayouts to
    // let no other word through. A word added to that list needs a branch of its own, or it would
    // read as twoUpContinuous.
    const std::string& l = *layout->as_string();
    if (l == "single") o.page_layout = "/PageLayout/SinglePage";
    else if (l == "continuous") o.page_layout = "/PageLayout/OneColumn";
    else if (l == "twoUp") o.page_layout = "/PageLayout/TwoPageLeft";
    else if (l == "twoUpCover") o.page_layout = "/PageLayout/TwoPageRight";
    else o.page_layout = "/PageLayout/TwoColumnRight";  // twoUpContinuous
  }
  if (const std::optional<std::string_view> open_view = engine::text_member(params, "view")) {
    // These are the tails of PDF destinations, to be set behind a page reference. A null leaves
    // that coordinate as the viewer has it, and the 1 is a zoom of 100 percent.
    const std::string_view v = *open_view;
    if (v == "fitPage") o.open_view = "/Fit";
    else if (v == "fitWidth") o.open_view = "/FitH null";
    else o.open_view = "/XYZ null null 1";  // actual
  }
  // A page is shown for at most an hour before the next (1e40 was written
  // into every page); zero and below do nothing.
  if (const std::optional<double> advance = params.number("advanceSeconds"); advance && *advance > 0)
    o.advance_seconds = *advance;
  return o;
}

// Goes through the cross-reference index first, as that finds the real page tree. The plain search
// further down is a fallback for files the index can't read or whose page list is empty.
std::optional<std::uint64_t> first_page_object_number(const std::vector<std::uint8_t>& bytes) {
  // A view on the caller's bytes, not a copy, so both ways of searching work on the same memory
  // without doubling a large file.
  const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The page tree stands anywhere in the file: a title or a text before it
  // may read "/Kids[".
  if (const std::optional<pdf::XrefIndex> index = pdf::XrefIndex::read(s))
    if (const std::optional<std::vector<std::uint64_t>> pages = index->pages(); pages && !pages->empty())
      return pages->front();
  // "/Kids[" and the digits are ASCII, so the bytes are searched as they
  // are, white space (Unicode's too) read as UTF-8.
  const std::size_t kids = s.find("/Kids[");
  if (kids == std::string_view::npos) return std::nullopt;
  // Six is the length of "/Kids[", so i stands on the first byte behind the bracket.
  std::size_t i = kids + 6;
  while (i < s.size()) {
    const std::size_t n = utf8::white_space_length(s, i);
    if (n == 0) break;
    i += n;
  }
  // The number runs up to the next white space. In "/Kids[ 12 0 R 15 0 R]" the blank is skipped,
  // end stops behind the 12, and the generation and the other kids are never looked at.
  std::size_t end = i;
  while (end < s.size() && utf8::white_space_length(s, end) == 0) ++end;
  return pdf::parse_page_number(s.substr(i, end - i));
}

namespace {

// The catalog entries of the view options.
std::string pdf_view_entries(const PdfExportOptions& options, const std::vector<std::uint8_t>& bytes) {
  // Both strings may be empty. There is at most one /PageMode among them, because the option
  // reader lets fullScreen win over bookmarksPanel. With first page object 5 and fitWidth,
  // "/OpenAction[5 0 R/FitH null]" is added behind them.
  std::string out = options.page_mode + options.page_layout;
  if (!options.open_view.empty())
    if (const std::optional<std::uint64_t> first = first_page_object_number(bytes))
      out += fmt::format("/OpenAction[{} 0 R{}]", *first, options.open_view);
  return out;
}

// The updates after the export: blend space, view options, page timings
// and transitions, each kept or reported as missing. The file is read
// whole only when one of them applies.
std::vector<std::string> finish_interactive_pdf(const doc::Document& exported, const PdfExportOptions& export_options,
                                                pdf::FinishedFile& file) {
  const pdf::PdfOptions& options = export_options.pdf;
  std::vector<std::string> warnings;
  // Planned on the exported copy with the same options the writer had. The flags, timings and
  // transitions below are all lists that run parallel to this one, so they must keep its length
  // and order.
  const std::vector<std::uint64_t> spreads = pdf::planned_spread_indices(exported, options);
  // Each update in turn, on the file read whole.
  const auto update = [&](auto make, std::string_view missing) {
    // The bytes are replaced in place, so each update works on what the earlier ones left. When
    // the bytes can't be had or an update gives nothing, its warning is noted, the file keeps its
    // last good state and the next update still gets its turn.
    std::vector<std::uint8_t>* bytes = file.bytes();
    std::optional<std::vector<std::uint8_t>> out = bytes ? make(*bytes) : std::nullopt;
    if (!out) {
      warnings.emplace_back(missing);
      return;
    }
    *bytes = std::move(*out);
    file.changed();
  };

  // Transparency blend space of the pages whose spread uses transparency.
  std::vector<bool> flagged;
  // One flag is pushed for each planned entry, a false one even for an index beyond the document.
  // Skipping such an entry would shift the flags of all that follow.
  for (std::uint64_t si : spreads) {
    bool any = false;
    if (si < exported.spreads.size())
      for (const doc::ItemRef& it : exported.spreads[si]->items) any = any || doc::item_uses_transparency(*it);
    flagged.push_back(any);
  }
  // When no spread uses transparency the update is left out altogether, which also spares reading
  // a streamed file back.
  if (std::find(flagged.begin(), flagged.end(), true) != flagged.end()) {
    // PDF/A-2b converts CMYK to RGB and carries an RGB output intent, so its
    // pages blend in RGB whatever the document's setting.
    const bool cmyk = exported.settings.blend_space == doc::BlendSpace::kCmyk && options.standard != pdf::PdfStandard::kA2b;
    update([&](const auto& bytes) { return pdf::add_blend_space(bytes, flagged, cmyk); },
           "the transparency blend space couldn't be set");
  }

  // View options.
  if (!export_options.page_mode.empty() || !export_options.page_layout.empty() || !export_options.open_view.empty()) {
    update(
        [&](const auto& bytes) -> std::optional<std::vector<std::uint8_t>> {
          const std::string entries = pdf_view_entries(export_options, bytes);
          // With no entries to write the bytes go back as they are. That counts as done and not as
          // failed, so no warning follows.
          if (entries.empty()) return bytes;
          return pdf::apply_catalog_entries(bytes, entries);
        },
        "the PDF view options couldn't be set");
  }

  // Page timings of a slide show.
  if (export_options.advance_seconds) {
    // The same /Dur, the seconds a page stays up in a presentation, is repeated for each planned
    // entry.
    const std::vector<std::optional<std::string>> entries(spreads.size(),
                                                          "/Dur " + pdf::two_decimals(*export_options.advance_seconds));
    update([&](const auto& bytes) { return pdf::apply_page_entries(bytes, entries); }, "page timings couldn't be set");
  }

  // Page transitions: each PDF page takes its spread's first page's.
  const std::vector<std::optional<doc::PageTransition>> transitions =
      engine::page_transition_records(exported, spreads);
  if (std::any_of(transitions.begin(), transitions.end(), [](const auto& t) { return t.has_value(); }))
    update([&](const auto& bytes) { return pdf::add_page_transitions(bytes, transitions); },
           "page transitions couldn't be added to this PDF");
  return warnings;
}

// The stories an export of some pages shows, in id order: those with a
// frame on the planned spreads or on a parent spread their pages show.
// Their fonts and oversets are what the export's warnings are about; the
// stories of pages not exported are not composed for them.
std::vector<StoryId> stories_on_spreads(const doc::Document& d, const std::vector<std::uint64_t>& spreads) {
  // The index already knows which stories have frames on a spread, so gathering them needs no walk
  // through the items.
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(d);
  std::vector<std::uint64_t> ids;
  const auto add = [&](doc::SpreadRef spread) {
    const std::vector<std::uint64_t>& on = index->stories_on(spread);
    ids.insert(ids.end(), on.begin(), on.end());
  };
  for (std::uint64_t si : spreads) {
    // Indices beyond the document are passed over. For the others the spread's own stories are
    // added first, then those of the parent of each page that has one and shows its items.
    if (si >= d.spreads.size()) continue;
    add(doc::SpreadRef::doc(si));
    for (const doc::Page& page : d.spreads[si]->pages) {
      if (!page.show_parent_items || !page.parent) continue;
      for (std::size_t p = 0; p < d.parents.size(); ++p)
        if (d.parents[p]->id == *page.parent) add(doc::SpreadRef::parent(p));
    }
  }
  // A story threaded over several spreads, or on a parent that many pages use, is gathered more
  // than once. std::unique drops only equal neighbours, so the sort has to come first: 7, 3, 7
  // becomes 3, 7, 7 and then 3, 7.
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<StoryId> out;
  out.reserve(ids.size());
  for (std::uint64_t id : ids) out.emplace_back(id);
  return out;
}

}  // namespace

Result<std::vector<std::uint8_t>, std::string> export_pdf_bytes(const doc::Document& document,
                                                                   compose::CompositionCache& cache) {
  // No list of spreads is passed, so soft effects are prepared on every spread, in line with
  // default options that export every page.
  const PreparedExport prepared = prepare_pdf_export(document, cache, std::nullopt);
  pdf::PdfOptions options;
  // The pictures have to travel with the copy: its picture assets carry no bytes of their own, and
  // the writer finds the pixels through this pointer.
  options.pictures = prepared.pictures;
  // The writer's bytes are returned as they come. The updates for blend space, view options,
  // timings and transitions belong to the command and are not run here.
  auto result = pdf::export_pdf_guarded(prepared.document ? *prepared.document : document, cache, options);
  if (!result) return fail(result.error().display());
  return std::move(result->bytes);
}

engine::CommandResult cmd_file_export_pdf(engine::Engine& engine, const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& source = *(*slot)->document;
  // The export and its warnings read every story of the one snapshot.
  const doc::SnapshotScope still(source);
  const std::uint64_t page_count = doc::total_pages(source);
  auto read = parse_pdf_export_options(view, page_count);
  if (!read) return fail(read.error());
  PdfExportOptions& export_options = *read;
  // Points into export_options, so the pictures and the sink set through it are also seen by
  // finish_interactive_pdf, which is given the whole record.
  pdf::PdfOptions* options = &export_options.pdf;

  // Must outlive the cache pointer taken from it on the next line, which is used down to the last
  // glyph warning.
  ExportCache export_cache(engine);
  compose::CompositionCache* cache = export_cache.cache;

  // The document as exported: a private copy where something has to be
  // drawn as a picture first; the open document is never changed.
  const std::vector<std::uint64_t> spreads = pdf::planned_spread_indices(source, *options);
  const PreparedExport prepared = prepare_pdf_export(source, *cache, export_options.flatten_ppi, spreads);
  // Refers into prepared or to the open document, so prepared has to stay alive until the export
  // and its updates are done.
  const doc::Document& exported = prepared.document ? *prepared.document : source;
  options->pictures = prepared.pictures;

  // With a path the file is written as its objects are made, never held
  // whole; a failure of the export or of the write leaves the old file.
  std::optional<Result<pdf::PdfExportResult, pdf::PdfExportError>> result;
  std::vector<std::string> update_warnings;
  // Runs the writer, then the updates, then the final store, with or without a sink. With a null
  // sink the finished PDF stays in the result's bytes.
  const auto run_export = [&](pdf::PdfSink* sink) -> Status {
    options->sink = sink;
    result = pdf::export_pdf_guarded(exported, *cache, *options);
    // The sink is a local of the streaming callback below, while the options live on, so the
    // pointer is cleared as soon as the writer returns.
    options->sink = nullptr;
    // The message is left empty on purpose: the real error stays in result, and the callers take
    // its text from there.
    if (!*result) return error(std::string());
    pdf::FinishedFile file((*result)->bytes, sink);
    update_warnings = finish_interactive_pdf(exported, export_options, file);
    return file.store();
  };
  const json::Value* path = engine::typed_member(view, "path", engine::ParamType::String);
  std::optional<std::uint64_t> streamed_size;
  if (path) {
    bool export_failed = false;
    auto written = engine::write_file_streamed_checked(
        *path->as_string(), [&](engine::FileStream& stream) -> Result<void, std::string> {
          pdf::StreamSink sink(stream);
          // The stream's failure is looked at before the export's status, since a failed write may
          // make the export fail as well. export_failed then stays false, and the error that names
          // the file is the one reported.
          Status done = run_export(&sink);
          // A failed write is told with the file's name.
          if (!stream.failure().empty()) return fail(stream.failure());
          if (!done) {
            export_failed = true;
            return fail(std::move(done.error().message));
          }
          // Taken after the updates have been stored, so the size in the reply is that of the
          // finished file and not of the first draft.
          streamed_size = stream.size();
          return {};
        });
    // The export's own error goes first: the callback passed on only an empty message for it,
    // which would otherwise end up in the reply.
    if (export_failed && result && !*result) return fail(engine::CommandError::message(result->error().display()));
    if (!written) return fail(engine::CommandError::message(written.error()));
  } else if (Status done = run_export(nullptr); !done && result && !*result) {
    return fail(engine::CommandError::message(result->error().display()));
  }

  // The warnings keep a fixed order: the writer's, the updates', the preparation's, then missing
  // fonts, overset text and missing glyphs.
  json::Array warnings;
  for (const std::string& w : (*result)->warnings) warnings.emplace_back(w);
  for (const std::string& w : update_warnings) warnings.emplace_back(w);
  for (const std::string& w : prepared.warnings) warnings.emplace_back(w);
  // Text in a family that is not installed is set in the built-in face
  // that font resolution falls back to; the file looks different then.
  const bool some_pages = options->pages && options->pages->size() < page_count;
  // A page list as long as the document counts as the whole of it; the story list is then empty
  // and the calls below use the forms that read every story. The stories come from the open
  // document, where frames that became pictures in the copy still hold their text.
  const std::vector<StoryId> shown = some_pages ? stories_on_spreads(source, spreads) : std::vector<StoryId>{};
  for (const std::string& family :
       some_pages ? compose::missing_font_families(source, shown) : compose::missing_font_families(source))
    warnings.emplace_back(fmt::format("font `{}` is not installed; its text was set in Source Sans 3", family));
  // The stories the export let go are not composed again for these: what
  // it read of them holds where the open document composes them alike.
  const compose::KnownStoryWarnings* known = &(*result)->story_warnings;
  for (std::string& w : some_pages ? compose::substitution_overset_warnings(*cache, source, shown, known)
                                   : compose::substitution_overset_warnings(*cache, source, known))
    warnings.emplace_back(std::move(w));
  for (std::string& w : some_pages ? compose::missing_glyph_warnings(*cache, source, shown, known)
                                   : compose::missing_glyph_warnings(*cache, source, known))
    warnings.emplace_back(std::move(w));

  json::Value out = json::Value::empty_object();
  out.set("pages", (*result)->pages);
  out.set("warnings", json::Value(std::move(warnings)));
  // The size was set only if a file was streamed. Without it no path was given, so deliver_export
  // puts the bytes into the reply as base64.
  if (!streamed_size) return deliver_export(view, (*result)->bytes, std::move(out));
  out.set("bytes", *streamed_size);
  out.set("path", *path->as_string());
  return out;
}

// Adds to the reply the caller has begun, so members such as "pages" stay in it. Exactly one of
// "path", "text" and "base64" is set, and as_text has no effect once a path is given.
engine::CommandResult deliver_export(const engine::DeclaredView& params, const std::vector<std::uint8_t>& bytes, json::Value out,
                                     bool as_text) {
  // Counts the bytes of the export itself, not of its base64 form: 3 bytes are reported as 3
  // although they travel as 4 characters.
  out.set("bytes", static_cast<std::uint64_t>(bytes.size()));
  if (const json::Value* path = engine::typed_member(params, "path", engine::ParamType::String); path) {
    // A failed write ends the command with the writer's message, and the reply built so far is
    // dropped.
    auto written = engine::write_file_checked(*path->as_string(), bytes);
    if (!written) return fail(engine::CommandError::message(written.error()));
    out.set("path", *path->as_string());
  } else if (as_text) {
    out.set("text", std::string(bytes.begin(), bytes.end()));
  } else {
    out.set("base64", engine::encode_base64(bytes));
  }
  return out;
}

namespace {

using namespace output_params;
// parse_pdf_export_options names all but the last word of this list and of kViews, so both must be
// changed together with its branches.
constexpr std::string_view kPageLayouts[] = {"single", "continuous", "twoUp", "twoUpCover", "twoUpContinuous"};
constexpr std::string_view kViews[] = {"fitPage", "fitWidth", "actual"};
// Every word each takes: a booklet two up by its short name too, plain
// text as "text" too.
constexpr std::string_view kBookletTypes[] = {"saddleStitch", "twoUpConsecutive", "twoUp"};
constexpr std::string_view kLineBreaks[] = {"keep", "reflow"};
constexpr std::string_view kTextFormats[] = {"txt", "text", "rtf", "tagged"};

// The view and the flattener of an exported PDF, checked by the handler in
// its words.
constexpr std::string_view kFlattenLevels[] = {"high", "medium", "low"};
constexpr T kFlattenForms[] = {T::kString, T::kBool, T::kNumber};
// advanceSeconds is held at its minimum but not at its maximum: -3 becomes 0, which the option
// reader takes as no timing at all.
constexpr engine::ParamDecl kPdfExportOwnParams[] = {
    kPath,
    // high|medium|low, true, or a resolution from 36 to 1200 ppi.
    {.name = "flatten", .type = T::kAny, .minimum = 36, .maximum = 1200, .unit = "ppi",
     .hint = "high or medium or low or a resolution in ppi; Transparency Flattener: spreads with transparency are "
             "rasterised",
     .suggested = kFlattenLevels, .forms = kFlattenForms, .fault_words = kFlattenWords,
     .above_words = kFlattenWords},
    {.name = "fullScreen", .type = T::kBool, .fallback = "false"},
    {.name = "bookmarksPanel", .type = T::kBool, .fallback = "false"},
    {.name = "pageLayout", .type = T::kString, .values = kPageLayouts, .own_words = "unknown pageLayout `{}`"},
    {.name = "view", .type = T::kString, .values = kViews, .own_words = "unknown view `{}` (fitPage, fitWidth, actual)"},
    // Zero and below show each page until the reader turns it.
    {.name = "advanceSeconds", .type = T::kNumber, .minimum = 0, .maximum = 3600, .unit = "s",
     .clamp = engine::Clamp::kBelow, .hint = "in seconds; interactive PDF"},
};
// The shared PDF options come first and the export's own behind them, so an option that several
// commands take is declared in one place.
constexpr auto kPdfExportMembers = engine::joined<kPdfOptionParams, kPdfExportOwnParams>();
const engine::ParamList kPdfExport{kPdfExportMembers};
const engine::ParamDecl kEpubMembers[] = {
    kPath,
    kTitle,
    kAuthor,
    {.name = "language", .type = T::kString, .length = engine::kNameLength,
     .hint = "the language of the text by default, as \"fr\""},
    {.name = "identifier", .type = T::kString, .length = engine::kHeadingLength,
     .hint = "dc:identifier; a stable urn:uuid by default"},
    {.name = "coverImage", .type = T::kString, .hint = "path; a PNG or JPEG as the cover"},
    {.name = "tocTitle", .type = T::kString, .length = engine::kHeadingLength,
     .hint = "the table of contents' title; from the language by default"},
    {.name = "cover", .type = T::kBool, .fallback = "false"},
    {.name = "embedFonts", .type = T::kBool, .fallback = "false"},
    {.name = "fixedLayout", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kEpub{kEpubMembers};
// The fixed export is the reflowable one's with a fixed layout, whatever
// `fixedLayout` says.
const engine::ParamList& kFixedEpub = kEpub;
const engine::ParamDecl kBookletMembers[] = {
    kPath,
    {.name = "type", .type = T::kString, .values = kBookletTypes,
     .own_words = "unknown type `{}` (saddleStitch, twoUpConsecutive)"},
    // A negative space is no space, as the imposition takes it.
    {.name = "spaceBetween", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt",
     .clamp = engine::Clamp::kBelow},
};
const engine::ParamList kBooklet{kBookletMembers};
const engine::ParamDecl kHtmlMembers[] = {kPath, kTitle, kLanguage};
const engine::ParamList kHtml{kHtmlMembers};
// Rasterising and font embedding are on unless switched off, while the EPUB list above leaves its
// embedFonts off by default.
const engine::ParamDecl kPptxMembers[] = {
    kPath,
    kPages,
    {.name = "lineBreaks", .type = T::kString, .values = kLineBreaks, .own_words = "unknown lineBreaks `{}` (keep, reflow)"},
    {.name = "rasterize", .type = T::kBool, .fallback = "true"},
    {.name = "embedFonts", .type = T::kBool, .fallback = "true"},
    kTitle,
    kAuthor,
};
const engine::ParamList kPptx{kPptxMembers};
const engine::ParamDecl kTextMembers[] = {
    kPath,
    {.name = "format", .type = T::kString, .values = kTextFormats, .own_words = "unknown format `{}` (txt, rtf, tagged)"},
    // -1 stands for the story being edited or selected.
    {.name = "story", .type = T::kInteger, .minimum = 0, .special = -1,
     .special_words = "the story being edited or of the selected frame"},
    {.name = "frame", .type = T::kInteger, .minimum = 0, .special = -1,
     .special_words = "the story being edited or of the selected frame"},
};
const engine::ParamList kText{kTextMembers};

}  // namespace

std::vector<engine::CommandDescriptor> export_commands() {
  // Each row takes the address of its parameter list, which is why the lists stand at namespace
  // scope and not inside this function. Text export has its own availability check, as it needs a
  // text frame or a cursor and not just an open document.
  return {
      {std::nullopt, "file.exportPdf", "Export PDF\u2026", kFileMenu,
       "{path?, pages?: \"1-3,5\" | [1,3] (1-based positions; default all), flatten?: high|medium|low|ppi "
       "(Transparency Flattener: spreads with transparency are rasterised), spreads?: bool, fullScreen?: bool, "
       "bookmarksPanel?: bool, pageLayout?: single|continuous|twoUp|twoUpCover|twoUpContinuous, view?: "
       "fitPage|fitWidth|actual, advanceSeconds?: number (interactive PDF), bleed?: bool (document bleed), marks?: "
       "bool | {crop?, bleed?, pageInfo?, weight?, offset?}, standard?: \"none\"|\"x4\"|\"a2b\", compressImages?: "
       "bool, tagged?: bool (structure tree: stories as paragraphs, figures with alt text), media?: bool "
       "(interactive: embed placed video and sound), title?, author?} \u2192 {path, bytes, pages, warnings} (no "
       "path: {base64, \u2026})",
       engine::require_document, cmd_file_export_pdf, true, false, {}, &kPdfExport, {.writes_out = true}},
      {std::nullopt, "file.exportEpub", "Export EPUB (Reflowable)\u2026", kFileMenu,
       "{path?, title?, author?, language?: str (the language of the text by default, as \"fr\"), identifier?: str (dc:identifier; a stable urn:uuid by default), "
       "coverImage?: path (a PNG or JPEG as the cover), tocTitle?: str (the table of contents' title; from the language "
       "by default), cover?: bool (the first page as the cover image), embedFonts?: bool (package the stylesheet's fonts "
       "whose licence allows it, whole files), fixedLayout?: bool (pre-paginated: each page as an image with its text)} "
       "\u2192 {path, bytes, warnings} (no path: {base64, bytes, warnings}); warnings name images without alt text, "
       "exported as decorative, fonts that could not be embedded, what is left out (table cell fills, bullets of "
       "paragraphs whose style has no list export tag, hyperlinks) and characters a font lacks",
       engine::require_document, cmd_file_export_epub, true, false, {}, &kEpub, {.writes_out = true}},
      {std::nullopt, "file.exportFixedEpub", "Export EPUB (Fixed Rodove)\u2026", kFileMenu,
       "{path?, title?, author?, language?} \u2014 pre-paginated EPUB \u2192 {path, bytes, pages, warnings} (no path: "
       "{base64, \u2026}); warnings name what the text layer leaves out (table cells, footnotes) and characters a "
       "font lacks",
       engine::require_document, cmd_file_export_fixed_epub, true, false, {}, &kFixedEpub, {.writes_out = true}},
      {std::nullopt, "file.printBooklet", "Print Booklet\u2026", kFileMenu,
       "{path?, type?: saddleStitch|twoUpConsecutive, spaceBetween? (pt)} \u2014 printer spreads as PDF (pages imposed "
       "in booklet order) \u2192 {path, bytes, sheets} (no path: {base64, \u2026})",
       engine::require_document, cmd_file_print_booklet, true, false, {}, &kBooklet},
      {std::nullopt, "file.exportHtml", "Export HTML\u2026", kFileMenu,
       "{path?, title?, language?} \u2014 one self-contained page (styles inline, images embedded), stories and "
       "graphics in reading order \u2192 {path, bytes, warnings} (no path: {text, bytes, warnings}); warnings name "
       "what is left out (table cell fills, bullets of paragraphs whose style has no list export tag, hyperlinks) "
       "and characters a font lacks",
       engine::require_document, cmd_file_export_html, true, false, {}, &kHtml, {.writes_out = true}},
      {std::nullopt, "file.exportPptx", "Export PowerPoint\u2026", kFileMenu,
       "{path?, pages?: \"1-3,5\" | [1,3] (1-based positions; default all), lineBreaks?: keep|reflow (keep: Omvex "
       "Rodove's lines, spacing and leading; reflow: one box per frame, PowerPoint sets the lines), rasterize?: bool "
       "(default true: objects PowerPoint can't show \u2014 placed PDF/EPS, type on a path, some effects \u2014 go in "
       "as 300 ppi images), embedFonts?: bool (default true: the TrueType fonts whose licences allow it), title?, "
       "author?} \u2014 every page as a slide of editable shapes, pictures, text boxes and tables \u2192 {path, bytes, "
       "slides, warnings} (no path: {base64, \u2026})",
       engine::require_document, cmd_file_export_pptx, true, false, {}, &kPptx, {.writes_out = true}},
      {std::nullopt, "file.exportText", "Export Text\u2026", kFileMenu,
       "{path?, format?: \"txt\"|\"rtf\"|\"tagged\" (Tagged Text; default from the path, else txt), story?, "
       "frame?} \u2014 the story being edited or of the selected frame \u2192 {path, bytes, warnings} (no path: "
       "{text, bytes, warnings}); warnings name what the format leaves out (footnotes, endnotes, anchored objects, "
       "cross-references; tables in tagged text; paragraph styles and bullets in RTF) and characters a font lacks",
       check_text_export, cmd_file_export_text, true, false, {}, &kText, {.writes_out = true}},
  };
}

}  // namespace qw::commands
