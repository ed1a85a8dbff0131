// "file.package": the document, its placed files, its fonts, an IDML copy,
// an optional PDF and a report, written into one folder. Every folder and
// file goes through the safe output folders; the open document is read,
// never changed.
#include "qw/commands/output/package_commands.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/missing_glyphs.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/link_copies.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/idml/export.hpp"
#include "qw/package/package.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;
using engine::CommandError;
using engine::CommandResult;

// Names the command in the invalid-parameter errors that package_file_path builds. It has to agree
// with the id in package_commands, where the text is written out again.
constexpr std::string_view kId = "file.package";
const std::string_view kFileMenu[] = {"File"};

// A path's bytes need not be UTF-8, but the file list goes into a JSON result as text. Invalid
// bytes are decoded and encoded again, so the result is for showing and may not open the file it
// came from. Binding native() to a std::string holds where paths are made of char, as on POSIX.
std::string path_text(const fs::path& path) {
  const std::string& bytes = path.native();
  return utf8::is_valid(bytes) ? bytes : utf8::from_u32(utf8::to_u32(bytes));
}

// The pointer leads into `value` and is good no longer than it; null stands for a member that
// typed_param doesn't give as a string.
const std::string* string_member(const json::Value& value, std::string_view key) {
  const json::Value* v = engine::typed_param(value, key, engine::ParamType::String);
  return v ? v->as_string() : nullptr;
}

// An absent member reads as empty text, so one incomplete entry doesn't stop the package: a link
// with the name "a.png" and no status is reported as "a.png ()".
std::string string_or_empty(const json::Value& value, std::string_view key) {
  const std::string* s = string_member(value, key);
  return s ? *s : std::string();
}

// A query run through the engine's entry point with no parameters.
CommandResult run_query(engine::Engine& engine, std::string_view id) {
  return engine::execute_command(engine, id, json::Value::empty_object());
}

// One font line of the report for each entry of the font list; the faces
// they resolve to are listed so the fallback fonts can leave them out.
std::string package_listed_fonts(const engine::OutputRoot& root, const json::Value& font_list,
                                 const fonts::FontResolver& resolver, PackageFonts& fonts,
                                 std::vector<std::uint32_t>& listed, std::vector<std::string>& files) {
  std::string lines;
  // With no array here `listed` stays empty too, and the fallback pass then reports each face it
  // finds in the composed stories.
  if (!font_list.is_array()) return lines;
  for (const json::Value& entry : *font_list.as_array()) {
    const std::string family = string_or_empty(entry, "family");
    const std::string style = string_or_empty(entry, "style");
    bool missing = false;
    // A `missing` that is true settles it; when it is false, absent or no boolean, `styleMissing`
    // decides. An entry with missing false and styleMissing true is therefore marked MISSING.
    if (const json::Value* m = entry.is_object() ? entry.find("missing") : nullptr; m && m->get_bool() == true)
      missing = true;
    else if (const json::Value* s = entry.is_object() ? entry.find("styleMissing") : nullptr; s && s->is_bool())
      missing = *s->get_bool();
    const fonts::FontFaceRef face = fonts::resolve_font_face(resolver, family, style);
    // The id is noted for a missing font as well, so the face resolved in its place isn't reported
    // a second time among the fallback fonts.
    listed.push_back(face->id);
    // A font marked missing is not copied, since the face at hand is not the one asked for. An
    // empty status means the file is in the package, and the line ends after the style.
    const std::string status = missing ? std::string(" \u2014 MISSING") : copy_font_file(root, *face, fonts, files);
    lines += fmt::format("  {} {}{}\n", family, style, status);
  }
  return lines;
}

// The faces composition fell back to for characters the listed fonts
// lack, by family and style, each copied like a listed font.
std::string package_fallback_fonts(engine::Engine& engine, const doc::Document& document,
                                   const engine::OutputRoot& root, const std::vector<std::uint32_t>& listed,
                                   PackageFonts& fonts, std::vector<std::string>& files) {
  ExportCache export_cache(engine);
  std::vector<compose::FaceRef> faces;
  for (const auto& [id, story] : document.stories)
    if (const compose::ComposedStoryRef composed = compose::compose_story_cached(*export_cache.cache, document, id))
      collect_fallback_faces(*composed, 0, faces);
  // The walk gathers the faces of the drawn glyphs, listed or not; what remains after this step is
  // the fallback. With faces 3, 7 and 9 drawn and 3 and 7 listed, 9 is left.
  std::erase_if(faces, [&](const compose::FaceRef& f) { return std::ranges::find(listed, f->id) != listed.end(); });
  // Sorting by name frees the report from the order in which stories and glyphs were met. Faces
  // that share family and style keep the order they were found in.
  std::ranges::stable_sort(faces, [](const compose::FaceRef& a, const compose::FaceRef& b) {
    return std::tie(a->family, a->style) < std::tie(b->family, b->style);
  });
  std::string lines;
  for (const compose::FaceRef& face : faces)
    lines += fmt::format("  {} {}{}\n", face->family, face->style, copy_font_file(root, *face, fonts, files));
  return lines;
}

