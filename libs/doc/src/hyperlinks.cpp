/*
 * Adds hyperlinks to a document, one for each source with a shared destination, and decides which
 * destinations can be written out as addresses: exported_link_address builds the address and
 * allowed_link_url checks its scheme.
 */
#include "qw/doc/hyperlinks.hpp"

#include <fmt/format.h>

namespace qw::doc {

std::vector<std::uint64_t> add_hyperlinks(Document& document, const std::vector<HyperlinkSource>& sources,
                                          const HyperlinkDest& dest, const std::optional<std::string>& name) {
  std::string default_name;
  // Pages count from 0 in the destination and from 1 in the name, so page 0 gives "Page 1".
  if (const auto* page = std::get_if<HyperlinkDest::Page>(&dest.value))
    default_name = fmt::format("Page {}", page->value + 1);
  else if (const auto* url = std::get_if<HyperlinkDest::Url>(&dest.value))
    default_name = url->value;
  else
    default_name = std::get<HyperlinkDest::Email>(dest.value).value;
  std::vector<std::uint64_t> ids;
  for (const HyperlinkSource& source : sources) {
    Hyperlink h;
    // next_id holds the last id given out, so it is raised before use.
    h.id = ++document.next_id;
    h.name = name ? *name : default_name;
    h.source = source;
    h.dest = dest;
    ids.push_back(h.id);
    document.hyperlinks.push_back(std::move(h));
  }
  return ids;
}

bool allowed_link_url(std::string_view url) {
  std::string scheme;
  for (char c : url) {
    if (c == ':') break;
    scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  // No colon was met, so there is no scheme; an empty url ends here too.
  if (scheme.size() == url.size()) return false;
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

std::optional<std::string> exported_link_address(const HyperlinkDest& dest) {
  std::string address;
  if (const auto* url = std::get_if<HyperlinkDest::Url>(&dest.value))
    address = url->value;
  else if (const auto* mail = std::get_if<HyperlinkDest::Email>(&dest.value))
    address = "mailto:" + mail->value;
  else
    return std::nullopt;
  if (!allowed_link_url(address)) return std::nullopt;
  return address;
}

}  // namespace qw::doc
