// Paragraph and character styles: creating, editing, applying, deleting
// and listing them.
#include <algorithm>

#include <fmt/format.h>

#include "handlers.hpp"
#include "qw/base/ascii.hpp"
#include "qw/commands/style/style_names.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/doc_error.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/para_param.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/text_attrs.hpp"
#include "style_common.hpp"
#include "text_ranges.hpp"

namespace qw::commands {
namespace {

using namespace style_detail;

constexpr std::string_view kCycle = "based-on would create a cycle";

template <class T>
bool has_style(const std::vector<T>& styles, std::string_view name) {
  return std::ranges::any_of(styles, [&](const T& s) { return s.name == name; });
}

// The answer of "type.selectionAttrs": the resolved attributes at the
// selection; nothing when there is no text there.
std::optional<json::Value> selection_attrs(Engine& engine) {
  auto result = engine::cmd_type_selection_attrs(engine, engine::DeclaredView(json::Value::empty_object()));
  if (!result || result->is_null()) return std::nullopt;
  return std::move(*result);
}

// A based-on name `based_on` for the style `edited`: the name itself or a
// style of its chain bearing the edited name would make a loop.
template <class Chain>
bool makes_cycle(const Chain& chain, std::string_view based_on, std::string_view edited) {
  if (based_on == edited) return true;
  return std::ranges::any_of(chain, [&](const auto* style) { return style->name == edited; });
}

}  // namespace

// ---- create ----

namespace {

struct CharacterStyleRequest {
  std::string name;  // the name asked for; a taken one is made free
  std::optional<std::string> based_on;
  doc::CharAttrs chars;
};

struct ParagraphStyleRequest {
  std::string name;  // the name asked for; a taken one is made free
  std::optional<std::string> based_on, next_style;
  doc::ParaAttrs para;
  doc::CharAttrs chars;
};

// A `chars` entry that does not set on the captured attributes.
CommandError chars_param_error(std::string_view message) {
  return invalid("style.character.create", fmt::format("chars: {}", message));
}

// The new style goes last in the list; the answer gives the name it took.
CommandResult apply_style_character_create(Engine& engine, CharacterStyleRequest request) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const doc::Styles& styles = *edit->document.styles;
  if (request.based_on && !has_style(styles.character, *request.based_on))
    return fail(invalid("style.character.create", fmt::format("no character style `{}`", *request.based_on)));
  std::string name = unique_character_style_name(styles.character, request.name);
  doc::CharacterStyle style;
  style.name = name;
  style.based_on = std::move(request.based_on);
  style.chars = std::move(request.chars);
  doc::styles_make_mut(edit->document).character.push_back(std::move(style));
  commit(engine, *edit);
  return json::Value::object({{"name", std::move(name)}});
}

CommandResult apply_style_paragraph_create(Engine& engine, ParagraphStyleRequest request) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const doc::Styles& styles = *edit->document.styles;
  std::string name = unique_paragraph_style_name(styles.paragraph, request.name);
  if (request.based_on && !has_style(styles.paragraph, *request.based_on))
    return fail(invalid("style.paragraph.create", fmt::format("no style `{}`", *request.based_on)));
  doc::ParagraphStyle style;
  style.name = name;
  style.based_on = std::move(request.based_on);
  style.next_style = std::move(request.next_style);
  style.para = std::move(request.para);
  style.chars = std::move(request.chars);
  doc::styles_make_mut(edit->document).paragraph.push_back(std::move(style));
  commit(engine, *edit);
  return json::Value::object({{"name", std::move(name)}});
}

}  // namespace

