// Escaping, media types, packaged resources and the markup of graphics.
#include <algorithm>
#include <array>
#include <span>

#include <fmt/format.h>

#include "parts.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"

namespace qw::epub {

namespace {

// Code points XML 1.0 cannot carry, and the story's private markers.
bool is_dropped(char32_t c) { return !is_xml_char(c) || doc::is_story_marker(c); }

// Plain range tests do not depend on the locale, and every byte of a multi-byte UTF-8 character
// fails them, so "é" counts as two bytes that are not alphanumeric.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

bool is_blank(std::string_view text) { return utf8::trim_white_space(text).empty(); }

// Works on whole code points, since decode moves i past each one. Pass escape_apostrophes as true
// for attribute values. With line_separator_as_break, U+2028 turns into a br element, which is
// valid in element content but not inside an attribute, so the attribute callers here pass false.
std::string escape_xml_text(std::string_view text, bool escape_apostrophes, bool line_separator_as_break) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    switch (c) {
      // A soft hyphen is invisible when written raw, so it goes out as a numeric reference.
      case 0xAD: out += "&#173;"; break;
      case 0x2028:
        if (line_separator_as_break)
          out += "<br/>";
        else
          utf8::append(out, c);
        break;
      default:
        if (!doc::is_story_marker(c)) append_xml_escaped(out, c, {.apostrophe = escape_apostrophes});
    }
  }
  return out;
}

// The result is still raw text: it needs escaping before it goes into markup.
std::string strip_forbidden_chars(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (!is_dropped(c)) utf8::append(out, c);
  }
  return out;
}

// Produces the inside of a quoted CSS string; the caller supplies the quotes. Each special
// character becomes a backslash, its hex code and a space. The space ends the escape: a quote
// followed by "a" gives "\22 a", whereas without the space CSS would read the code as 22a.
// Escaping &, < and > as well keeps the text free of XML markup characters.
std::string escape_css_string(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = utf8::decode(text, i);
    if (c == '"' || c == '&' || c == '<' || c == '>' || c == '\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F))
      out += fmt::format("\\{:x} ", static_cast<std::uint32_t>(c));
    else
      utf8::append(out, c);
  }
  return out;
}

std::string make_data_uri(std::string_view media_type, std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = fmt::format("data:{};base64,", media_type);
  // Base64 writes four characters for each started group of three bytes, so 4 bytes need (4 + 2) /
  // 3 * 4 = 8.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // Zero, one or two bytes are left. The missing ones count as zero bits and "=" pads the group to
  // four characters: the single byte 0x4D gives indexes 19 and 16, hence "TQ==".
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// ---- media types ----

std::string clean_media_type(std::string_view media_type) {
  // Parameters are cut off first: "image/jpeg; q=1" becomes "image/jpeg". Without a semicolon,
  // find returns npos and substr keeps the whole text.
  const std::size_t semi = media_type.find(';');
  const std::string_view t = utf8::trim_white_space(media_type.substr(0, semi));
  auto token_char = [](char c) { return is_ascii_alnum(c) || c == '+' || c == '-' || c == '.' || c == '_'; };
  const std::size_t slash = t.find('/');
  // Exactly one slash with a non-empty token on both sides is required, so "image", "image/" and
  // "a/b/c" all fall back to image/png. What passes contains no quotes, spaces or angle brackets.
  const bool ok = t.size() < 128 && slash != std::string_view::npos && t.find('/', slash + 1) == std::string_view::npos &&
                  slash > 0 && slash + 1 < t.size() &&
                  std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(slash), token_char) &&
                  std::all_of(t.begin() + static_cast<std::ptrdiff_t>(slash) + 1, t.end(), token_char);
  return ok ? std::string(t) : std::string("image/png");
}

// The comparison is exact and case-sensitive. Everything outside the table, image/png included,
// gets "png", in line with the fallback type of clean_media_type.
std::string media_type_extension(std::string_view media_type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kExtensions{{
      {"image/jpeg", "jpg"},
      {"image/gif", "gif"},
      {"image/webp", "webp"},
      {"image/svg+xml", "svg"},
      {"audio/mpeg", "mp3"},
      {"audio/mp4", "m4a"},
      {"audio/aac", "aac"},
      {"audio/ogg", "ogg"},
      {"audio/wav", "wav"},
      {"video/mp4", "mp4"},
      {"video/webm", "webm"},
      {"video/ogg", "ogv"},
      {"video/quicktime", "mov"},
  }};
  for (const auto& [type, ext] : kExtensions)
    if (type == media_type) return std::string(ext);
  return "png";
}

