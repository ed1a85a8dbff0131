// Field placeholders: adding and removing them, and keeping them on their
// markers through every other edit (their ranges follow the text as every
// range kept beside a story's text does, qw/doc/text_splices.hpp).
#include <algorithm>

#include <fmt/format.h>

#include "merge_support.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/datamerge/data_merge_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {
namespace {

using engine::CommandResult;
using Anchor = doc::PlaceholderAnchor;

std::string marker_of(std::string_view field) { return fmt::format("<<{}>>", field); }

// Whether `offset` falls between two characters of the text.
bool at_boundary(const doc::PieceText& text, std::size_t offset) { return doc::normalize_offset(text, offset) == offset; }

// The offsets of the marker's matches, scanning at character boundaries
// and going on after each match; stops after two. Read in pieces: this
// runs after every edit of a document with fields, a keystroke among them.
std::vector<std::size_t> find_marker(const doc::PieceText& text, std::string_view marker) {
  std::vector<std::size_t> found;
  std::size_t at = 0;
  while (at < text.size() && found.size() < 2) {
    const std::size_t hit = text.find(marker, at);
    if (hit == doc::PieceText::npos) break;
    if (!at_boundary(text, hit)) {
      at = hit + 1;
      continue;
    }
    found.push_back(hit);
    at = hit + marker.size();
  }
  return found;
}

bool keep_placeholder(const doc::Document& d, doc::Placeholder& p) {
  // A picture or QR code goes only into a frame that holds no text: the
  // merge would put it in place of the text.
  if (const auto* item = std::get_if<Anchor::Item>(&p.anchor.value)) {
    const auto frame = doc::item_by_id(d, item->id);
    return frame && !((p.role == doc::PlaceholderRole::kImage || p.role == doc::PlaceholderRole::kQr) &&
                      (*frame)->content.kind() == doc::ContentKind::kText);
  }
  auto& range = std::get<Anchor::Text>(p.anchor.value);
  auto story = d.stories.find(range.story);
  static const doc::PieceText no_text;
  const doc::PieceText& text = story == d.stories.end() ? no_text : story->second->text;
  if (p.role != doc::PlaceholderRole::kText) return range.start <= range.end && range.end <= text.size();
  const std::string marker = marker_of(p.field);
  if (range.start <= range.end && range.end <= text.size() && at_boundary(text, range.start) &&
      at_boundary(text, range.end) && text.compare(range.start, range.end - range.start, marker) == 0)
    return true;
  const std::vector<std::size_t> found = find_marker(text, marker);
  if (found.size() != 1) return false;
  range.start = found.front();
  range.end = found.front() + marker.size();
  return true;
}

engine::CommandError invalid(std::string message) {
  return engine::invalid_params_error_owned("data.placeholder.add", std::move(message));
}

Result<json::Value, engine::CommandError> add_merge_placeholder(doc::Document& d, engine::SelectionState& selection,
                                                                const engine::DeclaredView& params, const std::string& field) {
  if (d.data_merge.sources.empty()) return fail(invalid("select a data source"));
  const doc::DataSource& source = d.data_merge.sources.front();
  auto f = std::ranges::find_if(source.fields, [&](const doc::DataField& x) { return x.name == field; });
  if (f == source.fields.end()) return fail(invalid(fmt::format("unknown field \"{}\"", field)));
  const doc::DataFieldKind kind = f->kind;
  const std::uint64_t source_id = source.id;
  const std::optional<std::uint64_t> item = params.integer<std::uint64_t>("item");
  bool frame = false;
  if (item) frame = true;
  else if (params.has("story")) frame = false;
  else if (selection.text) frame = false;
  else if (!selection.items.empty()) frame = true;

  doc::PlaceholderRole role = doc::PlaceholderRole::kText;
  if (const std::optional<std::string_view> r = engine::text_member(params, "role")) {
    const std::string_view name = *r;
    if (name == "text") {
      if (frame) return fail(invalid("text placeholders go in a story"));
    } else if (name == "image" || name == "qr") {
      if (!frame) return fail(invalid("image and qr placeholders bind to a frame"));
      role = name == "image" ? doc::PlaceholderRole::kImage : doc::PlaceholderRole::kQr;
    } else {
      role = doc::PlaceholderRole::kHyperlink;
    }
  } else if (frame) {
    if (kind == doc::DataFieldKind::kText) return fail(invalid("say which role to use on this frame"));
    role = kind == doc::DataFieldKind::kImage ? doc::PlaceholderRole::kImage : doc::PlaceholderRole::kQr;
  }

  doc::Placeholder placeholder{0, source_id, field, role, {}};
  const std::string marker = marker_of(field);
  if (frame) {
    std::uint64_t id = 0;
    if (item) id = *item;
    else if (!selection.items.empty()) id = selection.items.front();
    else return fail(invalid("select text or a frame"));
    const auto bound = doc::item_by_id(d, ItemId(id));
    if (!bound) return fail(invalid(fmt::format("no object with id {}", id)));
    if (role == doc::PlaceholderRole::kImage || role == doc::PlaceholderRole::kQr) {
      if ((*bound)->content.kind() == doc::ContentKind::kText)
        return fail(invalid("image and qr placeholders bind to a frame that holds no text"));
      doc::item_by_id_mut(d, ItemId(id))->extras.mut().label = marker;
    }
    placeholder.anchor.value = Anchor::Item{ItemId(id)};
  } else {
    StoryId story;
    std::uint64_t start = 0, end = 0;
    if (auto s = params.integer<std::uint64_t>("story")) {
      story = StoryId{*s};
      start = params.integer<std::uint64_t>("at").value_or(0);
      end = std::max(params.integer<std::uint64_t>("end").value_or(start), start);
    } else if (selection.text) {
      // A cell's text is the table's own, which a placeholder's range in the
      // story cannot name: the marker would land in the story's text.
      if (selection.text->cell) return fail(invalid("select text outside tables"));
      story = selection.text->story;
      start = std::min(selection.text->anchor, selection.text->focus);
      end = std::max(selection.text->anchor, selection.text->focus);
    } else {
      return fail(invalid("select text or a frame"));
    }
    auto it = d.stories.find(story);
    if (it == d.stories.end()) return fail(invalid("no story"));
    const doc::PieceText& text = it->second->text;
    start = doc::normalize_offset(text, std::min<std::uint64_t>(start, text.size()));
    if (role == doc::PlaceholderRole::kText) {
      // The ranges of other placeholders and of hyperlinks in the story
      // follow the marker's insertion when the edit is committed.
      doc::replace_range_with_text(it->second.mut(), start, start, marker);
      // The caret or selection moves with the text after it, as when typing:
      // a caret ends behind the marker, so fields inserted one after another
      // stand in that order, and a selected word stays selected.
      if (selection.text && selection.text->story == story && !selection.text->cell) {
        for (std::size_t* end_of_selection : {&selection.text->anchor, &selection.text->focus})
          if (*end_of_selection >= start) *end_of_selection += marker.size();
      }
      placeholder.anchor.value = Anchor::Text{story, start, start + marker.size()};
    } else {
      end = std::max<std::uint64_t>(doc::normalize_offset(text, std::min<std::uint64_t>(end, text.size())), start);
      placeholder.anchor.value = Anchor::Text{story, start, end};
    }
  }
  placeholder.id = ++d.next_id;
  d.data_merge.placeholders.push_back(std::move(placeholder));
  return json::Value::object({{"id", d.next_id}});
}

}  // namespace

