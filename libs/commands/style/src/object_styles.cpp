// Object styles, style groups and the export tagging of text styles.
#include <algorithm>

#include <fmt/format.h>

#include "handlers.hpp"
#include "qw/commands/style/style_names.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/params.hpp"
#include "style_common.hpp"
#include "text_ranges.hpp"

namespace qw::commands {

using namespace style_detail;

CommandResult cmd_style_object_create(Engine& engine, const engine::DeclaredView& view) {
  doc::ObjectStyle style;
  style.name = string_param(view, "name").value_or("Object Style 1");
  if (!engine::check_found_name("name", style.name)) return fail(engine::CommandError::message("bad name"));
  const json::Value* from = engine::typed_member(view, "fromSelection", engine::ParamType::Bool);
  // Only an explicit `false` stops the capture; a missing parameter counts as true.
  const bool capture = !(from && from->is_bool() && !*from->get_bool());
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const engine::SelectionState& selection = edit->slot->selection;
  // The first selected item alone is the model. With no selection, or an item that is not found,
  // the style is created without captured fields and the command still succeeds.
  if (capture && !selection.items.empty()) {
    if (auto item = doc::item_by_id(edit->document, ItemId{selection.items.front()})) {
      style.fill = (*item)->fill;
      style.stroke = (*item)->stroke;
      if (const doc::TextFrame* frame = (*item)->content.text()) style.text_frame = frame->options;
    }
  }
  // Has to follow the capture: a fill given by name replaces the one taken from the selected item.
  if (auto fill = string_param(view, "fill")) style.fill = doc::fill_with_swatch(std::string(*fill));
  if (auto paragraph = string_param(view, "paragraphStyle")) style.paragraph_style = *paragraph;
  // The name asked for may be taken, so the answer reports the one really used. It is kept in its
  // own variable because `style` is moved into the list before the answer is built.
  std::string name = unique_object_style_name(edit->document.styles->object, style.name);
  style.name = name;
  doc::styles_make_mut(edit->document).object.push_back(std::move(style));
  commit(engine, *edit);
  return json::Value::object({{"name", std::move(name)}});
}

CommandResult cmd_style_object_apply(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.object.apply";
  const std::optional<std::string> name = string_param(view, "name");
  if (!name) return fail(invalid(kId, "missing name"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& list = (*slot)->document->styles->object;
  auto found = std::ranges::find_if(list, [&](const doc::ObjectStyle& s) { return s.name == *name; });
  if (found == list.end()) return fail(invalid(kId, fmt::format("no object style `{}`", *name)));
  // The style's own fields only: its based-on parent is not consulted.
  const doc::ObjectStyle style = *found;
  // The targets are resolved before the edit begins, so a bad target fails with no edit open.
  auto ids = engine::resolve_target_ids(engine, view);
  if (!ids) return fail(ids.error());

  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  std::vector<StoryId> stories;
  for (std::uint64_t id : *ids) {
    doc::Item* item = doc::item_by_id_mut(edit->document, ItemId{id});
    if (!item) continue;
    item->object_style = style.name;
    // A field the style does not set leaves the item's own value as it is; a field it sets
    // replaces the whole value.
    if (style.fill) item->fill = *style.fill;
    if (style.stroke) item->stroke = *style.stroke;
    if (doc::TextFrame* frame = item->content.text()) {
      if (style.text_frame) frame->options = *style.text_frame;
      // Collected for every text frame, whether or not the style has frame options, because the
      // paragraph style below needs the stories.
      stories.push_back(frame->story);
    }
  }
  if (style.paragraph_style) {
    for (StoryId id : stories) {
      doc::StoryRef* ref = doc::story_ref_by_id(edit->document, id);
      if (!ref) continue;
      doc::Story& story = doc::story_make_mut(*ref);
      // The range is the whole story, so text outside the target frames takes the paragraph style
      // too.
      set_para_style_in_range(story, 0, story.text.size(), *style.paragraph_style, false);
    }
  }
  commit(engine, *edit);
  return json::Value();
}

namespace {

// Each named style moves into `group` (its own name kept after the last
// slash), renamed where that name is taken; the answer maps old names to new.
CommandResult apply_style_group(Engine& engine, TextStyleKind kind, const std::vector<std::string>& names,
                                const std::string& group) {
  constexpr std::string_view kId = "style.group";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  json::Value renamed = json::Value::empty_object();
  for (const std::string& name : names) {
    // An error here or below returns before `commit`, so renames already made for earlier names
    // are not committed either.
    if (name.starts_with('[')) return fail(invalid(kId, fmt::format("`{}` is built in", name)));
    // Fetched anew in each round, as `rename_style` in the round before worked on the document's
    // styles.
    const doc::Styles& styles = *edit->document.styles;
    const bool exists =
        kind == TextStyleKind::kParagraph
            ? std::ranges::any_of(styles.paragraph, [&](const auto& s) { return s.name == name; })
            : std::ranges::any_of(styles.character, [&](const auto& s) { return s.name == name; });
    if (!exists) return fail(invalid(kId, fmt::format("no style `{}`", name)));
    // Only the part after the last slash is kept. "Old/Intro" moved into "Text" becomes
    // "Text/Intro", and with an empty group just "Intro".
    const auto slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string target = group.empty() ? base : group + "/" + base;
    // Already in place: it is left out of the answer. Without this check the style's own name
    // would count as taken and the style would get a new one.
    if (target == name) continue;
    std::string final_name = unique_text_style_name(styles, kind, target);
    rename_style(edit->document, kind, name, final_name);
    renamed.set(name, std::move(final_name));
  }
  commit(engine, *edit);
  return json::Value::object({{"renamed", std::move(renamed)}});
}

// The export tag and class of a style, each given one replacing its own;
// an entry left with neither is removed.
CommandResult apply_style_export_tag(Engine& engine, const std::string& name, bool character,
                                     const std::optional<std::string>& tag,
                                     const std::optional<std::string>& class_name) {
  constexpr std::string_view kId = "style.exportTag";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const doc::Styles& styles = *edit->document.styles;
  const bool exists = character
                          ? std::ranges::any_of(styles.character, [&](const auto& s) { return s.name == name; })
                          : std::ranges::any_of(styles.paragraph, [&](const auto& s) { return s.name == name; });
  if (!exists) return fail(invalid(kId, fmt::format("no style `{}`", name)));
  // The prefix keeps a paragraph style and a character style of the same name apart: "p:Body" and
  // "c:Body" are separate entries.
  const std::string key = (character ? "c:" : "p:") + name;
  doc::Styles& mut = doc::styles_make_mut(edit->document);
  // Creates an empty entry when the style has none; the check further down removes it again if it
  // stays empty.
  doc::ExportTag& entry = mut.export_tags[key];
  if (tag) entry.tag = *tag;
  if (class_name) entry.class_name = *class_name;
  // Must be read before the erase, after which `entry` no longer refers to anything.
  json::Value result = doc::export_tag_to_value(entry);
  if (entry.tag.empty() && entry.class_name.empty()) mut.export_tags.erase(key);
  commit(engine, *edit);
  return result;
}

}  // namespace

CommandResult cmd_style_group(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.group";
  TextStyleKind kind = TextStyleKind::kParagraph;
  // Any other kind, or none, means paragraph styles.
  if (string_param(view, "kind") == "character") kind = TextStyleKind::kCharacter;
  std::vector<std::string> names;
  if (const json::Value* v = engine::typed_member(view, "names", engine::ParamType::Array); v && v->is_array())
    names = engine::collect_json_string_array(*v->as_array());
  std::string group = string_param(view, "group").value_or("");
  const auto first = group.find_first_not_of('/');
  // Drops slashes at both ends: "//A/B/" has its first other character at 2 and its last at 4,
  // which gives "A/B". A group of nothing but slashes becomes empty, the top level.
  group = first == std::string::npos ? std::string() : group.substr(first, group.find_last_not_of('/') - first + 1);
  // Empty is the top level; any other group is a name in the panel's list,
  // each of its levels held to the names rule and read without the white
  // space at its ends.
  std::string trimmed;
  // Goes level by level. For "A/B", of size 3, the first round reads "A" and moves to 2; the
  // second finds no slash, reads "B" up to the end and moves to 4, which ends the loop. An empty
  // group skips the loop, so the names rule is not applied to it.
  for (std::size_t at = 0; !group.empty() && at <= group.size();) {
    const std::size_t slash = std::min(group.find('/', at), group.size());
    const std::string_view level = std::string_view(group).substr(at, slash - at);
    if (!engine::check_found_name("group", level)) return fail(invalid(kId, "bad group"));
    // The slash is put back only between levels, so " A / B " comes out as "A/B".
    trimmed += (trimmed.empty() ? "" : "/") + std::string(utf8::trim_white_space(level));
    at = slash + 1;
  }
  return apply_style_group(engine, kind, names, trimmed);
}

CommandResult cmd_style_export_tag(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.exportTag";
  const std::optional<std::string> name = string_param(view, "style");
  if (!name) return fail(invalid(kId, "`style` required"));
  const bool character = true_param(view, "character");
  return apply_style_export_tag(engine, *name, character, string_param(view, "tag"), string_param(view, "class"));
}

}  // namespace qw::commands
