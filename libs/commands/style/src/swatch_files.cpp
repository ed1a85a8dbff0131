// Swatch exchange (.ase) files: loading swatches from one and saving
// swatches to one, through the engine's confined file access.
#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "handlers.hpp"
#include "qw/base/utf8.hpp"
#include "qw/color/swatch_exchange.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/params.hpp"
#include "style_common.hpp"

namespace qw::commands {

using namespace style_detail;

namespace {

// The length field of a name holds 16 bits, one unit of it the final zero.
constexpr std::size_t kMaxExchangeNameUnits = 65534;

std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    if (utf8::is_continuation(byte)) continue;
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

// The loaded swatches into the document: a new name is added, one the
// document has replaces it when `replace` is set and it isn't locked.
CommandResult apply_swatch_load(Engine& engine, std::vector<doc::Swatch> loaded, bool replace) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::vector<doc::Swatch>& swatches = edit->document.swatches;
  std::map<std::string, std::size_t, std::less<>> index;
  for (std::size_t i = 0; i < swatches.size(); ++i) index.try_emplace(swatches[i].name, i);
  std::uint64_t added = 0, replaced = 0;
  for (doc::Swatch& swatch : loaded) {
    if (auto found = index.find(swatch.name); found != index.end()) {
      doc::Swatch& existing = swatches[found->second];
      if (existing.locked || !replace) continue;
      existing.value = std::move(swatch.value);
      existing.hidden = false;
      ++replaced;
    } else {
      index.emplace(swatch.name, swatches.size());
      swatches.push_back(std::move(swatch));
      ++added;
    }
  }
  commit(engine, *edit);
  return json::Value::object({{"added", added}, {"replaced", replaced}});
}

}  // namespace

CommandResult cmd_swatch_load(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "swatch.load";
  engine::Bytes bytes;
  if (auto text = string_param(view, "base64")) {
    bytes = engine::decode_base64(*text);
  } else if (auto path = string_param(view, "path")) {
    auto read = engine::read_file_checked(*path);
    if (!read) return fail(invalid(kId, read.error()));
    bytes = std::move(*read);
  } else {
    return fail(invalid(kId, "give `path` or `base64`"));
  }
  auto loaded = color::read_swatch_exchange(bytes);
  if (!loaded) return fail(invalid(kId, color::format_swatch_exchange_error(loaded.error())));
  // The file's names are held to the rule of every name given: white space
  // at their ends is no part of them ("Brand " is the document's "Brand"),
  // and one that no list could show refuses the file by its place in it.
  for (std::size_t i = 0; i < loaded->size(); ++i) {
    doc::Swatch& swatch = (*loaded)[i];
    swatch.name = std::string(utf8::trim_white_space(swatch.name));
    if (std::optional<std::string> fault = engine::found_name_fault(swatch.name))
      return fail(invalid(kId, fmt::format("the name of swatch {} of the file {}", i + 1, *fault)));
  }
  return apply_swatch_load(engine, std::move(*loaded), true_param(view, "replace"));
}

CommandResult cmd_swatch_save(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "swatch.save";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::vector<doc::Swatch>& all = (*slot)->document->swatches;
  std::vector<doc::Swatch> chosen;
  if (const json::Value* names = engine::typed_member(view, "names", engine::ParamType::Array); names && names->is_array()) {
    const std::vector<std::string> wanted = engine::collect_json_string_array(*names->as_array());
    for (const std::string& name : wanted)
      if (std::ranges::none_of(all, [&](const doc::Swatch& s) { return s.name == name; }))
        return fail(engine::invalid_params_error_owned(
            kId, fmt::format("no swatch `{}`{}", name, engine::unknown_swatch_hint(*(*slot)->document, name))));
    for (const doc::Swatch& swatch : all)
      if (std::ranges::find(wanted, swatch.name) != wanted.end()) chosen.push_back(swatch);
  } else {
    chosen = all;
  }
  // A longer name does not fit the file's length field; writing a cut name
  // would bring back a different swatch.
  for (const doc::Swatch& swatch : chosen)
    if (swatch.value.kind() == color::SwatchKind::kColor && !swatch.locked && !swatch.hidden &&
        utf16_units(swatch.name) > kMaxExchangeNameUnits)
      return fail(invalid(kId, fmt::format("the name of a swatch is longer than {} UTF-16 units",
                                           kMaxExchangeNameUnits)));
  const std::vector<std::uint8_t> bytes = color::write_swatch_exchange(chosen);
  if (auto path = string_param(view, "path")) {
    if (auto written = engine::write_file_checked(*path, bytes); !written) return fail(invalid(kId, written.error()));
    return json::Value::object({{"path", *path}, {"bytes", static_cast<std::uint64_t>(bytes.size())}});
  }
  return json::Value::object({{"base64", engine::encode_base64(bytes)}});
}

}  // namespace qw::commands
