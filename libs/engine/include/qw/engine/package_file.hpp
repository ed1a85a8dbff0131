#pragma once
// The file of a native document read whole for its opening: up to the
// package's own limit of a package file, past the file-read limit of
// other files, so that every package a save writes (placed pictures
// larger than that limit together, say) opens again.
#include <string>
#include <string_view>

#include "qw/base/result.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::engine {

// The bytes of the file at `path` under the read root, or the refusal of
// the read (a file past the limit refused by its size, before it is read).
Result<Bytes, std::string> read_package_file(std::string_view path);

}  // namespace qw::engine
