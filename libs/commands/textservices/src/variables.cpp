// The text-variable group: listing, defining, inserting and deleting the
// document's text variables.
#include <algorithm>

#include "document_edit.hpp"
#include "qw/base/shared_each.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/textservices/variable_commands.hpp"
#include "qw/doc/document_records_json.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using namespace services;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Shared by the define and insert entries in variable_commands(); the list and delete entries give
// an empty menu path.
const std::string_view kVariablesMenu[] = {"Type", "Text Variables"};

bool bool_param(const engine::DeclaredView& params, std::string_view key) { return params.flag(key).value_or(false); }

// The result is an owned copy, so a definition built from it does not depend on how long the
// parameters live.
std::string text_or(const engine::DeclaredView& params, std::string_view key, std::string_view fallback) {
  return std::string(string_param(params, key).value_or(fallback));
}

// The definition the parameters describe, kind options filled with their
// defaults.
Result<doc::TextVariable, CommandError> read_definition(const engine::DeclaredView& params, std::string name) {
  // The checks run in order on the type name and each branch reads only the parameters its kind
  // uses, so an option that belongs to another type is ignored without an error. Options left out
  // take the fallbacks given here; the three date kinds share kDate.
  constexpr std::string_view kId = "variables.define";
  constexpr std::string_view kDate = "MM/dd/yy";
  const std::string type = text_or(params, "type", "custom");
  doc::TextVariable var;
  var.name = std::move(name);
  if (type == "custom") {
    var.kind = doc::Custom{text_or(params, "text", "")};
  } else if (type == "lastPageNumber") {
    var.kind = doc::LastPageNumber{bool_param(params, "section")};
  } else if (type == "chapterNumber") {
    var.kind = doc::ChapterNumber{};
  } else if (type == "fileName") {
    var.kind = doc::FileName{bool_param(params, "extension")};
  } else if (type == "creationDate") {
    var.kind = doc::CreationDate{text_or(params, "format", kDate)};
  } else if (type == "modificationDate") {
    var.kind = doc::ModificationDate{text_or(params, "format", kDate)};
  } else if (type == "outputDate") {
    var.kind = doc::OutputDate{text_or(params, "format", kDate)};
  } else {  // runningHeader
    // This branch takes whatever was not matched above, so a name added to kVariableTypes needs
    // its own branch before this one, or it would be read as a running header.
    auto style = string_param(params, "style");
    // The parameter list cannot mark `style` as required because only this type needs it, so its
    // absence is refused here.
    if (!style) return fail(engine::invalid_params_error(kId, "runningHeader needs `style`"));
    // An absent `use` compares unequal to "lastOnPage", so the header falls back to FirstOnPage.
    const bool last = string_param(params, "use") == std::optional<std::string_view>("lastOnPage");
    var.kind = doc::RunningHeader{std::string(*style),
                                  last ? doc::RunningHeaderUse::LastOnPage : doc::RunningHeaderUse::FirstOnPage,
                                  bool_param(params, "character")};
  }
  // Set after the branches because the surrounding texts apply to every kind.
  var.before = text_or(params, "before", "");
  var.after = text_or(params, "after", "");
  return var;
}

// The position found here is the variable's identity in story text: a marker character stores
// kFirstVariableMarker plus this index, not the name. Any change to the order of text_variables
// must therefore be matched by a change to the markers. The name has to match exactly.
std::optional<std::size_t> variable_index(const doc::Document& d, std::string_view name) {
  auto it = std::find_if(d.text_variables.begin(), d.text_variables.end(),
                         [&](const doc::TextVariable& v) { return v.name == name; });
  if (it == d.text_variables.end()) return std::nullopt;
  return static_cast<std::size_t>(it - d.text_variables.begin());
}

// Builds one row per variable from its JSON record and adds two computed fields: the index its
// markers carry and its value for page index 0, the first page.
CommandResult cmd_variables_list(Engine& engine, const engine::DeclaredView&) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  json::Value out = json::Value::empty_array();
  for (std::size_t i = 0; i < d.text_variables.size(); ++i) {
    json::Value row = json::to_value(d.text_variables[i]);
    row.set("index", i);
    // Only a running header has no value off a page; the last page number
    // of a document without pages is empty.
    std::optional<std::string> value = doc::text_variable_value(d, i, 0);
    if (!value && !std::holds_alternative<doc::RunningHeader>(d.text_variables[i].kind)) value.emplace();
    // A missing value becomes JSON null and an empty one stays an empty string, so a caller can
    // tell a running header that has no value here from a variable that is merely blank.
    row.set("value", value ? json::Value(*value) : json::Value());
    out.push(std::move(row));
  }
  return out;
}