// Builds the text from results gathered earlier and writes no file itself. The Fonts and Links
// headings appear even with nothing under them; instructions, fallback fonts and preflight appear
// when there is something to show.
std::string package_report(const doc::Document& document, const engine::DeclaredView& params, const std::string& font_lines,
                           const std::string& fallback_lines, const json::Value& link_list,
                           const json::Value& preflight) {
  std::string report = fmt::format("Package report: {}\n\n", document.title);
  // Instructions of nothing but white space count as none. Trimming serves this test alone: the
  // text goes into the report as it was given.
  if (const std::optional<std::string_view> text = engine::text_member(params, "instructions");
      text && !engine::trim_white_space(*text).empty())
    report += fmt::format("Instructions\n{}\n\n", *text);
  report += "Fonts\n" + font_lines;
  if (!fallback_lines.empty()) report += "\nFallback fonts (for characters the fonts above lack)\n" + fallback_lines;
  report += "\nLinks\n";
  if (link_list.is_array())
    for (const json::Value& link : *link_list.as_array())
      report += fmt::format("  {} ({})\n", string_or_empty(link, "name"), string_or_empty(link, "status"));
  // A preflight query that failed arrives as a null value, so its section is left out. A run
  // without findings still prints "Preflight: 0 issue(s)", which tells the two apart.
  const json::Value* issues = preflight.is_object() ? preflight.find("issues") : nullptr;
  if (issues && issues->is_array()) {
    report += fmt::format("\nPreflight: {} issue(s)\n", issues->as_array()->size());
    for (const json::Value& issue : *issues->as_array())
      report += fmt::format("  {}\n", string_or_empty(issue, "message"));
  }
  return report;
}

CommandError plain(std::string text) { return CommandError::message(std::move(text)); }

}  // namespace

// Compares the paths as written and doesn't look at the disk. `folder` must come without a
// trailing separator: the parent of "out/a.pdf" is "out", which is not equal to "out/", so the
// name would be refused.
Result<fs::path, CommandError> package_file_path(const fs::path& folder, std::string_view stem,
                                                 std::string_view extension) {
  const fs::path joined = folder / fmt::format("{}.{}", stem, extension);
  const fs::path name = joined.filename();
  // A separator in the stem shows up as another parent: "a/b" with "pdf" lies in folder/a and is
  // refused. An absolute stem replaces the folder when joined and fails the same way. An empty
  // stem with an empty extension gives ".", caught by name.
  if (name.empty() || name == "." || name == ".." || joined.parent_path() != folder)
    return fail(engine::invalid_params_error(kId, "an output filename would be outside the selected directory"));
  return joined;
}

// Returns the end of the font's report line: empty when the file is in the package, otherwise the
// reason it isn't. No outcome here fails the command, so one font that can't be copied leaves the
// rest of the package to go on.
std::string copy_font_file(const engine::OutputRoot& root, const fonts::FontFace& face, PackageFonts& fonts,
                           std::vector<std::string>& files) {
  if (face.origin.kind == fonts::FontOriginKind::compiled_in) return " \u2014 included with Omvex Rodove";
  if (face.origin.path.empty()) return " \u2014 not copied: no font file";
  if (read_font_embedding_rights(face)) return " \u2014 not copied: its licence doesn't allow it";
  const std::string& source = face.origin.path;
  // Faces can share one file, as in a font collection. The second face finds its source here and
  // gets the same empty status without another copy.
  if (std::ranges::find(fonts.copied_sources, source) != fonts.copied_sources.end()) return {};
  // Fonts from different folders may have the same file name; the names used so far are kept in
  // `fonts`, so that a later one doesn't overwrite an earlier one.
  const std::string name = engine::unique_file_name(
      engine::sanitize_file_name(path_text(fs::path(source).filename()), "font"), fonts.used_names);
  const fs::path destination = fonts.folder / name;
  // The folder is checked again for each font, right before its copy. If the check fails the copy
  // is not tried, and its error becomes the status.
  auto copied = engine::check_output_dir(root, fonts.folder);
  if (copied) copied = engine::copy_file_into_output(root, source, destination);
  if (!copied) return " \u2014 not copied: " + copied.error();
  // Recorded after the copy has succeeded: a source that failed is tried again for the next face
  // that uses it, rather than passing for copied.
  fonts.copied_sources.push_back(source);
  files.push_back(path_text(destination));
  return {};
}

