#include "qw/engine/prefs_commands.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/base/json_lookups.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/queries_text.hpp"

namespace qw::engine {

Result<json::Value, CommandError> apply_settings_patch(std::string_view command, const json::Value& current,
                                                       const json::Value& patch,
                                                       std::optional<std::span<const std::string_view>> allowed) {
  const json::Object* members = patch.as_object();
  if (!current.is_object() || !members || members->empty()) return current;
  // Every key is read here, before any is refused: the command line must
  // call none "ignored", neither a key it refused nor one that came after
  // it (the refusal takes back the whole change).
  for (const auto& m : *members) json::note_member_read(m.key);
  json::Value merged = current;
  for (const auto& m : *members) {
    json::Value* target = merged.find(m.key);
    bool permitted = !allowed || std::find(allowed->begin(), allowed->end(), m.key) != allowed->end();
    if (!target || !permitted)
      return fail(invalid_params_error_owned(command, fmt::format("unknown preference {}", m.key)));
    if (target->is_object() && m.value.is_object()) {
      // A member the record does not have is refused as a key is: read
      // silently, baselineGrid {"incremnt": 12} set nothing.
      for (const auto& inner : *m.value.as_object()) {
        if (!target->find(inner.key))
          return fail(invalid_params_error_owned(command, fmt::format("unknown preference {}.{}", m.key, inner.key)));
        target->set(inner.key, inner.value);
      }
    } else {
      *target = m.value;
    }
  }
  return merged;
}

namespace {

// The read's error led by the first given key that fails on its own
// ("`polygonSides`: invalid type: floating point 1e+40, expected u32"),
// where the bare error named no parameter.
template <class Read>
std::string naming_the_key(std::string_view command, const json::Value& current, const json::Value& patch,
                           std::string message, Read read) {
  if (const json::Object* members = patch.as_object())
    for (const json::Member& m : *members) {
      auto one = apply_settings_patch(command, current, json::Value::object({{m.key, m.value}}), std::nullopt);
      if (one && !read(*one)) return fmt::format("`{}`: {}", m.key, message);
    }
  return message;
}

// Replaces the active document's settings whole, as one edit.
Result<void, CommandError> apply_document_preferences(Engine& engine, doc::DocSettings settings) {
  auto slot = get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = clone_document_snapshot(*(*slot)->document);
  edited.settings = std::move(settings);
  commit_document(engine, **slot, std::move(edited));
  return {};
}

}  // namespace

CommandResult cmd_prefs_set(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "prefs.set";
  auto merged = apply_settings_patch(kId, prefs_to_value(engine.prefs), params.call(), std::nullopt);
  if (!merged) return fail(merged.error());
  auto prefs = prefs_from_value(*merged);
  if (!prefs)
    return fail(invalid_params_error_owned(
        kId, naming_the_key(kId, prefs_to_value(engine.prefs), params.call(), prefs.error().message,
                            [](const json::Value& v) { return prefs_from_value(v).has_value(); })));
  engine.prefs = std::move(*prefs);
  return std::move(*merged);
}

CommandResult cmd_document_preferences(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "document.preferences";
  auto slot = get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  DocumentSlot& s = **slot;
  std::span<const std::string_view> keys(kDocumentPreferenceKeys);
  auto merged = apply_settings_patch(kId, doc::doc_settings_to_value(s.document->settings), params.call(), keys);
  if (!merged) return fail(merged.error());
  auto settings = doc::doc_settings_from_value(*merged);
  if (!settings)
    return fail(invalid_params_error_owned(
        kId, naming_the_key(kId, doc::doc_settings_to_value(s.document->settings), params.call(), settings.error().message,
                            [](const json::Value& v) { return doc::doc_settings_from_value(v).has_value(); })));
  if (const json::Object* o = params.call().as_object(); o && !o->empty()) {
    auto applied = apply_document_preferences(engine, std::move(*settings));
    if (!applied) return fail(applied.error());
  }
  // The answer is the merged object, values as given: a keyboard increment
  // of 2 is answered 2, while the settings store 2.0.
  json::Object out;
  for (json::Member& m : preference_entries(*merged)) out.set(std::move(m.key), std::move(m.value));
  return json::Value(std::move(out));
}

CommandResult cmd_edit_transparency_blend_space(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "edit.transparencyBlendSpace";
  const json::Value* space = params.value("space");
  auto index = space ? json::read_enumeration(*space, doc::EnumTraits<doc::BlendSpace>::names, {})
                     : Result<std::size_t, Error>(fail(Error{}));
  // Left out (the declaration refuses every other fault in these words).
  if (!index) return fail(invalid_params_error(kId, "`space`: cmyk or rgb"));
  auto slot = get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = clone_document_snapshot(*(*slot)->document);
  edited.settings.blend_space = static_cast<doc::BlendSpace>(*index);
  commit_document(engine, **slot, std::move(edited));
  return json::Value::object({{"space", doc::EnumTraits<doc::BlendSpace>::names[*index]}});
}

}  // namespace qw::engine