CommandResult cmd_style_character_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.character.create";
  const std::string wanted = string_param(view, "name").value_or("Character Style 1");
  if (!engine::check_found_name("name", wanted)) return fail(invalid(kId, "bad name"));
  auto chars = read_char_attrs_param(kId, view);
  if (!chars) return fail(chars.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (auto ok = engine::ensure_char_fill_swatch_exists(*(*slot)->document, *chars, kId); !ok) return fail(ok.error());

  if (true_param(view, "fromSelection")) {
    std::vector<TextRange> ranges = engine::collect_selected_text_ranges(engine);
    if (!ranges.empty()) {
      const doc::Document& document = *(*slot)->document;
      // The character there, with the typing format waiting at a caret.
      auto format = engine::char_format_at_selection(engine, ranges.front());
      if (!format) return fail(format.error());
      doc::CharAttrs captured = doc::resolve_character_style(*document.styles, format->style);
      doc::merge_char_attrs(captured, format->over);
      // The given attributes go on top; here a null removes a captured one.
      if (const json::Value* given = engine::typed_member(view, "chars", engine::ParamType::Object); given && given->is_object())
        for (const json::Member& member : *given->as_object())
          if (auto done = doc::set_char_attr_by_key(captured, member.key, member.value); !done)
            return fail(chars_param_error(done.error().message));
      *chars = std::move(captured);
    }
  }
  std::optional<std::string> based_on = string_param(view, "basedOn");
  if (based_on == doc::kNoCharacterStyle) based_on.reset();
  return apply_style_character_create(engine, {wanted, std::move(based_on), std::move(*chars)});
}

CommandResult cmd_style_paragraph_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.paragraph.create";
  const std::string wanted = string_param(view, "name").value_or("Paragraph Style 1");
  if (!engine::check_found_name("name", wanted)) return fail(invalid(kId, "bad name"));
  auto para = read_para_attrs_object(kId, view);
  if (!para) return fail(para.error());
  auto chars = read_char_attrs_param(kId, view);
  if (!chars) return fail(chars.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (auto ok = engine::ensure_char_fill_swatch_exists(*(*slot)->document, *chars, kId); !ok) return fail(ok.error());

  if (true_param(view, "fromSelection")) {
    // The attributes at the selection, the given ones winning.
    if (std::optional<json::Value> captured = selection_attrs(engine)) {
      if (auto props = doc::para_props_from_json((*captured)["para"])) {
        doc::ParaAttrs set = doc::para_attrs_from_props(*props);
        doc::merge_para_attrs(set, *para);
        *para = std::move(set);
      }
      if (auto props = doc::char_props_from_json((*captured)["chars"])) {
        doc::CharAttrs set = doc::char_attrs_from_props(*props);
        doc::merge_char_attrs(set, *chars);
        *chars = std::move(set);
      }
    }
  }
  return apply_style_paragraph_create(engine, {wanted, string_param(view, "basedOn"), string_param(view, "nextStyle"),
                                               std::move(*para), std::move(*chars)});
}

// ---- edit ----

