// The character and paragraph formatting commands: each turns its
// parameters into an attribute object for the shared attribute bodies.
#include <fmt/format.h>

#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {
namespace {

// The "attrs" member when the parameters hold one, else the parameters.
const json::Value& attrs_param(const engine::DeclaredView& params) {
  // `type.char` and `type.para` thus take both call shapes: `{"attrs": {"size": 12}}` and the bare
  // `{"size": 12}` hand the same object to the attribute body.
  if (const json::Value* attrs = params.value("attrs")) return *attrs;
  return params.call();
}

// An attribute given beside `attrs`, which would be passed over: refused
// by name.
std::optional<engine::CommandError> attribute_beside_attrs(std::string_view command, const engine::DeclaredView& params) {
  const json::Object* given = params.call().as_object();
  if (!given || !params.value("attrs")) return std::nullopt;
  // The first stray member in call order is the one named. With `{"attrs": {...}, "size": 12}` the
  // call is refused over `size`; with `"size": null` it goes through, since a null sets nothing
  // that could be lost.
  for (const json::Member& m : *given)
    if (m.key != "attrs" && !m.value.is_null())
      return engine::invalid_params_error_owned(
          command, fmt::format("`{}` is given beside `attrs`: give the attributes in `attrs` or without it", m.key));
  return std::nullopt;
}

// Wraps one attribute as a one-member object, so that fixed commands go through the same selection
// body as `type.char`: `underline` and true become `{"underline": true}`.
CommandResult set_char(Engine& engine, std::string_view key, json::Value value) {
  return engine::apply_char_attrs_to_selection(engine, json::Value::object({{std::string(key), std::move(value)}}));
}

CommandResult set_align(Engine& engine, std::string_view align) {
  return engine::apply_para_attrs_to_selection(engine, json::Value::object({{"align", std::string(align)}}));
}

// The resolved character attributes at the start of the first selected
// range; nothing when no text is selected or it is gone.
std::optional<doc::CharProps> chars_at_selection_start(const Engine& engine) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  const std::vector<engine::TextRange> ranges = engine::collect_selected_text_ranges(engine);
  // An empty result is no error to the caller: `toggle_setting` reads it as "not set" and turns
  // the attribute on.
  if (!slot || ranges.empty()) return std::nullopt;
  const engine::TextRange& range = ranges.front();
  const doc::Story* text = doc::text_target(*slot->document, range.story, engine::text_sub_target(range.cell));
  if (!text || text->paras.empty()) return std::nullopt;
  // The index is capped at the last paragraph's. The cap needs the check above that `paras` is not
  // empty, as `size() - 1` would otherwise wrap round to a huge index.
  const std::size_t para =
      std::min(doc::paragraph_index_at(*text, doc::normalize_offset(text->text, range.start)), text->paras.size() - 1);
  auto format = engine::char_format_at_selection(engine, range);
  if (!format) return std::nullopt;
  const doc::Styles& styles = *slot->document->styles;
  // Resolved in two layers: the paragraph's attributes give the base, and the format at the
  // selection goes over it. A setting that comes from the paragraph's side therefore counts as on
  // for a toggle.
  return doc::resolve_char_attrs(styles, doc::resolve_paragraph_attrs(styles, text->paras[para]).chars, *format);
}

// "on" when it is a boolean, else the opposite of the current setting.
bool toggle_setting(const Engine& engine, const engine::DeclaredView& params, bool doc::CharProps::*member) {
  if (const std::optional<bool> on = params.flag("on")) return *on;
  const std::optional<doc::CharProps> now = chars_at_selection_start(engine);
  // The start of the first range decides for the whole selection. If its first run has the setting
  // and later runs do not, the answer is false and the setting is cleared throughout, not flipped
  // run by run.
  return !(now && (*now).*member);
}

}  // namespace

CommandResult cmd_type_char(Engine& engine, const engine::DeclaredView& params) {
  // This check has to come before `attrs_param`, which picks `attrs` and drops its siblings
  // without a word.
  if (std::optional<engine::CommandError> beside = attribute_beside_attrs("type.char", params)) return fail(std::move(*beside));
  return engine::apply_char_attrs_to_selection(engine, attrs_param(params));
}

CommandResult cmd_type_para(Engine& engine, const engine::DeclaredView& params) {
  if (std::optional<engine::CommandError> beside = attribute_beside_attrs("type.para", params)) return fail(std::move(*beside));
  return engine::apply_para_attrs_to_selection(engine, attrs_param(params));
}

CommandResult cmd_type_align(Engine& engine, const engine::DeclaredView& params) {
  // Left out, "left", as Align Left.
  const json::Value* align = params.value("align");
  // A given `align` is handed on as it came, whatever its JSON type; this command does not check
  // it against the known alignments.
  return engine::apply_para_attrs_to_selection(engine,
                                               json::Value::object({{"align", align ? *align : json::Value("left")}}));
}

CommandResult cmd_type_align_left(Engine& engine, const engine::DeclaredView&) { return set_align(engine, "left"); }
CommandResult cmd_type_align_center(Engine& engine, const engine::DeclaredView&) { return set_align(engine, "center"); }
CommandResult cmd_type_align_right(Engine& engine, const engine::DeclaredView&) { return set_align(engine, "right"); }
CommandResult cmd_type_justify(Engine& engine, const engine::DeclaredView&) { return set_align(engine, "leftJustified"); }

// Sets, does not toggle: a second call sends true again, and the parameters are not read. The same
// holds for all caps below, unlike tate-chu-yoko and kenten, which look at the current setting.
CommandResult cmd_type_underline(Engine& engine, const engine::DeclaredView&) { return set_char(engine, "underline", true); }

CommandResult cmd_type_all_caps(Engine& engine, const engine::DeclaredView&) {
  return set_char(engine, "capitalization", "allCaps");
}

CommandResult cmd_type_tate_chu_yoko(Engine& engine, const engine::DeclaredView& params) {
  return set_char(engine, "tateChuYoko", toggle_setting(engine, params, &doc::CharProps::tate_chu_yoko));
}

CommandResult cmd_type_ruby(Engine& engine, const engine::DeclaredView& params) {
  // A call without `text` is not refused here: the attribute is sent as an empty string.
  return set_char(engine, "ruby", std::string(params.text("text").value_or("")));
}

CommandResult cmd_type_kenten(Engine& engine, const engine::DeclaredView& params) {
  return set_char(engine, "kenten", toggle_setting(engine, params, &doc::CharProps::kenten));
}

CommandResult cmd_type_selection_attrs(Engine& engine, const engine::DeclaredView& params) {
  // The `engine::` qualifier matters: this function has the same name and parameters, so an
  // unqualified call would find it as well as the engine's.
  return engine::cmd_type_selection_attrs(engine, params);
}

}  // namespace qw::commands
