#pragma once
// The pieces the EPUB and HTML writers share: escaping, resources and their
// markup, style class names, reading order, the stylesheet and the chapter
// builder.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/epub/epub.hpp"

namespace qw::epub {

// ---- escaping ----

std::string escape_xml_text(std::string_view text, bool escape_apostrophes, bool line_separator_as_break);
std::string escape_css_string(std::string_view text);
std::string make_data_uri(std::string_view media_type, std::span<const std::uint8_t> bytes);
// Drops what XML forbids and the private markers, escapes nothing.
std::string strip_forbidden_chars(std::string_view text);
bool is_blank(std::string_view text);

// ---- media types ----

std::string clean_media_type(std::string_view media_type);
std::string media_type_extension(std::string_view media_type);

// ---- resources ----

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Resource {
  std::string media_type;
  SharedBytes data;
};
// Package path -> resource, ordered byte by byte.
using ResourceMap = std::map<std::string, Resource>;

// What a src attribute holds for a packaged file.
using ResourceReferencer =
    std::function<std::string(std::string_view path, std::string_view media_type, const std::vector<std::uint8_t>& data)>;
// EPUB: the package path itself.
struct PackagePathReference {
  std::string operator()(std::string_view path, std::string_view media_type,
                         const std::vector<std::uint8_t>& data) const;
};
// Single-page HTML: the file embedded as a data URI.
struct DataUriReference {
  std::string operator()(std::string_view path, std::string_view media_type,
                         const std::vector<std::uint8_t>& data) const;
};

std::string resource_file_name(std::string_view folder, const doc::Asset& asset, std::string_view media_type);

struct GraphicMarkup {
  std::string text;
  bool media = false;  // audio or video
};

struct ResourceContext {
  const doc::Document& doc;
  ResourceMap& resources;
  const ResourceReferencer& reference;
};

std::optional<GraphicMarkup> graphic_markup(const ResourceContext& ctx, const doc::Item& item);
void item_tree_markup(const ResourceContext& ctx, const doc::Item& item, std::string& out, int depth = 0);
std::string anchored_object_markup(const ResourceContext& ctx, const doc::AnchoredObject& object);

// ---- style class names ----

using ClassMap = std::map<std::string, std::string>;

std::string class_slug(std::string_view name);
ClassMap paragraph_style_classes(const std::vector<doc::ParagraphStyle>& styles);
ClassMap character_style_classes(const std::vector<doc::CharacterStyle>& styles);

struct ElementAndClass {
  std::string element;
  std::string class_name;
};
ElementAndClass style_element_and_class(const doc::Styles& styles, std::string_view name, bool character,
                                        const ClassMap& classes);
std::optional<std::string> class_selector(std::string_view element, std::string_view class_list);

// ---- reading order ----

struct ReadingOrderEntry {
  enum class Kind : std::uint8_t { kStory, kItem };
  Kind kind = Kind::kStory;
  std::uint64_t id = 0;
  bool operator==(const ReadingOrderEntry&) const = default;
};
std::vector<ReadingOrderEntry> reading_order(const doc::Document& doc);
// The item of an id in the spreads or parent spreads, through groups.
const doc::Item* find_item(const doc::Document& doc, std::uint64_t id);

// ---- stylesheet ----

std::string css_number(double value);
std::string css_color(const doc::Document& doc, std::string_view swatch, float tint);
std::string build_epub_stylesheet(const doc::Document& doc, const std::map<std::string, std::string>& generic_families,
                                  const std::vector<EmbeddedFont>& fonts);

// ---- chapters ----

struct NavEntry {
  std::string id;
  std::string title;
  std::uint8_t level = 1;
  bool operator==(const NavEntry&) const = default;
};

struct EpubChapters {
  std::string body;
  ResourceMap resources;
  std::vector<NavEntry> nav;
};

inline constexpr std::string_view kChapterMarker = "<!--qw:chapter-->";

// `pages` (may be null) gives the page numbers that cross-references show.
EpubChapters build_epub_chapters(const doc::Document& doc, const ResourceReferencer& reference, bool epub,
                                 const compose::AnchorPageMap* pages = nullptr);
std::string rewrite_chapter_links(std::string_view chapter, std::string_view own_file,
                                  const std::map<std::string, std::string>& anchors);

// ---- package pieces ----

// The body cut into chapter texts at the chapter markers, sections closed
// and reopened across the cuts.
std::vector<std::string> split_chapters(std::string_view body);
std::string nav_list(const std::vector<NavEntry>& nav, const std::map<std::string, std::string>& anchors,
                     std::string_view escaped_title);

}  // namespace qw::epub
