// The reflowable EPUB package, the fixed-layout package and the single HTML
// page.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <fmt/format.h>

#include "parts.hpp"
#include "qw/base/fnv.hpp"
#include "qw/base/utc.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/package/zip_writer.hpp"

namespace qw::epub {

namespace {

// Builds finished books and web pages by formatting markup into strings, then packing them where a
// package is wanted. write_epub has the body built, cuts it into chapter documents, records which
// file holds each anchor, and only then writes the navigation, which needs that record.
// write_fixed_layout_epub makes one document per page picture with an invisible text layer and
// links on top. Both gather manifest and spine text along the way and hand a list of entries to
// the zip writer. write_html_page puts the uncut body and the stylesheet into a single string.
constexpr std::string_view kXhtmlNs = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kOpsNs = "http://www.idpf.org/2007/ops";
constexpr std::string_view kOpfNs = "http://www.idpf.org/2007/opf";
constexpr std::string_view kDcNs = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kRenditionVocab = "http://www.idpf.org/vocab/rendition/#";
constexpr std::string_view kMimetype = "application/epub+zip";
// The path named here must equal the package document's entry name in package_start, or a reading
// system can't find the book.
constexpr std::string_view kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
    "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>"
    "</container>\n";

// Use esc for text between tags and esc_attr for text inside a quoted attribute. Each must be
// applied once: text escaped twice shows its entities to the reader.
std::string esc(std::string_view text) { return escape_xml_text(text, false, false); }
std::string esc_attr(std::string_view text) { return escape_xml_text(text, true, false); }

// Counts from 1, and the first chapter carries no number: content.xhtml, content2.xhtml,
// content3.xhtml. nav_list falls back to the literal first name, so the two must change together.
std::string chapter_file(std::size_t i) { return i == 1 ? "content.xhtml" : fmt::format("content{}.xhtml", i); }
std::string chapter_id(std::size_t i) { return i == 1 ? "content" : fmt::format("content{}", i); }

// Pixel size of a fixed-layout page: rounded, limited to 32 bits.
std::uint32_t page_pixels(double v, bool at_least_one) {
  // NaN counts as zero. With at_least_one, 0.4 and negative sizes become 1; without it they become
  // 0. The clamp has to come before the cast, because converting a double outside the target range
  // is undefined.
  double r = std::isnan(v) ? 0.0 : std::round(v);
  if (at_least_one && !(r >= 1)) r = 1;
  r = std::clamp(r, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  return static_cast<std::uint32_t>(r);
}

// Returns a view of the caller's characters, not a copy, so the string must stay alive and
// unchanged for as long as the span is in use.
std::span<const std::uint8_t> text_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The entries every package begins with: the stored media type first, the
// container, the package document and the navigation.
std::vector<package::ZipEntry> package_start(std::string_view opf, std::string_view nav) {
  // The EPUB container format demands that the mimetype entry come first and uncompressed, so that
  // the file type can be recognised from the leading bytes. Add further entries after these.
  return {{"mimetype", text_bytes(kMimetype), true},
          {"META-INF/container.xml", text_bytes(kContainer), false},
          {"OEBPS/content.opf", text_bytes(opf), false},
          {"OEBPS/nav.xhtml", text_bytes(nav), false}};
}

}  // namespace

// ---- identifiers, dates and languages ----

std::string make_book_identifier(const doc::Document& doc, const EpubOptions& options, std::string_view title) {
  // A caller's identifier is used exactly as given; a blank one counts as absent.
  if (options.identifier && !is_blank(*options.identifier)) return *options.identifier;
  // The identifier depends only on title and creation time, so exporting the same document again
  // yields the same book, while a changed title yields a new one.
  const std::string seed = fmt::format("{}\n{}", title, doc.created);
  const std::uint64_t h1 = fnv1a_64(seed);
  const std::uint64_t h2 = fnv1a_64(seed, 0x84222325cbf29ce4ULL);
  // Shapes two 64-bit hashes as a version 5 style UUID. The first hash fills the opening three
  // groups, with the version digit forced to 5: 0x1122334455667788 gives 11223344-5566-5788. The
  // second fills the rest, its top bits set to the standard variant, so the fourth group lies
  // between 8000 and bfff.
  return fmt::format("urn:uuid:{:08x}-{:04x}-{:04x}-{:04x}-{:012x}", h1 >> 32, (h1 >> 16) & 0xFFFF,
                     (h1 & 0xFFF) | 0x5000, ((h2 >> 48) & 0x3FFF) | 0x8000, h2 & 0xFFFFFFFFFFFFULL);
}

std::string modified_timestamp_text(std::int64_t created, std::int64_t modified,
                                    std::optional<std::int64_t> export_time) {
  // An explicit export time is taken even when zero or negative, whereas the document's own times
  // count only from 1 upwards. With none of them usable, a constant is returned instead of the
  // clock, which keeps repeated exports identical.
  std::int64_t seconds = 0;
  if (export_time)
    seconds = *export_time;
  else if (modified >= 1)
    seconds = modified;
  else if (created >= 1)
    seconds = created;
  else
    return "2026-01-01T00:00:00Z";
  const UtcTime t = utc_from_seconds(seconds);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string text_language_tag(const doc::Document& doc) {
  // Lengths are added up in bytes of story text, per resolved paragraph language and across all
  // stories.
  std::map<std::string, std::size_t> weight;  // language name → characters
  for (const auto& [id, story] : doc.stories) {
    const std::string_view text = story->text;
    std::size_t p = 0;
    // Walks the lines of a story with p as the paragraph index. Empty lines add no weight but
    // still advance p, otherwise later lines would be matched with the wrong format. The last line
    // has no newline: end becomes the text size, start goes one past it, and the loop stops.
    for (std::size_t start = 0; start <= text.size(); ++p) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      if (end > start) {
        // Lines beyond the stored formats are resolved with a default one.
        const doc::ParaFormat& format = p < story->paras.size() ? story->paras[p] : doc::ParaFormat{};
        weight[doc::resolve_paragraph_attrs(*doc.styles, format).chars.language] += end - start;
      }
      start = end + 1;
    }
  }
  std::optional<std::string_view> best;
  std::size_t most = 0;
  // A name that parse_language rejects does not raise the bar: with 500 bytes in an unknown
  // language and 300 in a known one, the known one wins. On a tie the first name in map order
  // stays.
  for (const auto& [name, n] : weight)
    if (n > most)
      if (const std::optional<std::string_view> tag = doc::parse_language(name)) {
        best = tag;
        most = n;
      }
  return best ? std::string(*best) : std::string("en");
}

// Callers place the result in markup without escaping, which works because only ASCII letters,
// digits and hyphens can get through. Anything else becomes "und", the standard tag for an
// undetermined language.
std::string validate_language_tag(std::string_view tag) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (tag.size() >= 64) return "und";
  std::size_t i = 0;
  bool first = true;
  while (true) {
    const std::size_t end = std::min(tag.find('-', i), tag.size());
    const std::string_view sub = tag.substr(i, end - i);
    // The first subtag needs 2 to 8 letters; later ones 1 to 8 letters or digits. So en-US passes,
    // while en_US, a single letter, an empty tag and a trailing hyphen all fail.
    const bool ok = first ? (sub.size() >= 2 && sub.size() <= 8 && std::ranges::all_of(sub, letter))
                          : (!sub.empty() && sub.size() <= 8 &&
                             std::ranges::all_of(sub, [&](char c) { return letter(c) || digit(c); }));
    if (!ok) return "und";
    first = false;
    if (end == tag.size()) break;
    i = end + 1;
  }
  return std::string(tag);
}

std::string contents_title_for_language(std::string_view language) {
  // Only the part before the first hyphen or underscore counts, in any letter case: pt-BR and
  // PT_br both give the Portuguese title.
  std::string primary(language.substr(0, language.find_first_of("-_")));
  for (char& c : primary)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (primary == "nl") return "Inhoud";
  if (primary == "de") return "Inhalt";
  if (primary == "fr") return "Table des matières";
  if (primary == "es" || primary == "pt") return "Índice";
  if (primary == "it") return "Indice";
  if (primary == "ja") return "目次";
  if (primary == "zh") return "目录";
  return "Contents";
}

// ---- chapters and navigation ----

std::vector<std::string> split_chapters(std::string_view body) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  // N markers give N+1 pieces, some perhaps empty. The markers themselves are dropped.
  while (true) {
    const std::size_t at = body.find(kChapterMarker, i);
    pieces.emplace_back(body.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
    if (at == std::string_view::npos) break;
    i = at + kChapterMarker.size();
  }
  std::vector<std::string> chapters;
  std::string carried;
  for (const std::string& piece : pieces) {
    // Whatever the previous piece left open is put in front of this one. The clear makes carried
    // reliably empty after the move.
    std::string text = std::move(carried) + piece;
    carried.clear();
    const std::size_t open = text.rfind("<section");
    // True when the last section opened in this piece is not closed in it, meaning the chapter
    // break fell inside that section. Each chapter becomes an XHTML document of its own, so the
    // tag can't be left open across the break.
    if (open != std::string::npos && text.find("</section>", open) == std::string::npos) {
      const std::size_t gt = text.find('>', open);
      const std::size_t tag_end = gt == std::string::npos ? text.size() : gt + 1;
      // With content after the opening tag, the section is closed here and a plain one is opened
      // in the next chapter. The new tag carries no attributes, so an id is not repeated in two
      // files.
      if (!is_blank(std::string_view(text).substr(tag_end))) {
        text += "</section>\n";
        carried = "<section>\n";
      } else {
        // With nothing after it, the opening tag moves whole to the next chapter, attributes
        // included, so that a link to its id lands where the content is.
        carried = text.substr(open);
        text.resize(open);
      }
    }
    if (!is_blank(text)) chapters.push_back(std::move(text));
  }
  // A section still carried after the last piece goes back onto the last chapter and is closed
  // there, which keeps its anchor.
  if (!carried.empty() && !chapters.empty()) chapters.back() += carried + "</section>\n";
  // At least one chapter is returned even for an empty body, since the package always refers to
  // content.xhtml.
  if (chapters.empty()) chapters.emplace_back();
  return chapters;
}

// Returns list items only; the caller supplies the outer list. An empty navigation yields a single
// link to the first chapter, because an EPUB navigation list may not be empty.
std::string nav_list(const std::vector<NavEntry>& nav, const std::map<std::string, std::string>& anchors,
                     std::string_view escaped_title) {
  if (nav.empty()) return fmt::format(R"(<li><a href="content.xhtml">{}</a></li>)", escaped_title);
  std::string out;
  // Holds the levels of the items still open, outermost first. Each entry stands for one unclosed
  // item, and each entry beyond the first also for one unclosed nested list.
  std::vector<std::uint8_t> stack;
  for (const NavEntry& entry : nav) {
    if (stack.empty()) {
      stack.push_back(entry.level);
    } else if (stack.back() < entry.level) {
      // A deeper level opens exactly one list however far it jumps, so going from 1 to 3 leaves no
      // empty list between.
      out += "<ol>";
      stack.push_back(entry.level);
    } else {
      // Closes nested lists until the parent is truly shallower than the new entry. For levels 1,
      // 2, 1 the inner list closes and the third entry becomes a sibling of the first.
      while (stack.size() >= 2 && !(stack[stack.size() - 2] < entry.level)) {
        stack.pop_back();
        out += "</li></ol>";
      }
      out += "</li>";
      // For levels 1, 3, 2 the parent 1 is already shallower, so the entry stays in the open list
      // and that list's level drops to 2. Later entries are then compared with the lower value.
      if (entry.level < stack.back()) stack.back() = entry.level;
    }
    const auto it = anchors.find(entry.id);
    const std::string file = it != anchors.end() ? it->second : "content.xhtml";
    // The item is left open on purpose: a nested list belongs inside its parent item, and only the
    // next entry shows whether one follows.
    out += fmt::format(R"(<li><a href="{}#{}">{}</a>)", file, entry.id, esc(entry.title));
  }
  out += "</li>";
  for (std::size_t d = 1; d < stack.size(); ++d) out += "</ol></li>";
  return out;
}

// ---- the reflowable package ----

namespace {

// The chapters' documents, their links to one another's anchors rewritten
// to the files that hold them; `anchors` gets each anchor's file.
std::vector<std::string> chapter_documents(std::string_view body, std::string_view language,
                                           std::string_view escaped_title, std::map<std::string, std::string>& anchors) {
  std::vector<std::string> documents;
  for (const std::string& chapter : split_chapters(body))
    documents.push_back(fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"{}\" xmlns:epub=\"{}\" xml:lang=\"{}\" lang=\"{}\">\n"
        "<head><meta charset=\"utf-8\"/><title>{}</title><link rel=\"stylesheet\" type=\"text/css\" "
        "href=\"style.css\"/></head>\n<body>\n{}</body>\n</html>\n",
        kXhtmlNs, kOpsNs, language, language, escaped_title, chapter));
  // Anchors from every chapter are collected before any link is rewritten, because a link may
  // point forward to a later file.
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string_view d = documents[i];
    std::size_t at = 0;
    // The leading space keeps attributes that merely end in id, such as data-id, from matching.
    // The five skipped characters are the pattern itself, which leaves the position at the value.
    while ((at = d.find(" id=\"", at)) != std::string_view::npos) {
      at += 5;
      const std::size_t end = std::min(d.find('"', at), d.size());
      // If an id occurs more than once, the first file in reading order keeps it.
      anchors.try_emplace(std::string(d.substr(at, end - at)), chapter_file(i + 1));
    }
  }
  for (std::size_t i = 0; i < documents.size(); ++i)
    documents[i] = rewrite_chapter_links(documents[i], chapter_file(i + 1), anchors);
  return documents;
}

// Takes the title in two forms: already escaped for the head, and raw for the alt text, which
// needs attribute escaping. Doubled braces are how the format string writes literal CSS braces.
std::string cover_page_xhtml(std::string_view language, std::string_view escaped_title, std::string_view cover_path,
                             std::string_view title) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"{}\" xmlns:epub=\"{}\" xml:lang=\"{}\">\n"
      "<head><meta charset=\"utf-8\"/><title>{}</title><style>body{{margin:0;text-align:center}} "
      "img{{max-width:100%;max-height:100vh}}</style></head>\n"
      "<body epub:type=\"cover\"><img src=\"{}\" alt=\"{}\"/></body>\n</html>\n",
      kXhtmlNs, kOpsNs, language, escaped_title, cover_path, esc_attr(title));
}

}  // namespace