// ---- resources ----

std::string PackagePathReference::operator()(std::string_view path, std::string_view,
                                             const std::vector<std::uint8_t>&) const {
  return std::string(path);
}

std::string DataUriReference::operator()(std::string_view, std::string_view media_type,
                                         const std::vector<std::uint8_t>& data) const {
  // The path plays no part here, though graphic_markup still uses it as the key in the resource
  // map.
  return make_data_uri(media_type, data);
}

// Builds "folder/slug-id.ext" from the last path component without its extension. For example
// "Photos/My Cat (1).JPG" with id 7 and image/jpeg maps to "my-cat--1-", then to the slug
// "my-cat-1", giving "images/my-cat-1-7.jpg". The id keeps apart assets that share a name, and the
// extension follows the media type, not the old name.
std::string resource_file_name(std::string_view folder, const doc::Asset& asset, std::string_view media_type) {
  std::string_view name = asset.name;
  if (const std::size_t cut = name.find_last_of("/\\"); cut != std::string_view::npos) name = name.substr(cut + 1);
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string mapped;
  for (char c : name) mapped += is_ascii_alnum(c) ? lower_ascii(c) : '-';
  std::string slug;
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < mapped.size()) {
    // Copies the runs between hyphens and joins them with single ones; an empty run (end == i)
    // comes from a leading or repeated hyphen and is skipped. The min turns npos into the end of
    // the text for the last run.
    const std::size_t end = std::min(mapped.find('-', i), mapped.size());
    if (end > i) {
      if (!slug.empty()) slug += '-';
      slug.append(mapped, i, end - i);
    }
    i = end + 1;
  }
  // Only ASCII remains, so characters are bytes.
  chars = std::min<std::size_t>(slug.size(), 40);
  slug.resize(chars);
  const std::string ext = media_type_extension(media_type);
  // A name without any ASCII letter or digit leaves no slug, so the id alone names the file.
  if (slug.empty()) return fmt::format("{}/{}.{}", folder, asset.id, ext);
  return fmt::format("{}/{}-{}.{}", folder, slug, asset.id, ext);
}

namespace {

// An asset without bytes is treated like a missing one. The pointer refers into the document,
// which must outlive its use.
const doc::Asset* find_asset(const doc::Document& doc, doc::AssetId id) {
  const auto it = doc.assets.find(id);
  if (it == doc.assets.end() || !it->second->data->size()) return nullptr;
  return &*it->second;
}

// An image as an e-book reader can show it: PNG, JPEG, GIF and SVG pass as
// they are, under the type their bytes show; anything else (TIFF, PSD, BMP,
// WebP, a PDF page, EPS) is drawn and packaged as PNG. Nothing when the
// bytes cannot be drawn.
std::optional<Resource> displayable_image(const doc::Asset& asset) {
  const std::vector<std::uint8_t>& bytes = *asset.data;
  // The bytes decide, not the asset's declared type, so a PNG labelled as JPEG is packaged as PNG.
  // The formats that pass share the asset's buffer; a drawn preview gets a buffer of its own.
  const std::string_view sniffed = images::sniff_mime_type(bytes);
  if (sniffed == "image/png" || sniffed == "image/jpeg" || sniffed == "image/gif" || sniffed == "image/svg+xml")
    return Resource{std::string(sniffed), asset.data.ptr()};
  auto pixmap = images::render_placed_preview(bytes, doc::asset_page_index(asset));
  if (!pixmap) return std::nullopt;
  auto png = images::encode_pixmap_png(*pixmap);
  if (!png) return std::nullopt;
  return Resource{"image/png", std::make_shared<const std::vector<std::uint8_t>>(std::move(*png))};
}

}  // namespace

