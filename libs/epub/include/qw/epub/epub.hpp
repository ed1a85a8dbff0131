#pragma once
// Reflowable and fixed-layout EPUB 3 packages and the single self-contained
// HTML page. Every writer is a pure function of a document snapshot and its
// options: it builds the whole result in memory and returns it; the caller
// writes the file. Only the zip writer can fail.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/compose/notes.hpp"
#include "qw/doc/document.hpp"

namespace qw::epub {

using Bytes = std::vector<std::uint8_t>;

// A font file packaged whole with a reflowable EPUB.
struct EmbeddedFont {
  std::string family;
  std::string style;
  Bytes data;
  bool operator==(const EmbeddedFont&) const = default;
};

struct EpubOptions {
  std::optional<std::int64_t> modified;  // export time, seconds since 1970 UTC
  std::string language = "en";
  std::vector<EmbeddedFont> fonts;
  std::optional<std::string> title;  // absent: the document's title
  std::optional<std::string> author;
  std::optional<std::string> identifier;
  std::optional<Bytes> cover_image;  // PNG or JPEG
  std::optional<std::string> toc_title;
  std::map<std::string, std::string> generic_families;  // family -> CSS generic family
  // Where the text anchors land in the composed pages, for the page numbers
  // that cross-references show; absent: "?".
  Rc<compose::AnchorPageMap> anchor_pages;
};

struct HtmlOptions {
  std::optional<std::string> title;
  std::optional<std::string> language;  // absent: "en"
  std::map<std::string, std::string> generic_families;
  Rc<compose::AnchorPageMap> anchor_pages;  // as in EpubOptions
};

// One rendered page of a fixed-layout book.
// A link laid over a fixed-layout page: its area in CSS pixels from the
// page's top left corner, where it goes (an address, or another page's
// document) and its name as a reader says it.
struct FixedLayoutLink {
  double x = 0, y = 0, width = 0, height = 0;
  std::string href;
  std::string name;
};

struct FixedLayoutPage {
  Bytes png;
  std::string text;  // lines separated by line feeds
  double width = 0;  // CSS pixels
  double height = 0;
  std::vector<FixedLayoutLink> links;
};

// The page document of the fixed-layout package that shows page `n`.
std::string fixed_layout_page_file(std::size_t n);

Res<Bytes> write_epub(const doc::Document& doc, const EpubOptions& options);
Res<Bytes> write_fixed_layout_epub(const doc::Document& doc, const std::vector<FixedLayoutPage>& pages,
                                   const EpubOptions& options);
std::string write_html_page(const doc::Document& doc, const HtmlOptions& options);

// The names of the assets of images in reading order that have no
// alternative text (audio and video need none).
std::vector<std::string> images_without_alt_text(const doc::Document& doc);

// The tables of the stories in reading order whose cells are coloured (by
// their own fill, their cell style's or alternating fills): the stylesheet
// has no cell colours, so the exports' warnings name what is lost.
std::size_t tables_with_cell_fills(const doc::Document& doc);

// The paragraphs of the stories in reading order that have bullets while
// their style's export tag is no list item ("li"): they are written as
// paragraphs and lose their bullets, which the exports' warnings name.
std::size_t paragraphs_with_unexported_bullets(const doc::Document& doc);

// The (family, style) pairs the paragraph styles resolve to, each once, in
// style order.
std::vector<std::pair<std::string, std::string>> collect_paragraph_style_fonts(const doc::Document& doc);

// The language the document's text is set in, as a language tag ("fr"
// for text in French): the one its stories' paragraphs take for the most
// characters, by their styles and formats; "en" where none is known.
std::string text_language_tag(const doc::Document& doc);

// Building blocks shared by the writers and their callers.
std::string validate_language_tag(std::string_view tag);
std::string contents_title_for_language(std::string_view language);
std::string make_book_identifier(const doc::Document& doc, const EpubOptions& options,
                                 std::string_view title);
std::string modified_timestamp_text(std::int64_t created, std::int64_t modified,
                                    std::optional<std::int64_t> export_time);
// CSS weight (100 to 900) and "italic" or "normal" for a font style name.
std::pair<std::uint16_t, std::string> font_weight_and_style(std::string_view style_name);
// Package path ("fonts/0-source-serif-4-regular.otf") and media type.
std::pair<std::string, std::string> embedded_font_path(std::size_t index, const EmbeddedFont& font);

}  // namespace qw::epub