Res<Bytes> write_epub(const doc::Document& doc, const EpubOptions& options) {
  const std::string title = options.title.value_or(doc.title);
  // Works from the raw title; an escaped one would change the hash for titles containing an
  // ampersand.
  const std::string identifier = make_book_identifier(doc, options, title);
  const std::string modified = modified_timestamp_text(doc.created, doc.modified, options.modified);
  const std::string language = validate_language_tag(options.language);
  const std::string escaped_title = esc(title);

  const EpubChapters built = build_epub_chapters(doc, PackagePathReference{}, true, options.anchor_pages.get());
  const std::string css = build_epub_stylesheet(doc, options.generic_families, options.fonts);

  // Filled by chapter_documents and read by nav_list below, so the chapters have to be made before
  // the navigation.
  std::map<std::string, std::string> anchors;
  std::vector<std::string> documents = chapter_documents(built.body, language, escaped_title, anchors);

  const std::string contents_title =
      options.toc_title && !is_blank(*options.toc_title) ? *options.toc_title
                                                          : contents_title_for_language(options.language);
  const std::string nav = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"{}\" xmlns:epub=\"{}\" xml:lang=\"{}\">\n"
      "<head><meta charset=\"utf-8\"/><title>{}</title></head>\n"
      "<body><nav epub:type=\"toc\" id=\"toc\"><h1>{}</h1><ol>{}</ol></nav></body>\n</html>\n",
      kXhtmlNs, kOpsNs, language, escaped_title, esc(contents_title), nav_list(built.nav, anchors, escaped_title));

  // EPUB requires the manifest to name each content file in the package, so a file added to the
  // entries further down needs an item here too, with a unique id.
  std::string manifest =
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
      "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n";
  std::string spine;
  for (std::size_t i = 1; i <= documents.size(); ++i)
    manifest += fmt::format("<item id=\"{}\" href=\"{}\" media-type=\"application/xhtml+xml\"/>\n", chapter_id(i),
                            chapter_file(i));
  // Picture ids come from the position in built.resources, as their paths may hold characters that
  // are not allowed in an XML id.
  std::size_t n = 0;
  for (const auto& [path, resource] : built.resources)
    manifest += fmt::format("<item id=\"img{}\" href=\"{}\" media-type=\"{}\"/>\n", n++, esc_attr(path),
                            esc_attr(resource.media_type));
  std::vector<std::pair<std::string, std::string>> font_paths;
  for (std::size_t i = 0; i < options.fonts.size(); ++i) {
    // Each pair holds the path and the media type. The path is worked out once and used again for
    // the archive entry, so manifest and archive can't disagree.
    font_paths.push_back(embedded_font_path(i, options.fonts[i]));
    manifest += fmt::format("<item id=\"font{}\" href=\"{}\" media-type=\"{}\"/>\n", i, esc_attr(font_paths[i].first),
                            font_paths[i].second);
  }
  std::string cover_path, cover_page;
  if (options.cover_image) {
    const Bytes& cover = *options.cover_image;
    // Goes by the leading bytes FF D8 FF that start a JPEG, checking the size first so that short
    // data is not read past its end. Other data is labelled PNG.
    const bool jpeg = cover.size() >= 3 && cover[0] == 0xFF && cover[1] == 0xD8 && cover[2] == 0xFF;
    cover_path = jpeg ? "images/cover.jpg" : "images/cover.png";
    manifest += fmt::format(
        "<item id=\"cover-img\" href=\"{}\" media-type=\"{}\" properties=\"cover-image\"/>\n"
        "<item id=\"cover\" href=\"cover.xhtml\" media-type=\"application/xhtml+xml\"/>\n",
        cover_path, jpeg ? "image/jpeg" : "image/png");
    // Spine order is reading order, so this must be appended before the chapter loop for the cover
    // to come first.
    spine += "<itemref idref=\"cover\"/>\n";
    cover_page = cover_page_xhtml(language, escaped_title, cover_path, title);
  }
  for (std::size_t i = 1; i <= documents.size(); ++i) spine += fmt::format("<itemref idref=\"{}\"/>\n", chapter_id(i));

  const std::string creator =
      options.author ? fmt::format("<dc:creator>{}</dc:creator>", esc(*options.author)) : std::string();
  // The arguments are positional and must follow the order of the placeholders. The identifier is
  // escaped here because a caller may have supplied it; title, creator, manifest and spine arrive
  // ready for insertion.
  const std::string opf = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"{}\" version=\"3.0\" unique-identifier=\"bookid\" xml:lang=\"{}\">\n"
      "<metadata xmlns:dc=\"{}\">\n<dc:identifier id=\"bookid\">{}</dc:identifier>\n<dc:title>{}</dc:title>\n"
      "<dc:language>{}</dc:language>{}\n<meta property=\"dcterms:modified\">{}</meta>\n"
      "<meta name=\"generator\" content=\"Omvex Rodove\"/>\n</metadata>\n<manifest>\n{}</manifest>\n"
      "<spine>\n{}</spine>\n</package>\n",
      kOpfNs, language, kDcNs, esc(identifier), escaped_title, language, creator, modified, manifest, spine);

  std::vector<package::ZipEntry> entries = package_start(opf, nav);
  // Links in the package document are relative to its own folder, so each entry name is the
  // manifest path with OEBPS/ in front.
  entries.push_back({"OEBPS/style.css", text_bytes(css), false});
  for (std::size_t i = 0; i < documents.size(); ++i)
    entries.push_back({"OEBPS/" + chapter_file(i + 1), text_bytes(documents[i]), false});
  // Pictures get the same stored flag as the mimetype entry, while text and fonts don't.
  for (const auto& [path, resource] : built.resources) entries.push_back({"OEBPS/" + path, *resource.data, true});
  for (std::size_t i = 0; i < options.fonts.size(); ++i)
    entries.push_back({"OEBPS/" + font_paths[i].first, options.fonts[i].data, false});
  if (options.cover_image) {
    entries.push_back({"OEBPS/" + cover_path, *options.cover_image, true});
    entries.push_back({"OEBPS/cover.xhtml", text_bytes(cover_page), false});
  }
  return package::write_zip(entries);
}