// Besides returning the markup, this stores each file it refers to in ctx.resources. An asset
// placed twice yields the same path and so one entry. The result is empty for an item that is not
// a graphic, for a missing or empty asset, and for an image that cannot be drawn.
std::optional<GraphicMarkup> graphic_markup(const ResourceContext& ctx, const doc::Item& item) {
  const doc::Graphic* graphic = item.content.graphic();
  if (!graphic) return std::nullopt;
  const doc::Asset* asset = find_asset(ctx.doc, graphic->asset);
  if (!asset) return std::nullopt;
  const std::string media_type = clean_media_type(asset->mime);
  const bool video = media_type.size() >= 6 && media_type.starts_with("video/");
  const bool audio = media_type.starts_with("audio/");
  if (video || audio) {
    const std::string_view element = video ? "video" : "audio";
    const std::string path = resource_file_name("media", *asset, media_type);
    ctx.resources[path] = Resource{media_type, asset->data.ptr()};
    std::string attributes;
    // The attributes are written in the name="value" form because XHTML does not allow bare
    // attribute names.
    if (item.extras->media) {
      if (item.extras->media->controls) attributes += R"( controls="controls")";
      if (item.extras->media->play_on_page_load) attributes += R"( autoplay="autoplay")";
      if (item.extras->media->loop) attributes += R"( loop="loop")";
      if (item.extras->media->poster) {
        if (const doc::Asset* poster = find_asset(ctx.doc, *item.extras->media->poster)) {
          if (auto image = displayable_image(*poster)) {
            // The path takes its extension from the type displayable_image settled on, so name and
            // packaged bytes agree even if the poster was converted.
            const std::string poster_path = resource_file_name("images", *poster, image->media_type);
            ctx.resources[poster_path] = *image;
            if (video)
              attributes += fmt::format(R"( poster="{}")",
                                        escape_xml_text(ctx.reference(poster_path, image->media_type, *image->data),
                                                        true, false));
          }
        }
      }
    }
    const std::string src = escape_xml_text(ctx.reference(path, media_type, *asset->data), true, false);
    // The asset's name is the element's content, shown by readers that cannot play the media. As
    // element text it needs no escaped apostrophes, unlike src. The true flag marks audio or video
    // for the caller.
    return GraphicMarkup{fmt::format(R"(<{} src="{}"{}>{}</{}>)", element, src, attributes,
                                     escape_xml_text(asset->name, false, false), element),
                         true};
  }
  // From here on the declared type no longer counts. A TIFF named "scan.tif" with id 5 is drawn
  // and stored as "images/scan-5.png".
  auto image = displayable_image(*asset);
  if (!image) return std::nullopt;
  const std::string path = resource_file_name("images", *asset, image->media_type);
  ctx.resources[path] = *image;
  const std::string src = escape_xml_text(ctx.reference(path, image->media_type, *image->data), true, false);
  // Alternative text of white space only counts as none (the export warns of
  // it as decorative), so it is written as the empty alt of a decorative
  // image, not as spaces a reader would announce.
  const std::string alt = utf8::trim_white_space(item.extras->alt_text).empty()
                              ? std::string()
                              : escape_xml_text(item.extras->alt_text, true, false);
  return GraphicMarkup{fmt::format("\n<img src=\"{}\" alt=\"{}\"/>", src, alt), false};
}

// Appends in depth-first order, with children in the order of their group. The depth check comes
// after the item's own markup, so an item at kMaxItemDepth is still written but its children are
// not; this bounds the recursion.
void item_tree_markup(const ResourceContext& ctx, const doc::Item& item, std::string& out, int depth) {
  if (auto markup = graphic_markup(ctx, item)) out += markup->text;
  if (depth >= doc::kMaxItemDepth) return;
  if (const auto* group = item.content.group())
    for (const auto& child : group->items) item_tree_markup(ctx, *child, out, depth + 1);
}

std::string anchored_object_markup(const ResourceContext& ctx, const doc::AnchoredObject& object) {
  std::string markup;
  item_tree_markup(ctx, object.item, markup);
  const auto* above = std::get_if<doc::AboveLinePosition>(&object.position);
  // Other positions return the bare markup, and an object that yields no markup gets no empty
  // wrapper.
  if (!above || markup.empty()) return markup;
  const std::string_view align = above->align == doc::AnchorAlign::kCenter  ? "center"
                                 : above->align == doc::AnchorAlign::kRight ? "right"
                                                                            : "left";
  // A span may stand inside a paragraph where a div may not; display:block gives it the line of
  // its own that text-align needs.
  return fmt::format(R"(<span class="anchored" style="display:block;text-align:{}">{}</span>)", align, markup);
}

}  // namespace qw::epub