// The same name goes into the new definition and into the lookup, so replacing a variable cannot
// rename it.
CommandResult cmd_variables_define(Engine& engine, const engine::DeclaredView& view) {
  auto name = string_param(view, "name");
  if (!name) return fail(engine::invalid_params_error("variables.define", "missing name"));
  auto var = read_definition(view, std::string(*name));
  if (!var) return fail(var.error());
  return apply_variables_define(engine, *name, std::move(*var));
}

CommandResult cmd_variables_delete(Engine& engine, const engine::DeclaredView& params) {
  auto name = string_param(params, "name");
  if (!name) return fail(engine::invalid_params_error("variables.delete", "missing name"));
  return apply_variables_delete(engine, *name);
}

// Turns the variable's index into its marker character and hands that to the text.insert command
// as ordinary text. For index 2 the character typed is kFirstVariableMarker + 2; the value itself
// is not stored in the story.
CommandResult cmd_variables_insert(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "variables.insert";
  auto name = string_param(params, "name");
  if (!name) return fail(engine::invalid_params_error(kId, "missing name"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  std::optional<std::size_t> index = variable_index(*(*slot)->document, *name);
  if (!index) return fail(engine::invalid_params_error_owned(kId, fmt::format("no variable `{}`", *name)));
  // Keeps the marker within the kMaxTextVariables code points that start at kFirstVariableMarker.
  if (*index >= kMaxTextVariables) return fail(engine::invalid_params_error(kId, "too many variables"));
  std::string marker;
  utf8::append(marker, static_cast<char32_t>(kFirstVariableMarker + *index));
  // Typed like any text: over the selection, in the format there, tracked
  // when changes are tracked. The row's own handler runs inside this
  // command, so the edit is one undo step named after it.
  const engine::CommandDescriptor* typing = engine.table().find("text.insert");
  if (!typing || !typing->run) return fail(CommandError::unknown_command("text.insert"));
  // The handler is called directly through `run`, so the condition attached to text.insert has to
  // be asked here first.
  if (typing->check)
    if (auto refusal = typing->check(engine)) return fail(CommandError::not_available("text.insert", *refusal));
  return typing->run(engine, engine::DeclaredView(json::Value::object({{"text", marker}})));
}

// Variable index of the marker starting at `text[at]`, if it is one.
// (`at` is where a character begins: the callers look only where a
// marker's lead byte stands.)
std::optional<std::size_t> variable_marker_at(std::string_view text, std::size_t at) {
  // Guards the decode below, which needs at least one byte at `at`.
  if (at >= text.size()) return std::nullopt;
  const char32_t c = utf8::decode(text, at);
  // The lead byte EE begins every character from U+E000 to U+EFFF, so finding it is not enough;
  // the decoded character must also lie in the marker range.
  if (c < doc::kFirstTextVariableMarker || c > doc::kLastTextVariableMarker) return std::nullopt;
  return static_cast<std::size_t>(c - doc::kFirstTextVariableMarker);
}

// Looks for `index` or anything higher, since deleting a variable affects both: its own markers
// become text and the later ones move down by one.
bool has_marker_from(std::string_view text, std::size_t index) {
  // Stepping one byte at a time cannot stop inside a character by mistake, because EE is never a
  // continuation byte in UTF-8.
  for (std::size_t at = text.find('\xEE'); at != std::string_view::npos; at = text.find('\xEE', at + 1))
    if (auto i = variable_marker_at(text, at); i && *i >= index) return true;
  return false;
}

// Only the story's own text, from the start; inserted values are not
// searched again.
bool replace_in_text(doc::Story& story, std::size_t index, std::string_view value) {
  // Leaves before any edit, so a story without affected markers is not modified.
  if (!has_marker_from(story.text, index)) return false;
  std::size_t at = 0;
  // Example: deleting index 1 with value "XY" from "a", marker 1, "b", marker 2. Marker 1 is found
  // at byte 1 and replaced, and the search resumes at 3. Marker 2 is found at byte 4 and rewritten
  // as marker 1, and the search resumes at 7, the end of the text.
  while ((at = story.text.find('\xEE', at)) != std::string::npos) {
    std::optional<std::size_t> i = variable_marker_at(story.text, at);
    // Other characters that share the lead byte, and markers of variables before the deleted one,
    // stay as they are.
    if (!i || *i < index) {
      ++at;
      continue;
    }
    if (*i == index) {
      // A marker takes exactly three bytes in UTF-8, as does every character with this lead byte.
      doc::replace_range_with_text(story, at, at + 3, value);
      at += value.size();
    } else {
      // This variable moves down one place when the deleted entry is erased, so its marker must
      // follow. Here *i is greater than index and so at least 1, and the subtraction cannot pass
      // below the first marker. The new marker is also three bytes long.
      std::string lower;
      utf8::append(lower, static_cast<char32_t>(kFirstVariableMarker + *i - 1));
      doc::replace_range_with_text(story, at, at + 3, lower);
      at += 3;
    }
  }
  return true;
}

// Notes, endnotes and table cells hold stories of their own, so the search recurses into them and
// stops at the first hit. It only reads, which lets callers decide whether a shared story needs to
// be opened for writing at all.
bool story_has_marker_from(const doc::Story& story, std::size_t index) {
  if (has_marker_from(story.text, index)) return true;
  for (const auto* list : {&story.extras->notes, &story.extras->endnotes})
    for (const auto& note : *list)
      if (story_has_marker_from(note->text, index)) return true;
  for (const auto& [id, table] : story.extras->tables)
    for (const auto& cell : table->cells)
      if (story_has_marker_from(cell.text, index)) return true;
  return false;
}

}  // namespace

// Replaces the markers of `index` with `value` and lowers the higher ones by one, through the
// story and everything nested in it. Returns false, with nothing changed, when no such marker
// exists. It does not erase the variable; the caller must do that exactly once, after all stories
// are done.
bool replace_variable_markers(doc::Story& story, std::size_t index, std::string_view value) {
  if (!story_has_marker_from(story, index)) return false;
  // The result is not needed: the marker that passed the check above may sit only in a note or a
  // table cell.
  replace_in_text(story, index, value);
  // Each note is tested through its read-only side first, and mut() is called only for those that
  // hold a marker.
  for (auto list : {&doc::StoryExtras::notes, &doc::StoryExtras::endnotes})
    for (auto& note : qw::each_mut(story.extras, list))
      if (story_has_marker_from(note->text, index)) replace_variable_markers(note.mut().text, index, value);
  for (auto& [id, table] : qw::each_mut(story.extras, &doc::StoryExtras::tables)) {
    // Mutable access is taken for a whole table, so its cells are scanned first and a table
    // without affected markers is skipped.
    bool touched = false;
    for (const auto& cell : table->cells) touched = touched || story_has_marker_from(cell.text, index);
    if (!touched) continue;
    for (auto& cell : table.mut().cells)
      if (story_has_marker_from(cell.text, index)) replace_variable_markers(cell.text, index, value);
  }
  // Reached also when only nested text changed, so the outer story gets a new revision too. The
  // recursive calls have already done the same for each inner story they altered.
  doc::bump_rev(story);
  return true;
}

// Replaces the variable in place or appends a new one. Neither moves an existing entry, so markers
// already in the text keep pointing at the right variable and no story has to be touched.
CommandResult apply_variables_define(Engine& engine, std::string_view name, doc::TextVariable variable) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  auto& list = edit->doc.text_variables;
  std::optional<std::size_t> index = variable_index(edit->doc, name);
  if (index) {
    list[*index] = std::move(variable);
  } else {
    // The limit applies only to additions; an existing variable can still be redefined when the
    // list is full.
    if (list.size() >= kMaxTextVariables)
      return fail(engine::invalid_params_error("variables.define", "too many variables"));
    index = list.size();
    list.push_back(std::move(variable));
  }
  commit_document_edit(engine, std::move(*edit));
  return json::Value::object({{"index", *index}});
}