// ---- the fixed-layout package ----

std::string fixed_layout_page_file(std::size_t n) { return fmt::format("page{}.xhtml", n); }

namespace {

// A length in CSS pixels to the hundredth, without trailing zeros.
std::string css_pixels(double v) {
  // 12.3456 becomes 12.35px. A tiny negative such as -0.001 rounds to negative zero, which the
  // comparison below replaces with plain zero so that no minus sign is printed.
  const double r = std::round(v * 100) / 100;
  return fmt::format("{}px", r == 0 ? 0.0 : r);
}

// The page's links over its picture and text layer: each an area of its
// own, named for readers that read the links out.
std::string fixed_layout_links(const std::vector<FixedLayoutLink>& links) {
  std::string out;
  for (const FixedLayoutLink& link : links) {
    // Written as a negated comparison so that a NaN size is dropped along with zero and negative
    // ones.
    if (link.href.empty() || !(link.width > 0) || !(link.height > 0)) continue;
    // The offsets count from the page's top left corner, because the page style makes the body the
    // positioned container. Links without a name get no label at all instead of an empty one.
    out += fmt::format("<a href=\"{}\" style=\"position:absolute;left:{};top:{};width:{};height:{}\"{}></a>",
                       esc_attr(link.href), css_pixels(link.x), css_pixels(link.y), css_pixels(link.width),
                       css_pixels(link.height),
                       link.name.empty() ? std::string() : fmt::format(" aria-label=\"{}\"", esc_attr(link.name)));
  }
  return out;
}

}  // namespace

