// Linked stories: a story placed as a copy of another that remembers the
// revision it copied, listed, brought up to date and unlinked.
#include <fmt/format.h>

#include <map>

#include "qw/base/shared_each.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kEditMenu[] = {"Edit"};

std::optional<std::uint64_t> story_param(const engine::DeclaredView& params) {
  return engine::uint_member(params, "story");
}

engine::CommandError no_story(std::uint64_t id) {
  return engine::invalid_params_error_owned("story.link", fmt::format("no story {}", id));
}

// Text anchors ids are unique through the document: the copy's anchors get
// ids of the child's own, and the copy's cross-references to them follow.
void give_anchors_own_ids(doc::Story& child) {
  std::map<std::uint64_t, std::uint64_t> renamed;
  std::vector<Shared<doc::TextAnchor>> anchors = std::move(child.extras.mut().anchors);
  child.extras.mut().anchors.clear();
  for (Shared<doc::TextAnchor>& anchor : anchors) {
    const std::uint64_t id = doc::next_anchor_id(child);
    if (anchor->id != id) {
      renamed[anchor->id] = id;
      anchor.mut().id = id;
    }
    child.extras.mut().anchors.mut().push_back(std::move(anchor));
  }
  for (Shared<doc::CrossRef>& xref : qw::each_mut(child.extras, &doc::StoryExtras::xrefs))
    if (auto it = renamed.find(xref->target); it != renamed.end()) xref.mut().target = it->second;
}

struct LinkEntry {
  StoryId child;
  std::uint64_t parent = 0;
  bool out_of_date = false;
};

std::vector<LinkEntry> story_link_entries(const doc::Document& document) {
  std::vector<LinkEntry> out;
  for (const auto& [id, story] : document.stories) {
    if (!story->extras->link) continue;
    const doc::Story* parent = doc::story_by_id(document, StoryId{story->extras->link->first});
    out.push_back({id, story->extras->link->first, !parent || parent->rev != story->extras->link->second});
  }
  return out;
}

}  // namespace

Result<void, engine::CommandError> copy_parent_into_linked_story(doc::Document& document, StoryId parent_id,
                                                                  StoryId child_id) {
  const doc::Story* parent = doc::story_by_id(document, parent_id);
  if (!parent) return fail(no_story(parent_id.value));
  const doc::Story content = *parent;
  doc::Story* found = doc::story_by_id_mut(document, child_id);
  if (!found) return fail(no_story(child_id.value));
  doc::Story& child = *found;
  child.text = content.text;
  child.paras = content.paras;
  child.chars = content.chars;
  // The parent's records; the child keeps its own links.
  doc::StoryExtras extras = *content.extras;
  extras.link = child.extras->link;
  extras.file_link = child.extras->file_link;
  child.extras = std::move(extras);
  child.direction = content.direction;
  child.vertical = content.vertical;
  give_anchors_own_ids(child);
  engine::StoryCopyTable stories{{parent_id, child_id}};
  engine::renew_anchored_item_ids(document, document, child, stories);
  doc::bump_rev(child);
  child.extras.mut().link = std::make_pair(parent_id.value, content.rev);
  return {};
}

namespace {

// The bodies of the link commands, each one edit of the active document.

// A new text frame at `rect` on `spread` showing a linked copy of `parent`,
// selected alone: {"id", "story"}.
CommandResult apply_story_place_and_link(Engine& engine, std::uint64_t parent, const Box& rect,
                                         doc::SpreadRef spread) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  if (!doc::story_by_id(edited, StoryId{parent}))
    return fail(engine::invalid_params_error_owned("story.placeAndLink", fmt::format("no story {}", parent)));
  auto made = doc::create_text_frame_with_story(edited, spread, Point{rect.x0, rect.y0}, Point{rect.x1, rect.y1},
                                                LayerId{slot.active_layer}, std::string(), doc::default_para_format());
  if (!made) return fail(engine::command_error_from_doc_error(made.error()));
  const auto [frame, child] = *made;
  if (auto copied = copy_parent_into_linked_story(edited, StoryId{parent}, child); !copied)
    return fail(copied.error());
  engine::SelectionState selection;
  selection.items = {frame.value};
  engine::commit_document(engine, slot, std::move(edited), std::move(selection));
  return json::Value::object({{"id", frame.value}, {"story", child.value}});
}

// The (child, parent) pairs to refresh, in story id order: the linked story
// `only` whether out of date or not, else every link whose parent exists
// and has changed since it was copied.
std::vector<std::pair<StoryId, StoryId>> out_of_date_linked_stories(const doc::Document& document,
                                                                    std::optional<std::uint64_t> only) {
  std::vector<std::pair<StoryId, StoryId>> pairs;
  for (const auto& [id, story] : document.stories) {
    if (!story->extras->link) continue;
    const StoryId parent{story->extras->link->first};
    if (only) {
      if (id.value == *only) pairs.emplace_back(id, parent);
      continue;
    }
    const doc::Story* source = doc::story_by_id(document, parent);
    if (source && source->rev != story->extras->link->second) pairs.emplace_back(id, parent);
  }
  return pairs;
}

// Whether a story filled again holds what it held: equal but for its edit
// counter, which the copy raised.
bool holds_what_it_held(const doc::Story& filled, const doc::Story& was) {
  doc::Story probe = filled;
  probe.rev = was.rev;
  return probe == was;
}