// The order matters: the value is read while the entry still exists, the markers are rewritten
// while the indices still count it, and only then is it erased. Erasing first would make `index`
// name the next variable.
CommandResult apply_variables_delete(Engine& engine, std::string_view name) {
  auto edit = begin_document_edit(engine);
  if (!edit) return fail(edit.error());
  std::optional<std::size_t> index = variable_index(edit->doc, name);
  if (!index)
    return fail(engine::invalid_params_error_owned("variables.delete", fmt::format("no variable `{}`", name)));
  // Every instance gets the value for the first page, whatever page it stands on. Where there is
  // no value, the markers are replaced with an empty string and disappear.
  const std::string value = doc::text_variable_value(edit->doc, *index, 0).value_or(std::string());
  for (auto& [id, ref] : edit->doc.stories)
    // Stories without such markers stay shared with the old snapshot.
    if (story_has_marker_from(*ref, *index)) replace_variable_markers(ref.mut(), *index, value);
  edit->doc.text_variables.erase(edit->doc.text_variables.begin() + static_cast<std::ptrdiff_t>(*index));
  commit_document_edit(engine, std::move(*edit));
  return json::Value();
}

namespace {

using T = engine::DeclaredType;

// These spellings must match the comparisons in read_definition, which chooses the kind by them.
constexpr std::string_view kVariableTypes[] = {"custom",       "lastPageNumber",   "chapterNumber", "fileName",
                                               "creationDate", "modificationDate", "outputDate",    "runningHeader"};
constexpr std::string_view kHeaderUses[] = {"firstOnPage", "lastOnPage"};
// Used by delete and insert, whose name must refer to an existing variable, hence the lookup.
// Define has a separate declaration because its name may be new.
constexpr engine::ParamDecl kVariableName{.name = "name", .type = T::kString, .required = true,
                                          .length = engine::kNameLength, .lookup = engine::Lookup::kVariable};

// Each type reads the options it has and passes over the others; the
// handler names a type it does not know.
// The name a definition gives is held to the names rule (a name is
// trimmed, and collides with the one it then equals).
constexpr engine::ParamDecl kDefinedName{
    .name = "name", .type = T::kString, .required = true, .length = engine::kFoundNameLength};
// Only `name` is required here; which other options count depends on `type` and is settled in
// read_definition.
const engine::ParamDecl kDefineMembers[] = {
    kDefinedName,
    {.name = "type", .type = T::kString, .fallback = "\"custom\"", .values = kVariableTypes,
     .own_words = "unknown type `{}`"},
    // What a variable draws where it stands: its text as a heading, the
    // texts around it as the affixes of a number.
    {.name = "text", .type = T::kString, .length = engine::kHeadingLength},
    {.name = "format", .type = T::kString, .length = engine::kAffixLength},
    {.name = "style", .type = T::kString, .length = engine::kNameLength},
    {.name = "use", .type = T::kString, .values = kHeaderUses},
    {.name = "character", .type = T::kBool},
    {.name = "section", .type = T::kBool},
    {.name = "extension", .type = T::kBool},
    {.name = "before", .type = T::kString, .length = engine::kAffixLength},
    {.name = "after", .type = T::kString, .length = engine::kAffixLength},
};
// A running header's style is a paragraph style of the document, or with
// `character` a character style: one that names nothing would find no
// text to show.
std::optional<engine::RuleBreach> header_style_names_nothing(const engine::Engine& engine,
                                                             const engine::DeclaredView& call) {
  const std::optional<std::string_view> style = call.text("style");
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  // The rule has nothing to check without a style or a document, or for another type. A running
  // header with no `style` at all is refused later by read_definition.
  if (!style || style->empty() || !slot || call.text("type") != std::optional<std::string_view>("runningHeader"))
    return std::nullopt;
  const bool character = call.flag("character").value_or(false);
  // The same name can be valid as one kind of style and unknown as the other, so the `character`
  // flag decides which set is searched.
  const engine::Lookup kind = character ? engine::Lookup::kCharacterStyle : engine::Lookup::kParagraphStyle;
  if (engine::names_a_record(*slot->document, kind, *style)) return std::nullopt;
  return engine::RuleBreach{fmt::format("`style`: no {} `{}`", engine::lookup_words(kind), *style)};
}
constexpr engine::ValueRule kDefineRules[] = {
    {"a runningHeader's `style` names a paragraph style of the document (a character style with `character`)",
     header_style_names_nothing}};
// Combines the checks on single parameters with the rule that needs several of them and the
// document.
const engine::ParamList kDefine{.members = kDefineMembers, .rules = kDefineRules};
const engine::ParamDecl kNameMembers[] = {kVariableName};
const engine::ParamList kNameOnly{kNameMembers};

}  // namespace

