// What the type commands that edit run by run share.
#include "type_edit.hpp"

#include <algorithm>

#include "qw/doc/story_edit.hpp"

namespace qw::commands {

doc::Story* range_text_mut(doc::Document& document, const engine::TextRange& range) {
  // The endnote story is made anew from the endnotes after every edit: what
  // is set on its own text does not last, so it is not counted as changed.
  if (!range.cell && document.endnote_story == range.story) return nullptr;
  return doc::text_target_mut(document, range.story, engine::text_sub_target(range.cell));
}

void for_each_paragraph_piece(const doc::Story& text, std::size_t start, std::size_t end,
                              const std::function<void(std::size_t, std::size_t, std::size_t)>& each) {
  const std::vector<doc::ByteRange> paragraphs = doc::story_paragraph_ranges(text);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::size_t from = std::max(paragraphs[i].first, start);
    const std::size_t to = std::min(paragraphs[i].second, end);
    if (from < to) each(i, from, to);
  }
}

Result<json::Value, engine::CommandError> selection_chars(engine::Engine& engine) {
  auto answer = engine::cmd_type_selection_attrs(engine, engine::DeclaredView(json::Value::empty_object()));
  if (!answer) return fail(answer.error());
  const json::Value* chars = answer->find("chars");
  return chars ? *chars : json::Value(nullptr);
}

std::string text_member(const json::Value& object, std::string_view key) {
  const json::Value* v = object.find(key);
  const std::string* text = v ? v->as_string() : nullptr;
  return text ? *text : std::string();
}

}  // namespace qw::commands
