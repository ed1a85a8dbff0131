// Field instructions and link addresses, as the Word and RTF readers meet
// them.
#include "fields.hpp"

#include <algorithm>

#include "text_util.hpp"

namespace qw::textimport {

namespace {

// The next argument of an instruction: a quoted text (its quotes taken
// off, an unclosed one running to the end) or a word; `quoted` says which.
std::string next_argument(std::string_view& instruction, bool& quoted) {
  instruction = trim_white(instruction);
  quoted = !instruction.empty() && instruction.front() == '"';
  if (quoted) {
    const std::size_t close = instruction.find('"', 1);
    std::string token(instruction.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    instruction.remove_prefix(close == std::string_view::npos ? instruction.size() : close + 1);
    return token;
  }
  const std::size_t end = std::min(instruction.find_first_of(" \t"), instruction.size());
  std::string token(instruction.substr(0, end));
  instruction.remove_prefix(end);
  return token;
}

}  // namespace

std::string field_kind(std::string_view instruction) {
  instruction = trim_white(instruction);
  return lower_ascii(instruction.substr(0, std::min(instruction.find_first_of(" \t\"\\"), instruction.size())));
}

bool is_reference_field(std::string_view kind) {
  return kind == "ref" || kind == "pageref" || kind == "noteref";
}

std::optional<std::string> hyperlink_field_address(std::string_view instruction) {
  if (field_kind(instruction) != "hyperlink") return std::nullopt;
  instruction = trim_white(instruction);
  instruction.remove_prefix(9);
  std::optional<std::string> target, location;
  while (!trim_white(instruction).empty()) {
    bool quoted = false;
    std::string token = next_argument(instruction, quoted);
    if (!quoted && token.size() == 2 && token[0] == '\\') {
      // \l names the location inside the target (or the file); \o and \t
      // take an argument that is not the target; the others none.
      const char s = lower_ascii(token[1]);
      if (s == 'l' || s == 'o' || s == 't') {
        std::string argument = next_argument(instruction, quoted);
        if (s == 'l' && !location) location = std::move(argument);
      }
      continue;
    }
    if (!target) target = std::move(token);
  }
  if (!target || trim_white(*target).empty()) return std::nullopt;
  std::string address(trim_white(*target));
  if (location && !trim_white(*location).empty()) {
    address += '#';
    address += trim_white(*location);
  }
  return address;
}

std::optional<doc::HyperlinkDest> link_destination(std::string_view address) {
  address = trim_white(address);
  if (address.empty()) return std::nullopt;
  if (address.size() > 7 && equal_ignoring_ascii_case(address.substr(0, 7), "mailto:")) {
    std::string_view mailbox = address.substr(7);
    mailbox = mailbox.substr(0, mailbox.find('?'));
    if (mailbox.empty()) return std::nullopt;
    return doc::HyperlinkDest{doc::HyperlinkDest::Email{std::string(mailbox)}};
  }
  return doc::HyperlinkDest{doc::HyperlinkDest::Url{std::string(address)}};
}

void shift_links_past_inserted(std::vector<ImportedLink>& links, const std::vector<std::size_t>& inserted) {
  for (ImportedLink& link : links) {
    link.start += static_cast<std::uint64_t>(std::upper_bound(inserted.begin(), inserted.end(), link.start) - inserted.begin());
    link.end += static_cast<std::uint64_t>(std::lower_bound(inserted.begin(), inserted.end(), link.end) - inserted.begin());
  }
}

}  // namespace qw::textimport