// Each chosen linked story filled again from its parent: {"updated"}, the
// stories whose content the copy changed. A child that already held its
// parent's content as last copied keeps its record, so a child named while
// up to date counts 0 and leaves no step to undo.
CommandResult apply_story_update_link(Engine& engine, std::optional<std::uint64_t> only) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  const std::vector<std::pair<StoryId, StoryId>> pairs = out_of_date_linked_stories(edited, only);
  std::size_t updated = 0;
  for (const auto& [child, parent] : pairs) {
    const doc::StoryRef was = edited.stories.at(child);
    if (auto copied = copy_parent_into_linked_story(edited, parent, child); !copied) return fail(copied.error());
    if (holds_what_it_held(*edited.stories.at(child), *was))
      edited.stories.at(child) = was;
    else
      ++updated;
  }
  // Nothing to update leaves no step to undo; the answer's count says so.
  if (updated == 0) return json::Value::object({{"updated", 0}});
  engine::commit_document(engine, slot, std::move(edited), slot.selection);
  return json::Value::object({{"updated", updated}});
}

// The story forgets its parent and keeps its content: null.
CommandResult apply_story_unlink(Engine& engine, std::uint64_t id) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  engine::DocumentSlot& slot = **found;
  doc::Document edited = engine::clone_document_snapshot(*slot.document);
  doc::Story* story = doc::story_by_id_mut(edited, StoryId{id});
  if (!story) return fail(engine::invalid_params_error("story.unlink", "no such story"));
  // A story that copies no parent: nothing changes, so there is nothing to
  // undo.
  if (!story->extras->link) return json::Value();
  story->extras.mut().link.reset();
  engine::commit_document(engine, slot, std::move(edited), slot.selection);
  return json::Value();
}

}  // namespace

CommandResult cmd_story_place_and_link(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "story.placeAndLink";
  const std::optional<std::uint64_t> parent = story_param(params);
  if (!parent) return fail(engine::invalid_params_error(kId, "missing story"));
  const std::optional<Box> rect = engine::read_rect_param(params, "rect");
  if (!rect) return fail(engine::invalid_params_error(kId, "missing rect"));
  auto spread = engine::read_spread_param(params, kId);
  if (!spread) return fail(spread.error());
  return apply_story_place_and_link(engine, *parent, *rect, *spread);
}

CommandResult cmd_story_links(Engine& engine, const engine::DeclaredView&) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  json::Array out;
  for (const LinkEntry& e : story_link_entries(*(*found)->document))
    out.push_back(json::Value::object({{"outOfDate", e.out_of_date}, {"parent", e.parent}, {"story", e.child.value}}));
  return json::Value(std::move(out));
}

CommandResult cmd_story_update_link(Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::uint64_t> only = story_param(params);
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  if (only && !doc::story_by_id(*(*found)->document, StoryId{*only}))
    return fail(engine::invalid_params_error("story.updateLink", "no such story"));
  return apply_story_update_link(engine, only);
}

CommandResult cmd_story_unlink(Engine& engine, const engine::DeclaredView& params) {
  const std::optional<std::uint64_t> id = story_param(params);
  if (!id) return fail(engine::invalid_params_error("story.unlink", "missing story"));
  return apply_story_unlink(engine, *id);
}

namespace {

using T = engine::DeclaredType;

// A story by id, read in the handlers' words ("missing story"); the new
// frame's corners lie within the widest spread.
const engine::ParamDecl kPlaceMembers[] = {
    {.name = "story", .type = T::kInteger, .required = true, .minimum = 0, .hint = "parent",
     .fault_words = "`story` must be a non-negative integer"},
    engine::rect_param("rect", {}, "missing rect"),
    engine::kSpreadParam,
};
const engine::ParamList kPlace{kPlaceMembers};
const engine::ParamDecl kUpdateMembers[] = {{.name = "story", .type = T::kInteger, .minimum = 0, .nullable = true,
                                             .hint = "default: every out-of-date linked story",
                                             .fault_words = "`story` must be a non-negative integer"}};
const engine::ParamList kUpdate{kUpdateMembers};
const engine::ParamDecl kUnlinkMembers[] = {
    {.name = "story", .type = T::kInteger, .required = true, .minimum = 0,
     .fault_words = "`story` must be a non-negative integer"}};
const engine::ParamList kUnlink{kUnlinkMembers};

}  // namespace

std::vector<engine::CommandDescriptor> story_link_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "story.placeAndLink", "Place and Link", kEditMenu,
       "{story (parent), rect, spread?} \u2014 a new frame whose story copies the parent and stays linked \u2192 {id, "
       "story}",
       require_document, cmd_story_place_and_link, true, true, {}, &kPlace},
      {std::nullopt, "story.links", "Linked Stories", {}, "{} \u2192 [{story, parent, outOfDate}]", require_document,
       cmd_story_links, false, false, {}, &engine::kNoParams},
      {std::nullopt, "story.updateLink", "Update Link", {},
       "{story? (default: every out-of-date linked story)} \u2014 the child takes the parent's current content (its "
       "own edits are replaced)",
       require_document, cmd_story_update_link, true, true, {}, &kUpdate},
      {std::nullopt, "story.unlink", "Unlink", {}, "{story}", require_document, cmd_story_unlink, true, true, {},
       &kUnlink},
  };
}

}  // namespace qw::commands
