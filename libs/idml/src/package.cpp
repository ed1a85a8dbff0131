// The package: the parts in their order and the zip archive around them.
#include <deque>

#include <fmt/format.h>

#include "context.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/idml/export.hpp"
#include "qw/package/zip_writer.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

// The full-path here has to match the name assemble_package_parts gives the designmap, since this
// entry is where a reader learns which part to open first.
constexpr std::string_view kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "\t<rootfiles>\n"
    "\t\t<rootfile full-path=\"designmap.xml\" media-type=\"text/xml\"/>\n"
    "\t</rootfiles>\n"
    "</container>\n";

// The whole part of one element tree: the declaration line and the root.
template <class Build>
std::string tree_part(std::string_view root_name, Build&& build) {
  // The document owns the nodes and root is a handle into it, so the tree is turned into text
  // before the function returns and doc is destroyed.
  pugi::xml_document doc;
  XmlElement root = new_part_root(doc, root_name);
  build(root);
  return write_xml_part(root);
}

// The package's archive: the in-memory zip writer every package of this
// system is written with.
class ZipArchive final : public PackageArchive {
 public:
  Status add_entry(std::string_view name, std::string_view bytes, bool stored) override {
    // The writer reads the bytes when it is finished: keep a copy.
    kept_.emplace_back(bytes);
    return zip_.add_text(name, kept_.back(), stored);
  }

  // Call this once the last entry is added, while this object and the kept copies are still alive.
  Res<Bytes> finish() override { return zip_.finish(); }

 private:
  package::ZipWriter zip_;
  // A deque leaves its existing strings in place when it grows. A vector would move them, and
  // views the zip writer holds on earlier entries would dangle.
  std::deque<std::string> kept_;
};

}  // namespace

std::unique_ptr<PackageArchive> make_zip_archive() { return std::make_unique<ZipArchive>(); }

Res<std::vector<PackagePart>> assemble_package_parts(const doc::Document& document, bool embed_images,
                                                     compose::CompositionCache* compositions) {
  // One context serves the whole export. Ids, font usage and the exhausted flag gather in it from
  // part to part, so the writers can't be given contexts of their own.
  ExportContext ctx(document, embed_images);
  ctx.compositions = compositions;

  // The writers run in this order: the story and style writers fill the
  // font usage and the index and cross-reference records that the fonts
  // part and the designmap read, and ids are taken in this order.
  std::vector<PackagePart> stories;
  for (const auto& [id, story] : document.stories) {
    stories.push_back({fmt::format("Stories/Story_{}.xml", u_ref(id.value)),
                       tree_part("Story", [&](XmlElement root) { write_story(ctx, root, *story); })});
  }
  std::string styles = write_styles_part(ctx);
  std::vector<PackagePart> parents;
  for (const auto& spread : document.parents) {
    parents.push_back({fmt::format("MasterSpreads/MasterSpread_{}.xml", u_ref(spread->id)),
                       tree_part("MasterSpread", [&](XmlElement root) {
                         // One writer serves both kinds of spread. The element it returns is
                         // renamed here, and parents pass 0 as their first page because they take
                         // no part in the page count below.
                         write_spread(ctx, root, *spread, true, 0).set_name("MasterSpread");
                       })});
  }
  std::vector<PackagePart> spreads;
  // The number of pages in the spreads before the current one. Spreads of 1, 2 and 2 pages are
  // written with 0, 1 and 3.
  std::uint64_t first_page = 0;
  for (const auto& spread : document.spreads) {
    spreads.push_back({fmt::format("Spreads/Spread_{}.xml", u_ref(spread->id)),
                       tree_part("Spread", [&](XmlElement root) {
                         write_spread(ctx, root, *spread, false, first_page).set_name("Spread");
                       })});
    // Added after the spread is written, so that it gets the count without its own pages.
    first_page += spread->pages.size();
  }
  std::string graphic = tree_part("Graphic", [&](XmlElement root) { write_graphic_part(ctx, root); });
  std::string fonts = tree_part("Fonts", [&](XmlElement root) { write_fonts_part(ctx, root); });
  std::string preferences = tree_part("Preferences", [&](XmlElement root) { write_preferences_part(ctx, root); });
  // This has to come before the three lists are moved from below, because the designmap is written
  // from them.
  std::string designmap = write_designmap(ctx, parents, spreads, stories);
  // Ids are taken all through the writers, so one check after the last of them covers the whole
  // export. The parts built so far are dropped and the caller gets an error in place of a partial
  // package.
  if (ctx.ids_exhausted) return error("IDML export: the document has no ids left for the package's objects");

  std::vector<PackagePart> parts;
  // This is the order of the entries in the archive, which differs from the order of writing:
  // stories were written first but go last.
  parts.push_back({"META-INF/container.xml", std::string(kContainer)});
  parts.push_back({"designmap.xml", std::move(designmap)});
  parts.push_back({"Resources/Graphic.xml", std::move(graphic)});
  parts.push_back({"Resources/Fonts.xml", std::move(fonts)});
  parts.push_back({"Resources/Styles.xml", std::move(styles)});
  parts.push_back({"Resources/Preferences.xml", std::move(preferences)});
  // The groups are reached through pointers so that their parts can be moved out and not copied.
  // They are left hollow, which is fine as nothing reads them afterwards.
  for (auto* group : {&parents, &spreads, &stories})
    for (auto& part : *group) parts.push_back(std::move(part));
  return parts;
}

