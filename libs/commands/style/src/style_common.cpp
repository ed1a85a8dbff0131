/*
 * Turns checked call parameters into typed values and carries the edit transaction of the style
 * handlers. The two attribute readers share one template, which walks an object's members and
 * hands each to the setter for its kind of attribute. An edit starts with begin_edit, which copies
 * the active document; the handler changes the copy, and commit moves it into the slot. Dropping
 * the Edit without a commit leaves the document as it was.
 */
#include "style_common.hpp"

#include <fmt/format.h>

#include "qw/doc/attr_set.hpp"
#include "qw/engine/checks.hpp"

namespace qw::commands::style_detail {

std::optional<std::string> string_param(const engine::DeclaredView& view, std::string_view key) {
  return engine::text_member(view, key).transform([](std::string_view text) { return std::string(text); });
}

bool true_param(const engine::DeclaredView& view, std::string_view key) {
  return engine::bool_member(view, key).value_or(false);
}

CommandError invalid(std::string_view command, std::string message) {
  return engine::invalid_params_error_owned(command, std::move(message));
}

template <class Attrs, class Setter>
Result<Attrs, CommandError> read_attrs(std::string_view command, const engine::DeclaredView& view, std::string_view key,
                                       Setter set) {
  // The first refused member ends the read with an error, so a caller gets all the given
  // attributes or none of them.
  Attrs attrs;
  const json::Value* v = view.value(key);
  if (!v) return attrs;
  const json::Object* object = v->as_object();
  if (!object) return fail(invalid(command, fmt::format("{} must be an object of attributes", key)));
  for (const json::Member& member : *object) {
    auto done = set(attrs, member.key, member.value);
    if (!done) return fail(invalid(command, fmt::format("{}: {}", key, done.error().message)));
  }
  return attrs;
}

Result<doc::CharAttrs, CommandError> read_char_attrs_param(std::string_view command, const engine::DeclaredView& view,
                                                           std::string_view key) {
  return read_attrs<doc::CharAttrs>(command, view, key, doc::set_char_attr_by_key);
}

Result<doc::ParaAttrs, CommandError> read_para_attrs_object(std::string_view command, const engine::DeclaredView& view,
                                                            std::string_view key) {
  return read_attrs<doc::ParaAttrs>(command, view, key, doc::set_para_attr_by_key);
}

Result<Edit, CommandError> begin_edit(Engine& engine) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  return Edit{*slot, engine::clone_document_snapshot(*(*slot)->document)};
}

// The document is moved out of the Edit, which must not be used or committed again.
void commit(Engine& engine, Edit& edit) { engine::commit_document(engine, *edit.slot, std::move(edit.document)); }

}  // namespace qw::commands::style_detail
