#pragma once
// Whole buffers deflated into zlib streams, as FlateDecode reads them, with
// libdeflate: faster than zlib at its default level and no larger. zlib
// stays where data arrives in pieces.
#include <string>
#include <string_view>

namespace qw::pdf {

// The zlib stream of `data`; empty when it could not be made.
std::string deflate_whole(std::string_view data);

}  // namespace qw::pdf
