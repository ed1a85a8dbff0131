#pragma once
// What the Word and RTF readers share of links and fields: a field
// instruction's kind and its HYPERLINK address, the destination an address
// names, and the links kept in step with the line feeds put in after
// breaks.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/interactive.hpp"
#include "qw/textimport/import.hpp"

namespace qw::textimport {

// The field's kind: the first word of its instruction, lower-cased
// ("hyperlink", "pageref"); empty when there is none.
std::string field_kind(std::string_view instruction);

// A REF, PAGEREF or NOTEREF field: a reference to a place of the file whose
// text the reader keeps as the file last showed it.
bool is_reference_field(std::string_view kind);

// The address of a HYPERLINK field: its target with the \l location as the
// fragment ("https://example.org/a#part"); none for another field and for
// a link to a place inside the file (a \l location and no target).
std::optional<std::string> hyperlink_field_address(std::string_view instruction);

// Where a link's address leads: one after "mailto:" (without its query) is
// an e-mail address, anything else a URL; none when empty.
std::optional<doc::HyperlinkDest> link_destination(std::string_view address);

// The links move along with the line feeds put in after breaks (at the
// sorted offsets `inserted`): one at a link's start moves it, one at its
// end does not take it in.
void shift_links_past_inserted(std::vector<ImportedLink>& links, const std::vector<std::size_t>& inserted);

}  // namespace qw::textimport
