#pragma once
// The image or file source that placing commands name in their
// parameters: inline Base64 content or a path read through the automation
// read confinement, both held to the same size cap.
#include <optional>
#include <string>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// A file named by command parameters: its bytes, the name to show and the
// path it was read from (none for Base64 content).
struct SourceFile {
  Bytes bytes;
  std::string name;
  std::optional<std::string> path;
};

// `base64` (named `name`, else "image") when it is a string, else the file
// at `path` read through the read confinement; else the invalid-parameters
// error of "place": "missing `path` or `base64`". Content that decodes to
// more than kMaxCheckedReadBytes is refused like a file that large.
Result<SourceFile, CommandError> read_source_param(const DeclaredView& view);

}  // namespace qw::engine