std::vector<engine::CommandDescriptor> variable_commands() {
  // Insert asks for an insertion point, while the others need only an open document, because it
  // alone depends on where the user is typing.
  return {
      {std::nullopt, "variables.list", "Text Variables", {}, "{} \u2192 [{index, name, type, \u2026, value (page 1)}]",
       engine::require_document, cmd_variables_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "variables.define", "Define Text Variable\u2026", kVariablesMenu,
       "{name, type: "
       "custom|lastPageNumber|chapterNumber|fileName|creationDate|modificationDate|outputDate|runningHeader, text?, "
       "format?, style?, use?: firstOnPage|lastOnPage, character?, section?, extension?, before?, after?} \u2014 "
       "creates or replaces by name",
       engine::require_document, cmd_variables_define, true, true, "type", &kDefine},
      {std::nullopt, "variables.delete", "Delete Text Variable", {},
       "{name} \u2014 instances become plain text of their current value", engine::require_document,
       cmd_variables_delete, true, true, {}, &kNameOnly},
      {std::nullopt, "variables.insert", "Insert Variable", kVariablesMenu, "{name} \u2014 at the text insertion point",
       engine::require_insertion_point, cmd_variables_insert, true, true, {}, &kNameOnly},
  };
}

}  // namespace qw::commands