namespace {

// The attribute keys `chars` sets to null, which the edit clears; none when
// `chars` is no object.
std::vector<std::string> null_char_attr_keys(const engine::DeclaredView& view) {
  const json::Value* given = engine::typed_member(view, "chars", engine::ParamType::Object);
  if (!given || !given->is_object()) return {};
  return engine::collect_null_keys_of_json_object(*given->as_object());
}

// The character style `name` takes the patch, loses the cleared keys,
// changes its based-on style (nullopt leaves it, an empty optional removes
// it) and is renamed with every use of it, in a copy of the document.
CommandResult apply_style_character_edit(Engine& engine, const std::string& name, const doc::CharAttrs& patch,
                                         const std::vector<std::string>& cleared,
                                         const std::optional<std::string>& renamed,
                                         const std::optional<std::optional<std::string>>& based_on) {
  constexpr std::string_view kId = "style.character.edit";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const doc::Styles& styles = *edit->document.styles;
  if (based_on && *based_on) {
    const std::string& parent = **based_on;
    if (!has_style(styles.character, parent)) return fail(invalid(kId, fmt::format("no character style `{}`", parent)));
    if (makes_cycle(doc::character_style_chain(styles.character, parent), parent, name))
      return fail(invalid(kId, std::string(kCycle)));
  }
  if (renamed && (renamed->empty() || renamed->starts_with('[') || has_style(styles.character, *renamed)))
    return fail(invalid(kId, fmt::format("can't rename to `{}`", *renamed)));
  doc::Styles& mut = doc::styles_make_mut(edit->document);
  auto style = std::ranges::find_if(mut.character, [&](const auto& s) { return s.name == name; });
  if (style == mut.character.end()) return fail(invalid(kId, fmt::format("no character style `{}`", name)));
  doc::merge_char_attrs(style->chars, patch);
  for (const std::string& key : cleared)
    if (auto done = doc::set_char_attr_by_key(style->chars, key, json::Value()); !done)
      return fail(invalid(kId, done.error().message));
  if (based_on) style->based_on = *based_on;
  if (renamed) rename_style(edit->document, TextStyleKind::kCharacter, name, *renamed);
  commit(engine, *edit);
  return json::Value();
}

// The paragraph style `name` takes the paragraph attributes of `params`
// (a partial rule completed from the style's own), the character patch,
// its based-on and next styles and a new name, in a copy of the document.
// A link of nullopt stays, an empty one goes, a name is set.
CommandResult apply_style_paragraph_edit(Engine& engine, const engine::DeclaredView& params, const std::string& name,
                                         const doc::CharAttrs& patch, const std::optional<std::string>& renamed,
                                         const std::optional<std::optional<std::string>>& based_on,
                                         const std::optional<std::optional<std::string>>& next_style) {
  constexpr std::string_view kId = "style.paragraph.edit";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const doc::Styles& styles = *edit->document.styles;
  if (based_on && *based_on) {
    const std::string& parent = **based_on;
    if (makes_cycle(doc::paragraph_style_chain(styles, parent), parent, name))
      return fail(invalid(kId, std::string(kCycle)));
  }
  // Two styles of one name would become one: the uses of both resolve to
  // the first, and the other's formatting is lost.
  if (renamed && *renamed != name && has_style(styles.paragraph, *renamed))
    return fail(invalid(kId, fmt::format("can't rename to `{}`", *renamed)));
  const doc::ResolvedParagraph base = doc::resolve_paragraph_style(styles, name);
  auto para = engine::read_para_attrs_param(kId, "para", params, base.para);
  if (!para) return fail(para.error());
  doc::Styles& mut = doc::styles_make_mut(edit->document);
  auto style = std::ranges::find_if(mut.paragraph, [&](const auto& s) { return s.name == name; });
  if (style == mut.paragraph.end()) return fail(invalid(kId, fmt::format("no style `{}`", name)));
  doc::merge_para_attrs(style->para, *para);
  doc::merge_char_attrs(style->chars, patch);
  if (based_on) style->based_on = *based_on;
  // The next style, which the style sheet dialog edits with the rest.
  if (next_style) style->next_style = *next_style;
  if (renamed) rename_style(edit->document, TextStyleKind::kParagraph, name, *renamed);
  commit(engine, *edit);
  return json::Value();
}

}  // namespace