// Adds to `faces` the face of each glyph in the composed frames, once per id, and skips glyphs
// without one. It doesn't tell fallback faces from others; the caller takes out the listed ones.
// Calls for several stories can share one list, as earlier entries are kept and compared against.
void collect_fallback_faces(const compose::ComposedStory& composition, int depth, std::vector<compose::FaceRef>& faces) {
  compose::walk_composed_frames(composition, {}, depth,
                       [&](const compose::ComposedStory& composed, const compose::ComposedFrame& frame, std::string_view) {
                         for (const compose::ComposedLine& line : frame.lines)
                           for (const compose::PlacedGlyph& glyph : line.glyphs.unpack()) {
                             const compose::FaceRef& face = compose::glyph_face(composed.faces, glyph).face;
                             if (face && std::ranges::none_of(faces, [&](const compose::FaceRef& f) {
                                   return f->id == face->id;
                                 }))
                               faces.push_back(face);
                           }
                       });
}

// Checks and queries come first, then the folder is filled: links, document, fonts, IDML, PDF,
// report. An error in a later step returns at once and leaves the files already written, so
// anything that can refuse the call early belongs before the first write.
CommandResult cmd_file_package(engine::Engine& engine, const engine::DeclaredView& view) {
  // Required: the declaration refuses a call without it.
  const std::string_view dir = engine::text_member(view, "dir").value_or("");
  // Read before anything is written: a flag of another type refuses it all.
  const bool with_idml = engine::bool_member(view, "idml") != false;
  // The two comparisons differ on purpose of their defaults: an absent `idml` is not equal to
  // false and counts as on, an absent `pdf` is not equal to true and counts as off. They must
  // agree with the fallbacks in kPackageMembers.
  const bool with_pdf = engine::bool_member(view, "pdf") == true;
  // Asked before prepare_output_root, so that a call without an open document doesn't touch the
  // folder.
  if (auto slot = engine::get_active_document_slot(engine); !slot) return fail(slot.error());
  auto root = engine::prepare_output_root(dir);
  if (!root) return fail(plain(std::move(root.error())));

  // The queries see the document as it is, before any file is written.
  auto font_list = run_query(engine, "font.list");
  if (!font_list) return fail(font_list.error());
  auto link_list = run_query(engine, "links.list");
  if (!link_list) return fail(link_list.error());
  auto preflight = run_query(engine, "preflight.run");
  // Preflight may fail without stopping the package, unlike the font and link lists; a null value
  // then stands in for its result.
  const json::Value preflight_result = preflight ? std::move(*preflight) : json::Value();

  // The slot is fetched anew after the queries instead of being held across them.
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto document = (*slot)->document;
  // One stem names the document and its exports: a title "Spring" that needs no change gives
  // Spring.quirewright, Spring.idml and Spring.pdf.
  const std::string stem = engine::sanitize_file_name(document->title, "Untitled");

  auto links = engine::child_output_dir(*root, "Links");
  if (!links) return fail(plain(std::move(links.error())));
  // From here there are two documents. The relinked copy is what gets saved and exported; the open
  // one still serves for the fonts and the report.
  auto copy = engine::copy_and_relink_assets(*document, *root, *links, std::nullopt);
  if (!copy) return fail(plain(std::move(copy.error())));
  // `copy->written` is moved from here and must not be read again, while `copy->document` is used
  // further down.
  std::vector<std::string> files = std::move(copy->written);

  // A document that can't be serialised is an error: an empty document
  // file would look like a package that worked.
  auto document_path = package_file_path(root->requested(), stem, "quirewright");
  if (!document_path) return fail(document_path.error());
  auto package_bytes = package::save_document_package(copy->document);
  if (!package_bytes) return fail(plain(package::fmt_package_error(package_bytes.error())));
  if (auto written = engine::write_output_file(*root, *document_path, *package_bytes); !written)
    return fail(plain(std::move(written.error())));
  // Put in front of the linked files, so the result lists the document first.
  files.insert(files.begin(), path_text(*document_path));

  auto fonts_folder = engine::child_output_dir(*root, "Document Fonts");
  if (!fonts_folder) return fail(plain(std::move(fonts_folder.error())));
  // Shared by the listed and the fallback pass, so a file that both need is copied once and the
  // names stay unique across them.
  PackageFonts fonts{*fonts_folder, {}, {}};
  fonts::FontDatabase& db = fonts::font_database();
  const fonts::FontResolver resolver = fonts::get_font_resolver(db, document->scratch);
  std::vector<std::uint32_t> listed;
  // Has to run before the fallback pass, which leaves out the ids this call puts in `listed`.
  const std::string font_lines = package_listed_fonts(*root, *font_list, resolver, fonts, listed, files);
  const std::string fallback_lines = package_fallback_fonts(engine, *document, *root, listed, fonts, files);

  if (with_idml) {
    auto idml_path = package_file_path(root->requested(), stem, "idml");
    if (!idml_path) return fail(idml_path.error());
    // Exported from the copy, so its links are the packaged ones. A failure here ends the command,
    // where a font that can't be copied is just noted.
    auto bytes = idml::export_idml(copy->document, true);
    if (!bytes) return fail(plain(std::move(bytes.error().message)));
    if (auto written = engine::write_output_file(*root, *idml_path, *bytes); !written)
      return fail(plain(std::move(written.error())));
    files.push_back(path_text(*idml_path));
  }
  if (with_pdf) {
    auto pdf_path = package_file_path(root->requested(), stem, "pdf");
    if (!pdf_path) return fail(pdf_path.error());
    // The PDF is composed from the relinked copy with a cache of its own; the one used for the
    // fallback fonts was filled from the open document.
    ExportCache export_cache(engine);
    auto bytes = export_pdf_bytes(copy->document, *export_cache.cache);
    if (!bytes) return fail(plain(std::move(bytes.error())));
    if (auto written = engine::write_output_file(*root, *pdf_path, *bytes); !written)
      return fail(plain(std::move(written.error())));
    files.push_back(path_text(*pdf_path));
  }

  // Comes after the copying because the font lines carry each copy's outcome. The link statuses
  // are those the query gave before any file was copied.
  std::string report = package_report(*document, view, font_lines, fallback_lines, *link_list, preflight_result);
  // A fixed name with nothing of the title in it, so it needs no package_file_path.
  const fs::path report_path = root->requested() / "Instructions.txt";
  if (auto written = engine::write_output_file(*root, report_path, report); !written)
    return fail(plain(std::move(written.error())));
  files.push_back(path_text(report_path));

  json::Array file_list;
  for (std::string& f : files) file_list.emplace_back(std::move(f));
  // `dir` goes back as the caller gave it, and `report` holds the same text as Instructions.txt.
  return json::Value::object(
      {{"dir", std::string(dir)}, {"files", json::Value(std::move(file_list))}, {"report", std::move(report)}});
}

namespace {

using T = engine::DeclaredType;
// `instructions` has no fallback: left out, it simply gives no section in the report.
const engine::ParamDecl kPackageMembers[] = {
    {.name = "dir", .type = T::kString, .required = true, .hint = "folder to create"},
    {.name = "idml", .type = T::kBool, .fallback = "true"},
    {.name = "pdf", .type = T::kBool, .fallback = "false"},
    {.name = "instructions", .type = T::kString},
};
// The descriptor keeps this object's address, so the list and its members must live as long as the
// program, not inside package_commands.
const engine::ParamList kPackage{kPackageMembers};

}  // namespace

std::vector<engine::CommandDescriptor> package_commands() {
  return {
      {std::nullopt, "file.package", "Package\u2026", kFileMenu,
       "{dir: folder to create, idml?: true, pdf?: false, instructions?: text} \u2014 the document (its placed "
       "files relinked to Links/), Links/, the font files that draw its text in Document Fonts/ (fallback fonts "
       "included; unless their licence restricts it), an IDML copy, an optional PDF and a report \u2192 {dir, "
       "files, report}",
       engine::require_document, cmd_file_package, true, false, {}, &kPackage},
  };
}

}  // namespace qw::commands
