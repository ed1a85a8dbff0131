/*
 * Turns a command's `base64` or `path` member into the bytes and name of a file to place, with
 * `base64` winning when both are given. Inline data has no path and is named "image" unless a
 * `name` comes with it.
 */
#include "qw/engine/source_param.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"

namespace qw::engine {

Result<SourceFile, CommandError> read_source_param(const DeclaredView& view) {
  if (auto base64 = text_member(view, "base64")) {
    // Four characters carry three bytes; anything longer than the cap
    // allows is refused before a byte is decoded.
    if (base64->size() / 4 * 3 > kMaxCheckedReadBytes)
      return fail(CommandError::message(fmt::format("base64: the data is larger than {} bytes", kMaxCheckedReadBytes)));
    SourceFile source;
    source.bytes = decode_base64(*base64);
    source.name = std::string(text_member(view, "name").value_or("image"));
    return source;
  }
  if (auto path = text_member(view, "path")) {
    auto bytes = read_file_checked(*path);
    if (!bytes) return fail(CommandError::message(std::move(bytes.error())));
    SourceFile source;
    source.bytes = std::move(*bytes);
    const std::filesystem::path last = std::filesystem::path(*path).filename();
    // A path ending in a slash, "." or ".." has no usable last part, so the whole path serves as
    // the name.
    const bool normal = !last.empty() && last != "." && last != "..";
    std::string name = normal ? last.string() : std::string(*path);
    // Only a name that is not valid UTF-8 goes through code points and back; `path` keeps the text
    // as given.
    source.name = utf8::is_valid(name) ? std::move(name) : utf8::from_u32(utf8::to_u32(name));
    source.path = std::string(*path);
    return source;
  }
  return fail(invalid_params_error("place", "missing `path` or `base64`"));
}

}  // namespace qw::engine