Res<Bytes> write_fixed_layout_epub(const doc::Document& doc, const std::vector<FixedLayoutPage>& pages,
                                   const EpubOptions& options) {
  const std::string raw_title = options.title.value_or(doc.title);
  const std::string title = esc(raw_title);
  const std::string language = validate_language_tag(options.language);
  const std::string identifier = make_book_identifier(doc, options, raw_title);
  const std::string modified = modified_timestamp_text(doc.created, doc.modified, options.modified);

  std::string manifest =
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
  std::string spine, page_list;
  std::vector<std::string> documents;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::size_t n = i + 1;
    // A page is at least one pixel each way, so the viewport and the picture never get a zero
    // size.
    const std::uint32_t w = page_pixels(pages[i].width, true), h = page_pixels(pages[i].height, true);
    std::string layer = escape_xml_text(pages[i].text, false, true);
    // Line breaks are put in after escaping, otherwise the tags would show as text. The search can
    // resume at the same position, since the replacement contains no newline.
    for (std::size_t at = 0; (at = layer.find('\n', at)) != std::string::npos;) layer.replace(at, 1, "<br/>");
    // Numbered placeholders let one width and height serve the viewport, body and picture, which
    // must agree for the layers to line up. The text layer is transparent, so the words are
    // present without covering the picture. Links come last and therefore lie on top, where they
    // can be clicked.
    documents.push_back(fmt::format(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"{0}\" xml:lang=\"{1}\" lang=\"{1}\">\n"
        "<head><meta charset=\"utf-8\"/><meta name=\"viewport\" content=\"width={2}, height={3}\"/>"
        "<title>{4} \u2014 {5}</title>\n"
        "<style>body{{margin:0;width:{2}px;height:{3}px;position:relative}} "
        "img{{position:absolute;left:0;top:0;width:{2}px;height:{3}px}} "
        ".t{{position:absolute;left:0;top:0;width:{2}px;color:transparent;font-size:1px;overflow:hidden}}"
        "</style></head>\n"
        "<body><img src=\"pages/p{5}.png\" alt=\"\"/><div class=\"t\">{6}</div>{7}</body>\n</html>\n",
        kXhtmlNs, language, w, h, title, n, layer, fixed_layout_links(pages[i].links)));
    // The first page's picture doubles as the cover; EPUB allows only one item with that property.
    manifest += fmt::format(
        "<item id=\"page{0}\" href=\"page{0}.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "<item id=\"pimg{0}\" href=\"pages/p{0}.png\" media-type=\"image/png\"{1}/>\n",
        n, n == 1 ? " properties=\"cover-image\"" : "");
    spine += fmt::format("<itemref idref=\"page{}\"/>\n", n);
    page_list += fmt::format("<li><a href=\"page{0}.xhtml\">{0}</a></li>", n);
  }
  // Reading systems require a table of contents: the page list serves as
  // both the toc and the page-list navigation.
  const std::string nav = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"{}\" xmlns:epub=\"{}\" xml:lang=\"{}\">\n"
      "<head><meta charset=\"utf-8\"/><title>{}</title></head>\n"
      "<body><nav epub:type=\"toc\" id=\"toc\"><h1>Pages</h1><ol>{}</ol></nav>"
      "<nav epub:type=\"page-list\" id=\"page-list\" hidden=\"hidden\"><h1>Pages</h1><ol>{}</ol></nav>"
      "</body>\n</html>\n",
      kXhtmlNs, kOpsNs, language, title, page_list, page_list);
  // Taken from the first page and, unlike the page documents, not raised to 1, so a zero size is
  // reported as 0. A book without pages uses the fixed pair.
  const std::uint32_t res_w = pages.empty() ? 612 : page_pixels(pages.front().width, false);
  const std::uint32_t res_h = pages.empty() ? 792 : page_pixels(pages.front().height, false);
  const std::string creator = options.author ? fmt::format("<dc:creator>{}</dc:creator>", esc(*options.author)) : "";
  const std::string opf = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"{}\" version=\"3.0\" unique-identifier=\"bookid\" xml:lang=\"{}\" prefix=\"rendition: {}\">\n"
      "<metadata xmlns:dc=\"{}\">\n<dc:identifier id=\"bookid\">{}</dc:identifier>\n<dc:title>{}</dc:title>\n"
      "<dc:language>{}</dc:language>{}\n<meta property=\"dcterms:modified\">{}</meta>\n"
      "<meta property=\"rendition:layout\">pre-paginated</meta>\n<meta property=\"rendition:spread\">auto</meta>\n"
      "<meta name=\"original-resolution\" content=\"{}x{}\"/>\n<meta name=\"generator\" content=\"Omvex Rodove\"/>\n"
      "</metadata>\n<manifest>\n{}</manifest>\n<spine>\n{}</spine>\n</package>\n",
      kOpfNs, language, kRenditionVocab, kDcNs, esc(identifier), title, language, creator, modified, res_w, res_h,
      manifest, spine);

  std::vector<package::ZipEntry> entries = package_start(opf, nav);
  // The spans point into documents, so that vector must be complete by now: growing it later could
  // move the strings and leave earlier spans dangling.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The manifest, spine and page list above spell out this page name pattern by hand, so a
    // change to fixed_layout_page_file has to be made there as well.
    entries.push_back({"OEBPS/" + fixed_layout_page_file(i + 1), text_bytes(documents[i]), false});
    entries.push_back({fmt::format("OEBPS/pages/p{}.png", i + 1), pages[i].png, true});
  }
  return package::write_zip(entries);
}