CommandResult cmd_style_character_edit(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.character.edit";
  const std::optional<std::string> name = string_param(view, "name");
  if (!name) return fail(invalid(kId, "missing name"));
  if (*name == doc::kNoCharacterStyle) return fail(invalid(kId, "[None] can't be edited"));
  auto patch = read_char_attrs_param(kId, view);
  if (!patch) return fail(patch.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (auto ok = engine::ensure_char_fill_swatch_exists(*(*slot)->document, *patch, kId); !ok) return fail(ok.error());

  const std::vector<std::string> cleared = null_char_attr_keys(view);
  std::optional<std::string> renamed;
  if (auto r = string_param(view, "rename"); r && *r != *name) {
    renamed = std::string(trim_ascii_space(*r));
    if (!engine::check_found_name("rename", *renamed)) return fail(invalid(kId, "bad name"));
  }
  // nullopt: leave; an empty optional inside: remove; a name: set.
  std::optional<std::optional<std::string>> based_on;
  if (view.given_as_null("basedOn")) {
    based_on.emplace();
  } else if (const json::Value* v = view.value("basedOn")) {
    if (v->is_string() && *v->as_string() == doc::kNoCharacterStyle)
      based_on.emplace();
    else if (v->is_string())
      based_on.emplace(*v->as_string());
    else
      return fail(invalid(kId, "`basedOn` is a style name or null"));
  }
  return apply_style_character_edit(engine, *name, *patch, cleared, renamed, based_on);
}

CommandResult cmd_style_paragraph_edit(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "style.paragraph.edit";
  const std::optional<std::string> name = string_param(view, "name");
  if (!name) return fail(invalid(kId, "missing name"));
  auto patch = read_char_attrs_param(kId, view);
  if (!patch) return fail(patch.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (auto ok = engine::ensure_char_fill_swatch_exists(*(*slot)->document, *patch, kId); !ok) return fail(ok.error());
  const std::optional<std::string> renamed = string_param(view, "rename");
  if (renamed && !engine::check_found_name("rename", *renamed)) return fail(invalid(kId, "bad name"));
  // null takes the based-on or the next style away; a based-on style of
  // another type is passed over.
  const auto link = [&](std::string_view key) -> std::optional<std::optional<std::string>> {
    if (view.given_as_null(key)) return std::optional<std::string>();
    if (const std::optional<std::string_view> text = view.text(key)) return std::optional<std::string>(*text);
    return std::nullopt;
  };
  return apply_style_paragraph_edit(engine, view, *name, *patch, renamed, link("basedOn"), link("nextStyle"));
}

// ---- apply ----

namespace {

struct StyleApplication {
  std::string name;
  std::vector<TextRange> ranges;
};

// The style "name" names, which the document must have, and the
// selection's text ranges it goes to.
Result<StyleApplication, CommandError> read_style_application(Engine& engine, std::string_view id,
                                                               const engine::DeclaredView& params, bool paragraph) {
  const std::optional<std::string> name = string_param(params, "name");
  if (!name) return fail(invalid(id, "missing name"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Styles& styles = *(*slot)->document->styles;
  if (paragraph ? !has_style(styles.paragraph, *name) : !has_style(styles.character, *name))
    return fail(invalid(id, fmt::format(fmt::runtime(paragraph ? "no paragraph style `{}`" : "no character style `{}`"), *name)));
  return StyleApplication{*name, engine::collect_selected_text_ranges(engine)};
}

// One edit of the document that runs `body` on the text of each range.
template <class Body>
CommandResult edit_text_ranges(Engine& engine, const std::vector<TextRange>& ranges, Body body) {
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  for (const TextRange& range : ranges)
    if (doc::Story* target = range_target_mut(edit->document, range)) body(*target, range);
  commit(engine, *edit);
  return json::Value();
}

// With `clear`, the characters lose their own formatting as well.
CommandResult apply_style_character_apply(Engine& engine, const std::vector<TextRange>& ranges,
                                          const std::string& name, bool clear) {
  return edit_text_ranges(engine, ranges, [&](doc::Story& story, const TextRange& range) {
    set_char_style_in_range(story, range.start, range.end, name);
    if (clear) clear_char_overrides_in_range(story, range.start, range.end);
  });
}

// With `clear`, the paragraphs lose their own paragraph and character
// formatting as well.
CommandResult apply_style_paragraph_apply(Engine& engine, const std::vector<TextRange>& ranges,
                                          const std::string& name, bool clear) {
  return edit_text_ranges(engine, ranges, [&](doc::Story& story, const TextRange& range) {
    set_para_style_in_range(story, range.start, range.end, name, clear);
    if (!clear) return;
    const std::vector<doc::ByteRange> paragraphs = doc::story_paragraph_ranges(story);
    const std::size_t length = story.text.size();
    const std::size_t p1 = doc::paragraph_index_at(story, std::min(range.start, length));
    const std::size_t p2 = doc::paragraph_index_at(story, std::min(std::max(range.start, range.end), length));
    if (p1 < paragraphs.size() && p2 < paragraphs.size())
      clear_char_overrides_in_range(story, paragraphs[p1].first, paragraphs[p2].second);
  });
}

}  // namespace

CommandResult cmd_style_character_apply(Engine& engine, const engine::DeclaredView& params) {
  const bool clear = true_param(params, "clearOverrides");
  auto application = read_style_application(engine, "style.character.apply", params, false);
  if (!application) return fail(application.error());
  return apply_style_character_apply(engine, application->ranges, application->name, clear);
}

CommandResult cmd_style_paragraph_apply(Engine& engine, const engine::DeclaredView& params) {
  const bool clear = true_param(params, "clearOverrides");
  auto application = read_style_application(engine, "style.paragraph.apply", params, true);
  if (!application) return fail(application.error());
  return apply_style_paragraph_apply(engine, application->ranges, application->name, clear);
}

// ---- delete ----

namespace {

// The style goes and every use of it takes `replacement`, which the
// document must have (the declaration has looked the style's own name up:
// it is neither empty nor built in here).
CommandResult delete_text_style(Engine& engine, TextStyleKind kind, const std::string& name,
                                const std::string& replacement) {
  const bool paragraph = kind == TextStyleKind::kParagraph;
  const std::string_view id = paragraph ? "style.paragraph.delete" : "style.character.delete";
  const std::string_view missing = paragraph ? "no paragraph style `{}`" : "no character style `{}`";
  auto edit = begin_edit(engine);
  if (!edit) return fail(edit.error());
  const doc::Styles& styles = *edit->document.styles;
  auto exists = [&](std::string_view n) {
    return paragraph ? has_style(styles.paragraph, n) : has_style(styles.character, n);
  };
  if (!exists(replacement)) return fail(invalid(id, fmt::format(fmt::runtime(missing), replacement)));
  replace_style_uses(edit->document, kind, name, replacement);
  doc::Styles& mut = doc::styles_make_mut(edit->document);
  if (paragraph)
    std::erase_if(mut.paragraph, [&](const auto& s) { return s.name == name; });
  else
    std::erase_if(mut.character, [&](const auto& s) { return s.name == name; });
  commit(engine, *edit);
  return json::Value();
}

CommandResult apply_style_character_delete(Engine& engine, const std::string& name, const std::string& replacement) {
  return delete_text_style(engine, TextStyleKind::kCharacter, name, replacement);
}

CommandResult apply_style_paragraph_delete(Engine& engine, const std::string& name, const std::string& replacement) {
  return delete_text_style(engine, TextStyleKind::kParagraph, name, replacement);
}

struct StyleDeletion {
  std::string name, replacement;
};

// "name" and "replaceWith" (by default the basic paragraph style or no
// character style); a built-in style can't go, nor take its own place.
Result<StyleDeletion, CommandError> read_style_deletion(const engine::DeclaredView& params, TextStyleKind kind) {
  const bool paragraph = kind == TextStyleKind::kParagraph;
  const std::string_view id = paragraph ? "style.paragraph.delete" : "style.character.delete";
  const std::optional<std::string> name = string_param(params, "name");
  if (!name || name->empty()) return fail(invalid(id, "missing name"));
  const std::string replacement =
      string_param(params, "replaceWith")
          .value_or(std::string(paragraph ? doc::kBasicParagraph : doc::kNoCharacterStyle));
  if (name->starts_with('[')) return fail(invalid(id, "built-in styles can't be deleted"));
  if (replacement == *name) return fail(invalid(id, "`replaceWith` can't be the deleted style"));
  return StyleDeletion{*name, replacement};
}

}  // namespace

CommandResult cmd_style_character_delete(Engine& engine, const engine::DeclaredView& params) {
  auto deletion = read_style_deletion(params, TextStyleKind::kCharacter);
  if (!deletion) return fail(deletion.error());
  return apply_style_character_delete(engine, deletion->name, deletion->replacement);
}

CommandResult cmd_style_paragraph_delete(Engine& engine, const engine::DeclaredView& params) {
  auto deletion = read_style_deletion(params, TextStyleKind::kParagraph);
  if (!deletion) return fail(deletion.error());
  return apply_style_paragraph_delete(engine, deletion->name, deletion->replacement);
}

// ---- list ----

CommandResult cmd_style_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Styles& styles = *(*slot)->document->styles;
  auto names = [](const auto& list) {
    json::Array out;
    for (const auto& style : list) out.emplace_back(style.name);
    return json::Value(std::move(out));
  };
  return json::Value::object({{"paragraph", names(styles.paragraph)},
                              {"character", names(styles.character)},
                              {"object", names(styles.object)},
                              {"cell", names(styles.cell)},
                              {"table", names(styles.table)}});
}

}  // namespace qw::commands
