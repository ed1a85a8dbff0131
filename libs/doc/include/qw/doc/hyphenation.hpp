#pragma once
// The document's hyphenation exceptions as a lookup table.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace qw::doc {

// Lower-cased word without tildes -> allowed break positions (a break after
// the first n characters), strictly increasing; an empty list means the
// word is never hyphenated. "ex~am~ple" gives "example" -> {2, 4}.
using HyphenationExceptions = std::unordered_map<std::string, std::vector<std::size_t>>;

HyphenationExceptions build_hyphenation_exceptions(const std::vector<std::string>& texts);

}  // namespace qw::doc