Res<Bytes> write_package(const std::vector<PackagePart>& parts, PackageArchive& archive) {
  // The media type goes in first and uncompressed, so that a program can recognise the package
  // from the archive's opening bytes.
  if (auto added = archive.add_entry("mimetype", kIdmlMediaType, true); !added) return std::unexpected(added.error());
  // The first entry that fails ends the writing with its error, and the archive is then not
  // finished.
  for (const auto& part : parts)
    if (auto added = archive.add_entry(part.name, part.content, false); !added) return std::unexpected(added.error());
  return archive.finish();
}

Res<Bytes> export_idml(const doc::Document& document, bool embed_images, PackageArchive& archive,
                       compose::CompositionCache* compositions) {
  // An assembly error returns before the archive has received anything.
  auto parts = assemble_package_parts(document, embed_images, compositions);
  if (!parts) return std::unexpected(parts.error());
  return write_package(*parts, archive);
}

Res<Bytes> export_idml(const doc::Document& document, bool embed_images, compose::CompositionCache* compositions) {
  auto archive = make_zip_archive();
  return export_idml(document, embed_images, *archive, compositions);
}

namespace {

// The form fields among the items, groups searched to kMaxItemDepth.
std::size_t count_form_fields(const std::vector<doc::ItemRef>& items, int depth) {
  // The depth is that of the list being searched, 0 for a spread's own items. A group in a list at
  // kMaxItemDepth is still counted for its own field, but its members are not visited.
  std::size_t n = 0;
  for (const doc::ItemRef& item : items) {
    n += item->extras->form_field.has_value();
    if (const auto* group = item->content.group(); group && depth < doc::kMaxItemDepth)
      n += count_form_fields(group->items, depth + 1);
  }
  return n;
}

}  // namespace

// This reads the document alone and can be called before or after an export. Each kind of loss
// gives at most one message with its total, worded for one or for several, and the result is empty
// when no count is above zero.
std::vector<std::string> export_warnings(const doc::Document& document) {
  std::size_t endnotes = 0;
  // The text's full length is passed as the limit, so the count takes in the whole story.
  for (const auto& [id, story] : document.stories) endnotes += doc::count_endnote_markers_before(*story, story->text.size());
  std::vector<std::string> out;
  if (endnotes > 0)
    out.push_back(fmt::format("{} endnote reference{} can't be written to IDML and {} left out; the endnotes' text "
                              "stays in the endnote story, without links to the references",
                              endnotes, endnotes == 1 ? "" : "s", endnotes == 1 ? "is" : "are"));
  std::size_t editorial = 0;
  for (const auto& [id, story] : document.stories)
    editorial += doc::count_markers_before(*story, doc::kEditorialNoteMarker, story->text.size());
  if (editorial > 0)
    out.push_back(fmt::format("{} editorial note{} can't be written to IDML and {} left out, with {} author and text",
                              editorial, editorial == 1 ? "" : "s", editorial == 1 ? "is" : "are",
                              editorial == 1 ? "its" : "their"));
  std::size_t fields = 0;
  // Fields on parent spreads are added to the same total as those on ordinary spreads.
  for (const auto& spread : document.spreads) fields += count_form_fields(spread->items, 0);
  for (const auto& spread : document.parents) fields += count_form_fields(spread->items, 0);
  if (fields > 0)
    out.push_back(fmt::format("{} form field{} can't be written to IDML and {} left out; {} exported as {}", fields,
                              fields == 1 ? "" : "s", fields == 1 ? "is" : "are",
                              fields == 1 ? "its frame is" : "their frames are",
                              fields == 1 ? "a plain frame" : "plain frames"));
  if (const std::size_t links = document.hyperlinks.size(); links > 0)
    out.push_back(fmt::format("{} hyperlink{} can't be written to IDML and {} left out; {} text and frames are "
                              "exported without {}",
                              links, links == 1 ? "" : "s", links == 1 ? "is" : "are", links == 1 ? "its" : "their",
                              links == 1 ? "it" : "them"));
  return out;
}

}  // namespace qw::idml
