#include "qw/engine/result_rows.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "qw/doc/pages.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {

std::vector<doc::SubPath> contours_to_subpaths(const std::vector<std::vector<Point>>& contours, double sx, double sy,
                                               const Transform& graphic) {
  std::vector<doc::SubPath> out;
  for (const auto& contour : contours) {
    doc::SubPath sp;
    sp.closed = true;
    for (Point p : contour) sp.anchors.push_back(doc::AnchorRepr::corner(graphic.apply(Point{p.x * sx, p.y * sy})));
    out.push_back(std::move(sp));
  }
  return out;
}

std::vector<doc::ItemRef> place_into_frame(const std::vector<doc::ItemRef>& items, const Transform& frame,
                                           Point offset) {
  std::vector<doc::ItemRef> out;
  Transform shift = Transform::translate(offset.x, offset.y);
  for (const auto& item : items) {
    doc::Item copy = *item;
    copy.xf = frame * shift * item->xf;
    out.push_back(doc::ItemRef(std::move(copy)));
  }
  return out;
}

std::vector<std::optional<doc::PageTransition>> page_transition_records(const doc::Document& doc,
                                                                        const std::vector<std::size_t>& pages) {
  std::vector<std::optional<doc::PageTransition>> out;
  for (std::size_t i : pages) {
    const doc::Page* page = doc::page_at(doc, i);
    out.push_back(page ? page->transition : std::nullopt);
  }
  return out;
}

std::string missing_alt_text_warning(std::string_view name) {
  return fmt::format("{}: no alt text (Object Export Options); exported as decorative (alt=\"\")", name);
}

std::string document_fonts_warning(std::string_view warning) { return fmt::format("Document Fonts: {}", warning); }

std::vector<json::Value> toc_entry_rows(const std::vector<TocEntryRow>& entries) {
  std::vector<json::Value> out;
  for (const auto& e : entries)
    out.push_back(json::Value::object({{"level", e.level}, {"text", e.text}, {"page", e.page}}));
  return out;
}

std::vector<doc::ParagraphStyle> missing_toc_level_styles(const std::vector<doc::ParagraphStyle>& generated,
                                                          const std::vector<doc::ParagraphStyle>& existing) {
  std::vector<doc::ParagraphStyle> out;
  for (const auto& s : generated)
    if (std::none_of(existing.begin(), existing.end(), [&](const doc::ParagraphStyle& e) { return e.name == s.name; }))
      out.push_back(s);
  return out;
}

std::vector<json::Value> pdf_layer_rows(const std::vector<PdfLayer>& layers, const std::vector<std::string>& hidden) {
  std::vector<json::Value> out;
  for (const auto& l : layers) {
    bool visible = hidden.empty() ? l.visible_by_default
                                  : std::find(hidden.begin(), hidden.end(), l.name) == hidden.end();
    out.push_back(json::Value::object({{"visible", visible}, {"name", l.name}, {"default", l.visible_by_default}}));
  }
  return out;
}

std::vector<json::Value> recovery_entry_rows(std::vector<std::pair<std::uint64_t, json::Value>> entries) {
  std::vector<json::Value> out;
  for (auto& [uid, entry] : entries) {
    if (entry.is_null()) entry = json::Value::empty_object();
    if (entry.is_object()) entry.set("uid", uid);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<std::pair<std::optional<std::string>, std::string>> styled_xml_paragraphs(
    const std::vector<std::pair<std::string, std::string>>& elements,
    const std::vector<std::pair<std::string, std::string>>& tag_to_style) {
  std::vector<std::pair<std::optional<std::string>, std::string>> out;
  for (const auto& [name, text] : elements) {
    auto it = std::find_if(tag_to_style.begin(), tag_to_style.end(), [&](const auto& e) { return e.first == name; });
    std::optional<std::string> style;
    if (it != tag_to_style.end()) style = it->second;
    out.emplace_back(std::move(style), std::string(trim_white_space(text)));
  }
  return out;
}

std::vector<std::string> content_model_names(const std::vector<std::string>& tokens) {
  constexpr std::string_view kPunctuation = "()|*";
  std::vector<std::string> out;
  for (const auto& t : tokens)
    if (!t.empty() && t != "#PCDATA" && kPunctuation.find(t) == std::string_view::npos) out.push_back(t);
  return out;
}

bool reserved_device_name(std::string_view name, int digit) {
  if (name.size() != 4 || name[3] != static_cast<char>('0' + digit)) return false;
  std::string head;
  for (char c : name.substr(0, 3)) head.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  return head == "com" || head == "lpt";
}

}  // namespace qw::engine
