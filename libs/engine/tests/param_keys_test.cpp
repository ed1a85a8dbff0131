// The parameter names read from command descriptions, and the warnings for
// names a description does not list.
#include <gtest/gtest.h>

#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/prefs_commands.hpp"
#include "qw/engine/required_params.hpp"
#include "qw/engine/text_attrs.hpp"
#include "qw/doc/new_document.hpp"

namespace qw::engine {
namespace {

using Keys = std::vector<std::string>;

TEST(DescribedParameterKeys, NamesAtTheTopOfTheBraceGroups) {
  struct Case {
    const char* description;
    std::optional<Keys> keys;
  };
  const Case cases[] = {
      {"{}", Keys{}},
      {"{} \u2014 a multi-page magazine sample", Keys{}},
      {"{path?}", Keys{"path"}},
      // Values, alternatives and notes after a colon are not names; quoted
      // and bracketed commas do not split.
      {"{path?, pages?: \"1-3,5\" | [1,3] (1-based positions; default all), standard?: \"none\"|\"x4\"} "
       "\u2192 {path, bytes, pages, warnings} (no path: {base64, \u2026})",
       Keys{"path", "pages", "standard"}},
      {"{story? | frame?} \u2192 text, frames", Keys{"story", "frame"}},
      {"{asset | story, path}", Keys{"asset", "story", "path"}},
      {"{at: [x, y] (spread), delta | dx/dy, spread?}", Keys{"at", "delta", "dx", "dy", "spread"}},
      {"{path | base64+name, fit?: proportional|fill (default proportional)}", Keys{"path", "base64", "name", "fit"}},
      {"{id (an object in a container), to?: index | by?: \u00b1n}", Keys{"id", "to", "by"}},
      {"{pages?: [1-based] | spread? | all?: bool, kind: blinds|box}", Keys{"pages", "spread", "all", "kind"}},
      {"{anchor? | paragraph?: text to find | story? + para? (0-based), format?: name}",
       Keys{"anchor", "paragraph", "story", "para", "format"}},
      {"{ids? (default: the selection)} \u2014 each object onto the conveyor", Keys{"ids"}},
      {"{attrs: {fontFamily?, size?, \u2026}}", Keys{"attrs"}},
      {"{align: left|center|right|leftJustified|\u2026}", Keys{"align"}},
      // A second group before the answer describes another way to call it.
      {"{latex, size?: points (12), x?} \u2014 as a frame; or {id, latex} to edit one",
       Keys{"latex", "size", "x", "id", "latex"}},
      {"{text} \u2014 script lines (`command.id {json}`, JSON lines) \u2192 {results, steps}", Keys{"text"}},
      // Open or unreadable lists: nothing is claimed.
      {"{name, \u2026same as style.cell.create} \u2014 cells using the style follow", std::nullopt},
      {"{name, ...}", std::nullopt},
      {"{\"quoted\": 1}", std::nullopt},
      {"{unclosed, path", std::nullopt},
      {"no braces at all", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(described_parameter_keys(c.description), c.keys) << c.description;
}

TEST(DescribedParameters, NamesAreAsciiWords) {
  for (std::string_view ok : {"a", "_x", "scaleX", "a1_b"}) EXPECT_TRUE(is_param_identifier(ok)) << ok;
  for (std::string_view bad : {"", "1a", "a-b", "a/b", "\u00e9", "a b"}) EXPECT_FALSE(is_param_identifier(bad)) << bad;
}

// The members a form asks for, each optional exactly where a call may leave
// it out.
TEST(DescribedParameters, OptionalWhereTheEngineAsksForNothing) {
  struct Case {
    const char* description;
    std::vector<DescribedParameter> members;
  };
  const Case cases[] = {
      {"{story, text} \u2014 replace", {{"story", "", false}, {"text", "", false}}},
      {"{path | json, fit?: proportional|fill}", {{"path", "| json", false}, {"fit", "proportional|fill", true}}},
      {"{story? | frame?}", {{"story", "", true}, {"frame", "", true}}},
      {"{id (an object), to?: index | by?: \u00b1n}", {{"id", "an object", false}, {"to", "index", true}, {"by", "\u00b1n", true}}},
      {"{tag | null (untag)}", {{"tag", "| null (untag)", false}}},
      {"{name, \u2026same as style.cell.create}", {{"name", "", false}}},
      {"{unclosed, path", {{"unclosed", "", true}, {"path", "", true}}},
      {"no braces", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(described_parameters(c.description), c.members) << c.description;
}

// What a call given `params` misses of the description (nothing: it fits).
TEST(RequiredParameters, ThoseListedWithoutAQuestionMark) {
  struct Case {
    const char* description;
    const char* params;
    std::optional<std::string> missing;
  };
  const Case cases[] = {
      {"{story, text} \u2014 replace a story's whole text", R"({"story": 46})", "missing `text`"},
      {"{story, text}", R"({"text": "x"})", "missing `story`"},
      {"{story, text}", R"({"story": 46, "text": null})", "missing `text`"},
      {"{story, text}", R"({"story": 46, "text": ""})", std::nullopt},
      {"{story, text}", "null", "missing `story`"},
      {"{story, text}", "[46, \"x\"]", "missing `story`"},
      {"{}", "{}", std::nullopt},
      {"{path?, ids? (default: the selection)}", "{}", std::nullopt},
      {"no braces", "{}", std::nullopt},
      // Notes and values after a colon are no names.
      {"{page (1-based; starts a section there), startNumber?: n|null}", "{}", "missing `page`"},
      {"{to: front|forward|backward|back, ids?}", R"({"ids": [44]})", "missing `to`"},
      {"{spread?: index (0), angle: 90 (clockwise) | -90 | 180 | 0 (clear)}", "{}", "missing `angle`"},
      {"{color: {model: rgb, r, g, b} | {model: gray, k}, to: rgb|gray}", R"({"to": "rgb"})", "missing `color`"},
      // Alternatives: one of them, whole.
      {"{path | json} \u2192 {items}", "{}", "missing `path` or `json`"},
      {"{path | json}", R"({"json": "{}"})", std::nullopt},
      {"{path | bytes|base64, name}", R"({"base64": "AA=="})", "missing `name`"},
      {"{path | bytes|base64, name}", R"({"name": "x"})", "missing `path`, `bytes` or `base64`"},
      {"{path | base64+name, fit?}", R"({"base64": "AA=="})", "missing `name`"},
      {"{path | base64+name, fit?}", "{}", "missing `path` or `base64` and `name`"},
      {"{at: [x, y], delta | dx/dy, spread?}", R"({"at": [1, 2], "dy": 3})", std::nullopt},
      {"{at: [x, y], delta | dx/dy, spread?}", R"({"at": [1, 2]})", "missing `delta`, `dx` or `dy`"},
      // A member with an optional alternative asks for nothing.
      {"{story? | frame?}", "{}", std::nullopt},
      {"{id (an object in a container), to?: index | by?: \u00b1n}", R"({"id": 3})", std::nullopt},
      {"{pages?: [1-based] | spread? | all?: bool, kind: blinds|box}", "{}", "missing `kind`"},
      {"{anchor? | paragraph?: text | story? + para? (0-based), format?}", "{}", std::nullopt},
      // Null as a value of its own, in the group or in the prose.
      {"{tag | null (untag)}", R"({"tag": null})", std::nullopt},
      {"{tag | null (untag)}", "{}", "missing `tag`"},
      {"{swatches: [names], group: name | null (top level)}", R"({"swatches": [], "group": null})", std::nullopt},
      {"{page: 1-based | null, ids?}", R"({"page": null})", std::nullopt},
      {"{tag (made if new), ids?} \u2014 `tag: null` untags", R"({"tag": null})", std::nullopt},
      {"{tag (made if new), ids?} \u2014 `tag: null` untags", R"({"ids": [1]})", "missing `tag`"},
      // Another form of the call: the one the call comes nearest.
      {"{latex, size?, x?} \u2014 as a frame; or {id, latex} to edit one", R"({"id": 4})", "missing `latex`"},
      {"{name, base64} \u2014 one; or {path}", R"({"path": "a"})", std::nullopt},
      {"{name, base64} \u2014 one; or {path}", R"({"name": "a"})", "missing `base64`"},
      {"{name, base64} \u2014 one; or {path}", R"({})", "missing `path`"},
      // A brace group in the prose is another command's call.
      {"{name, type: dash|dot} \u2014 apply with object.stroke {type: {kind: style, name}}", R"({"type": "dash"})",
       "missing `name`"},
      // What follows the answer arrow, and members that can't be read.
      {"{} \u2192 {path, bytes}", "{}", std::nullopt},
      {"{name, \u2026same as style.cell.create}", "{}", "missing `name`"},
      {"{\u2026find.objects criteria, change: {fill?}}", "{}", "missing `change`"},
      {"{unclosed, path", "{}", std::nullopt},
  };
  for (const Case& c : cases) {
    RequiredParameters required = described_required_parameters(c.description);
    std::optional<MissingParameter> missing = missing_required_parameter(required, json::parse(c.params).value());
    EXPECT_EQ(missing ? std::optional<std::string>(missing->message) : std::nullopt, c.missing)
        << c.description << " with " << c.params;
  }
}

// A command run without a parameter it needs is refused, and what it did
// is taken back; its own refusal of that parameter keeps its words.
TEST(RequiredParameters, AreRefusedByTheEngineWithNothingKept) {
  auto rename = [](Engine& e, const engine::DeclaredView&) -> CommandResult {
    doc::Document d = clone_document_snapshot(*active_slot(e)->document);
    d.settings.track_changes = !d.settings.track_changes;
    active_slot(e)->document = std::make_shared<doc::Document>(std::move(d));
    return json::Value();
  };
  auto own_words = [](Engine&, const engine::DeclaredView& p) -> CommandResult {
    if (!p.value("story")) return fail(invalid_params_error("story.setText", "missing story"));
    return fail(invalid_params_error("story.setText", "no such frame"));
  };
  auto always = [](const Engine&) -> std::optional<std::string> { return std::nullopt; };
  Engine engine = create_engine(CommandTable({
      {std::nullopt, "doc.rename", "Rename", {}, "{title}", always, rename, true, true},
      {std::nullopt, "story.setText", "Set", {}, "{story, text}", always, own_words, true, true},
  }));
  add_document_slot(engine, make_document_slot(doc::new_document({}), std::nullopt));
  const DocumentRef before = active_slot(engine)->document;
  auto refused = execute_command(engine, "doc.rename", json::parse(R"({"title": null})").value());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `doc.rename`: missing `title`");
  EXPECT_EQ(active_slot(engine)->document.get(), before.get());
  EXPECT_TRUE(active_slot(engine)->undo_list.empty());
  EXPECT_TRUE(execute_command(engine, "doc.rename", json::parse(R"({"title": "x"})").value()));
  EXPECT_NE(active_slot(engine)->document.get(), before.get());

  auto own = execute_command(engine, "story.setText", json::parse(R"({"text": "x"})").value());
  ASSERT_FALSE(own);
  EXPECT_EQ(own.error().display(), "invalid parameters for `story.setText`: missing story");
  // A refusal of something else gives way to the parameter left out.
  auto other = execute_command(engine, "story.setText", json::parse(R"({"story": 1})").value());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().display(), "invalid parameters for `story.setText`: missing `text`");
}

TEST(UnknownParameterWarnings, OnePerKeyTheDescriptionDoesNotList) {
  auto run = [](Engine&, const engine::DeclaredView&) -> CommandResult { return json::Value(); };
  auto always = [](const Engine&) -> std::optional<std::string> { return std::nullopt; };
  CommandTable table({
      {std::nullopt, "file.exportPdf", "Export PDF", {}, "{path?, standard?: \"x4\"} \u2192 {path}", always, run},
      {std::nullopt, "style.cell.edit", "Edit", {}, "{name, \u2026same as style.cell.create}", always, run},
  });
  auto warnings = [&](std::string_view id, std::string_view params) {
    // A check with nothing looked up and the command failed names the keys
    // the description does not list.
    return ParameterCheck(table, id, json::parse(params).value()).warnings(false);
  };
  EXPECT_EQ(warnings("file.exportPdf", R"({"path": "a.pdf", "standart": "x4", "zoom": 2})"),
            (Keys{"file.exportPdf: unknown parameter `standart` (ignored)",
                  "file.exportPdf: unknown parameter `zoom` (ignored)"}));
  EXPECT_EQ(warnings("file.exportPdf", R"({"path": "a.pdf", "standard": "x4"})"), Keys{});
  EXPECT_EQ(warnings("file.exportPdf", "[1]"), Keys{});           // not an object: the engine's to judge
  EXPECT_EQ(warnings("no.such", R"({"x": 1})"), Keys{});          // the engine names the command
  EXPECT_EQ(warnings("style.cell.edit", R"({"anything": 1})"), Keys{});  // an open list claims nothing
}

// Run here, a key the description leaves out but the handler looks up is
// not called ignored; one nothing looks up is. A command that fails may
// not have read its parameters: then the description alone decides.
TEST(ParameterCheck, WhatTheHandlerReadsIsNotIgnored) {
  auto reads_zoom = [](Engine&, const engine::DeclaredView& params) -> CommandResult {
    if (params.value("fail")) return fail(CommandError::message("failed"));
    (void)params.value("zoom");
    return json::Value();
  };
  auto always = [](const Engine&) -> std::optional<std::string> { return std::nullopt; };
  CommandTable table({
      {std::nullopt, "view.set", "View", {}, "{path?, fail?}", always, reads_zoom},
      {std::nullopt, "view.open", "View", {}, "{path, \u2026}", always, reads_zoom},
  });
  Engine engine = create_engine(table);
  auto warnings = [&](std::string_view id, std::string_view text) {
    const json::Value params = json::parse(text).value();
    ParameterCheck check(table, id, params);
    const bool ok = execute_command(engine, id, params).has_value();
    return check.warnings(ok);
  };
  const Keys zoom_ignored{"view.set: unknown parameter `zoom` (ignored)"};
  const Keys zom_ignored{"view.set: unknown parameter `zom` (ignored)"};
  EXPECT_EQ(warnings("view.set", R"({"path": "a", "zoom": 2})"), Keys{});
  EXPECT_EQ(warnings("view.set", R"({"path": "a", "zom": 2})"), zom_ignored);
  EXPECT_EQ(warnings("view.set", R"({"fail": true, "zoom": 2})"), zoom_ignored);
  // An open description: every key is watched, and only those nothing read
  // are named; when the command fails, none.
  EXPECT_EQ(warnings("view.open", R"({"path": "a", "zoom": 2, "zom": 1})"),
            (Keys{"view.open: unknown parameter `path` (ignored)", "view.open: unknown parameter `zom` (ignored)"}));
  EXPECT_EQ(warnings("view.open", R"({"fail": true, "zom": 1})"), Keys{});
}

// A command refused before it ran ignored nothing: the refusal is all it
// answers, though the key is one its description leaves to the top level
// ("type.para {align}" with nothing to format warned it was ignored).
TEST(ParameterCheck, ACommandThatDidNotRunIgnoredNothing) {
  auto never = [](const Engine&) -> std::optional<std::string> { return std::string("select text"); };
  auto reads_zoom = [](Engine&, const engine::DeclaredView& params) -> CommandResult {
    (void)params.value("zoom");
    return json::Value();
  };
  CommandTable table({{std::nullopt, "view.set", "View", {}, "{path?}", never, reads_zoom}});
  Engine engine = create_engine(table);
  for (const char* text : {R"({"zoom": 2})", R"({"path": "a", "zom": 2})"}) {
    const json::Value params = json::parse(text).value();
    ParameterCheck check(table, "view.set", params);
    auto r = execute_command(engine, "view.set", params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, CommandError::Kind::NotAvailable);
    EXPECT_EQ(check.warnings(false), Keys{}) << text;
  }
}

// Formatting given at the top of the parameters, as type.char {size: 24}
// takes it, and the preferences the preference commands merge, are read by
// walking the members: none of them is called ignored, also when the
// command fails after reading them.
TEST(ParameterCheck, AttributesReadByWalkingTheParametersAreNotIgnored) {
  auto always = [](const Engine&) -> std::optional<std::string> { return std::nullopt; };
  CommandTable table({
      {std::nullopt, "type.char", "Character", {}, "{attrs?: {size?, \u2026}} (or those attributes at the top level)",
       always,
       [](Engine& e, const engine::DeclaredView& params) { return apply_char_attrs_to_selection(e, params.call()); }},
      {std::nullopt, "type.para", "Paragraph", {}, "{attrs?: {align?, \u2026}} (or those attributes at the top level)",
       always,
       [](Engine& e, const engine::DeclaredView& params) { return apply_para_attrs_to_selection(e, params.call()); }},
      {std::nullopt, "document.preferences", "Document Preferences", {}, "{horizontalUnits?, grid?}", always,
       cmd_document_preferences},
      {std::nullopt, "prefs.set", "Preferences", {}, "{recoveryMinutes?}", always, cmd_prefs_set},
  });
  Engine engine = create_engine(table);
  engine::add_document_slot(engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
  const struct {
    const char* id;
    const char* params;
    bool ok;
  } cases[] = {
      {"type.char", R"({"size": 24, "fontStyle": "Bold"})", true},
      {"type.para", R"({"align": "center", "spaceAfter": 6})", true},
      {"type.char", R"({"size": "big"})", false},
      {"type.para", R"({"alignment": "center"})", false},
      // Refused for the first; the one after it is not ignored either.
      {"type.char", R"({"sise": 2, "size": 24})", false},
      {"type.para", R"({"alignment": "center", "spaceAfter": 6})", false},
      // Refused by name ("unknown preference pageWidth"), so not ignored.
      {"document.preferences", R"({"pageWidth": 500})", false},
      {"prefs.set", R"({"recoveryMinute": 5})", false},
      // One bad key among good ones: the keys after it were neither
      // applied nor ignored, the refusal took back the change (they were
      // called ignored).
      {"document.preferences", R"({"horizontalUnits": "picas", "pageWidth": 500, "verticalUnits": "picas"})", false},
      {"prefs.set", R"({"polygonSides": 6, "recoveryMinute": 5, "starInset": 0.5})", false},
  };
  for (const auto& c : cases) {
    const json::Value params = json::parse(c.params).value();
    ParameterCheck check(table, c.id, params);
    const bool ok = execute_command(engine, c.id, params).has_value();
    EXPECT_EQ(ok, c.ok) << c.id << " " << c.params;
    EXPECT_EQ(check.warnings(ok), Keys{}) << c.id << " " << c.params;
  }
}

}  // namespace
}  // namespace qw::engine