void reconcile_merge_placeholders(doc::Document& d) {
  if (d.data_merge.placeholders.empty()) return;
  std::vector<doc::Placeholder> kept;
  kept.reserve(d.data_merge.placeholders.size());
  bool changed = false;
  for (const doc::Placeholder& p : d.data_merge.placeholders) {
    doc::Placeholder copy = p;
    if (keep_placeholder(d, copy)) {
      changed = changed || !(copy == p);
      kept.push_back(std::move(copy));
    } else {
      changed = true;
    }
  }
  if (changed) d.data_merge.placeholders = std::move(kept);
}

namespace datamerge {

namespace {

// The edit of "data.placeholder.add": on a snapshot and a copy of the
// selection, both kept only when the placeholder was made.
CommandResult apply_data_placeholder_add(engine::Engine& engine, const engine::DeclaredView& params, const std::string& field) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  engine::SelectionState selection = (*slot)->selection;
  auto result = add_merge_placeholder(edited, selection, params, field);
  if (!result) return result;
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return result;
}

// The edit of "data.placeholder.remove": the placeholder goes, and with it
// its marker when the text still holds it there.
CommandResult apply_data_placeholder_remove(engine::Engine& engine, std::uint64_t id) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document d = engine::clone_document_snapshot(*(*slot)->document);
  auto& list = d.data_merge.placeholders;
  auto found = std::ranges::find_if(list, [&](const doc::Placeholder& p) { return p.id == id; });
  if (found == list.end())
    return fail(engine::invalid_params_error("data.placeholder.remove", "no placeholder"));
  if (const auto* t = std::get_if<Anchor::Text>(&found->anchor.value)) {
    const Anchor::Text range = *t;
    const std::string marker = marker_of(found->field);
    auto story = d.stories.find(range.story);
    if (story != d.stories.end()) {
      const doc::PieceText& text = story->second->text;
      if (range.start <= range.end && range.end <= text.size() && at_boundary(text, range.start) &&
          at_boundary(text, range.end) && text.compare(range.start, range.end - range.start, marker) == 0) {
        doc::replace_range_with_text(story->second.mut(), range.start, range.end, "");
      }
    }
  }
  std::erase_if(list, [&](const doc::Placeholder& p) { return p.id == id; });
  engine::commit_document(engine, **slot, std::move(d));
  return json::Value();
}

}  // namespace

CommandResult cmd_data_placeholder_add(engine::Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::string_view> field = params.text("field");
  if (!field) return fail(invalid("missing `field`"));
  return apply_data_placeholder_add(engine, params, std::string(*field));
}

CommandResult cmd_data_placeholder_remove(engine::Engine& engine, const engine::DeclaredView& params) {
  // Required: the declaration refuses a call without it.
  return apply_data_placeholder_remove(engine, params.integer<std::uint64_t>("id").value_or(0));
}

}  // namespace datamerge
}  // namespace qw::commands