// ---- the HTML page ----

std::string write_html_page(const doc::Document& doc, const HtmlOptions& options) {
  const std::string title = esc(options.title.value_or(doc.title));
  // An unset language means en, but one that is set and malformed becomes und.
  const std::string language = validate_language_tag(options.language.value_or("en"));
  // Pictures are referenced as data URIs, so the page needs no files beside it and built.resources
  // goes unused here.
  const EpubChapters built = build_epub_chapters(doc, DataUriReference{}, false, options.anchor_pages.get());
  // No fonts are passed, since a lone page has no package to keep font files in.
  const std::string css = build_epub_stylesheet(doc, options.generic_families, {});
  // The base rules come before the document's stylesheet, so document rules of equal specificity
  // override them. Stylesheet and body go in as built; only the title was escaped above.
  return fmt::format(
      "<!DOCTYPE html>\n<html lang=\"{}\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"Omvex Rodove\">\n<title>{}</title>\n<style>\n"
      "body {{ max-width: 40em; margin: 2em auto; padding: 0 1em; }}\n"
      "figure {{ margin: 1em 0; }} figure img {{ max-width: 100%; height: auto; }}\n"
      "{}</style>\n</head>\n<body>\n{}</body>\n</html>\n",
      language, title, css, built.body);
}

}  // namespace qw::epub
